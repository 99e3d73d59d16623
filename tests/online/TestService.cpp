/*
 * The worker runs the overrides, which note each call in the log, while the test's thread reads
 * copies of that state or waits on the condition variable for it to change. One mutex guards what
 * both sides touch, and each change that a wait looks for is followed by a notification. The
 * scripted answer and the login strings are read without that mutex, so a test sets them before
 * the worker can reach them.
 */
#include "TestService.h"

#include <algorithm>

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

} // namespace

void TestService::closeGate()
{
    std::lock_guard<std::mutex> guard(mutex);
    gateOpen = false;
}

void TestService::openGate()
{
    std::lock_guard<std::mutex> guard(mutex);
    gateOpen = true;
    changed.notify_all();
}

std::vector<std::string> TestService::events()
{
    std::lock_guard<std::mutex> guard(mutex);
    return log;
}

std::vector<std::shared_ptr<NetworkMessage>> TestService::sentMessages()
{
    std::lock_guard<std::mutex> guard(mutex);
    return sent;
}

std::vector<std::shared_ptr<InternetMatch>> TestService::matchesSet()
{
    std::lock_guard<std::mutex> guard(mutex);
    return matches;
}

int TestService::sendAttempts()
{
    std::lock_guard<std::mutex> guard(mutex);
    return attempts;
}

bool TestService::waitForEvents(const std::function<bool(const std::vector<std::string>&)>& holds)
{
    std::unique_lock<std::mutex> guard(mutex);
    // The predicate runs with the mutex held, so it must judge by the list it is given; calling
    // events() or another locking method from it would deadlock.
    return changed.wait_for(guard, kPatience, [&] { return holds(log); });
}

bool TestService::waitForSendAttempts(int count)
{
    std::unique_lock<std::mutex> guard(mutex);
    return changed.wait_for(guard, kPatience, [&] { return attempts >= count; });
}

bool TestService::waitForSent(size_t count)
{
    std::unique_lock<std::mutex> guard(mutex);
    return changed.wait_for(guard, kPatience, [&] { return sent.size() >= count; });
}

std::shared_ptr<InternetMatch> TestService::getCurrentMatch()
{
    std::lock_guard<std::mutex> guard(mutex);
    // A copy, so the caller cannot alter the match held here; null before the first match and
    // after a leave.
    return current ? std::make_shared<InternetMatch>(*current) : nullptr;
}

std::string TestService::getCurrentMatchId()
{
    std::lock_guard<std::mutex> guard(mutex);
    return current ? current->id : "";
}

int32_t TestService::doSendMessage(std::shared_ptr<NetworkMessage> message)
{
    {
        std::unique_lock<std::mutex> guard(mutex);
        ++attempts;
        changed.notify_all();
        // The wait gives up the mutex, so a test can still read the events, count the attempts and
        // open the gate while a send is held here.
        changed.wait(guard, [this] { return gateOpen; });
    }
    // Called without the mutex, so a scripted answer may itself use the locking methods, such as
    // events().
    const int32_t result = answer ? answer(*message) : SEND_OK;
    std::lock_guard<std::mutex> guard(mutex);
    // A refused message is logged too; only one answered with SEND_OK also joins the sent list.
    // Both change under one lock, so a waiter sees them together.
    log.push_back("send " + payloadText(*message));
    if (result == SEND_OK)
        sent.push_back(message);
    changed.notify_all();
    return result;
}

void TestService::doSetCurrentMatch(const InternetMatch& match)
{
    std::lock_guard<std::mutex> guard(mutex);
    current = std::make_shared<InternetMatch>(match);
    // The list keeps its entry after doLeaveMatch() has cleared the current match, so a test can
    // still see which matches were set.
    matches.push_back(current);
    log.push_back("match " + match.id);
    changed.notify_all();
}

void TestService::doLeaveMatch()
{
    std::lock_guard<std::mutex> guard(mutex);
    current.reset();
    log.push_back("leave");
    changed.notify_all();
}

std::string TestService::doLogin(const std::string& user, const std::string& password)
{
    // Noted before the error is looked at, so a refused login shows among the events as well.
    record("login " + user);
    if (!loginError.empty())
        return loginError;
    setEmail(loginEmail);
    return OnlineService::doLogin(user, password);
}

void TestService::stop()
{
    record("stop");
}

void TestService::doLogout()
{
    record("logout");
}

void TestService::doStartGame()
{
    record("start");
}

// Takes the mutex itself, so a method that already holds it, such as doLeaveMatch(), appends to
// the log directly instead.
void TestService::record(const std::string& event)
{
    std::lock_guard<std::mutex> guard(mutex);
    log.push_back(event);
    changed.notify_all();
}

std::shared_ptr<NetworkMessage> textMessage(const std::string& text, uint8_t type)
{
    return std::make_shared<NetworkMessage>(type, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
}

std::string payloadText(const NetworkMessage& message)
{
    return std::string(reinterpret_cast<const char*>(message.payloadBytes()), message.getPayloadLength());
}

std::vector<std::shared_ptr<OnlineServiceUpdate>> pollUpdates(OnlineService& service, size_t count)
{
    std::vector<std::shared_ptr<OnlineServiceUpdate>> updates;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // On a time-out the list comes back shorter than asked, so callers have to check its size.
    // Updates taken here are gone from the channel.
    while (updates.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (auto update = service.updates.poll())
            updates.push_back(std::move(update));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return updates;
}

std::vector<std::shared_ptr<OnlineServiceUpdate>> pollUpdatesFor(OnlineService& service, std::chrono::milliseconds time)
{
    std::vector<std::shared_ptr<OnlineServiceUpdate>> updates;
    const auto deadline = std::chrono::steady_clock::now() + time;
    // Runs for the whole time even when updates have come, which lets a test show that nothing
    // further arrives.
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto update = service.updates.poll())
            updates.push_back(std::move(update));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return updates;
}

bool waitUntil(const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tried before the clock, so one that already holds succeeds without any
    // sleep.
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
