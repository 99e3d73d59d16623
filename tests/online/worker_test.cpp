/*
 * Follows the worker thread that runs the service's commands: their order, what happens when a
 * send fails, is refused or is not tracked, and how the worker ends and starts again. The tests
 * script the back end through TestService's answer callback, hold sends with its gate, and compare
 * two traces: the events the back end saw and the updates the caller polled. Some commands, such
 * as startGame, show in the events only, so their tests wait on those. The last two tests expect
 * the whole process to die.
 */
#include "OnlineFixture.h"
#include "TestService.h"

#include "online/internetmatch/InternetMatch.h"
#include "platform/cp_time.h"

#include <chrono>

namespace {

using OnlineWorkerTest = OnlineFixture;

// Reduces updates to their kinds so that one comparison checks order and number together; a
// missing or extra update fails it as well.
std::vector<int32_t> kinds(const std::vector<std::shared_ptr<OnlineServiceUpdate>>& updates)
{
    std::vector<int32_t> result;
    for (const auto& update : updates)
        result.push_back(update->getKind());
    return result;
}

} // namespace

TEST_F(OnlineWorkerTest, CommandsRunInQueueOrder)
{
    TestService service;
    service.login("ann", "secret");
    const auto message = textMessage("turn");
    service.sendMessage(message);
    service.startGame();
    // Three commands but two updates, because startGame reports none.
    const auto updates = pollUpdates(service, 2);
    EXPECT_EQ(kinds(updates), (std::vector<int32_t>{OnlineServiceUpdate::LoginComplete, OnlineServiceUpdate::MessageSendSuccess}));
    // The start runs after the second update has been posted, so it may still be under way here
    // and has to be waited for.
    ASSERT_TRUE(service.waitForEvents([](const auto& events) { return events.size() == 3; }));
    EXPECT_EQ(service.events(), (std::vector<std::string>{"login ann", "send turn", "start"}));
    EXPECT_EQ(updates[1]->getCommandId(), message->getId());
}

// After four failed attempts the worker stops trying and waits until another command is queued.
// That command wakes it, but the old message goes first, so the order of the queue holds even
// across the wait.
TEST_F(OnlineWorkerTest, AMessageThatKeepsFailingWaitsForTheNextCommandAndIsSentOnce)
{
    TestService service;
    int tries = 0;
    // Calls 1 to 4 make tries 1 to 4 and ask for a later try; the fifth makes it 5 and succeeds.
    service.answer = [&tries](const NetworkMessage&) { return ++tries <= 4 ? OnlineService::SEND_TRY_LATER : OnlineService::SEND_OK; };
    const auto message = textMessage("turn");
    service.sendMessage(message);
    ASSERT_TRUE(service.waitForSendAttempts(4));
    ASSERT_TRUE(waitUntil([&] { return logHas("message_retry: waiting for next command to be enqueued before retrying\n"); }));
    // Waiting for a command, not trying again.
    EXPECT_TRUE(pollUpdatesFor(service, std::chrono::milliseconds(200)).empty());
    EXPECT_EQ(service.sendAttempts(), 4);

    service.startGame();
    const auto updates = pollUpdates(service, 1);
    ASSERT_EQ(kinds(updates), std::vector<int32_t>{OnlineServiceUpdate::MessageSendSuccess});
    EXPECT_EQ(updates[0]->getCommandId(), message->getId());
    // Five sends of the same message and one start make six events.
    ASSERT_TRUE(service.waitForEvents([](const auto& events) { return events.size() == 6; }));
    EXPECT_EQ(service.events(), (std::vector<std::string>{"send turn", "send turn", "send turn", "send turn", "send turn", "start"}));
    // A success reported twice would show up here.
    EXPECT_TRUE(pollUpdatesFor(service, std::chrono::milliseconds(50)).empty());
}

// A run with no display holds its game time while the platform counts work the game waits on:
// the queued and the running commands count; a message that waits for the game's next command
// must not, or that run would never send one.
TEST_F(OnlineWorkerTest, TheGameWaitsOnQueuedAndRunningCommandsButNotOnARetryThatWaitsForIt)
{
    // The count belongs to the whole process, so the test compares against its value at the start
    // instead of zero.
    const int before = cp_awaitedWork();
    {
        TestService service;
        int tries = 0;
        service.answer = [&tries](const NetworkMessage& message) {
            // The payload is compared first, so "one" and "two" do not raise tries, and "late"
            // gets all four failures to itself.
            return payloadText(message) == "late" && ++tries <= 4 ? OnlineService::SEND_TRY_LATER : OnlineService::SEND_OK;
        };
        service.closeGate();
        service.sendMessage(textMessage("one"));
        service.sendMessage(textMessage("two"));
        ASSERT_TRUE(service.waitForSendAttempts(1));
        // The gate holds "one" in its send while "two" waits in the queue; both count.
        EXPECT_EQ(cp_awaitedWork() - before, 2) << "one running, one queued";
        service.openGate();
        EXPECT_TRUE(waitUntil([&] { return cp_awaitedWork() == before; }));

        service.sendMessage(textMessage("late"));
        ASSERT_TRUE(waitUntil([&] { return logHas("message_retry: waiting for next command to be enqueued before retrying\n"); }));
        // The message is still unsent, but it waits for the game itself, so it has given up its
        // share of the count.
        EXPECT_EQ(cp_awaitedWork(), before);
        service.startGame();
        // One send each for "one" and "two", five for "late" and one start make 8 events.
        EXPECT_TRUE(waitUntil([&] { return service.events().size() == 8 && cp_awaitedWork() == before; }));

        service.closeGate();
        service.sendMessage(textMessage("left behind"));
        // Seven attempts came before, 2 + 5, so the eighth is "left behind", now held at the gate.
        ASSERT_TRUE(service.waitForSendAttempts(8));
        // The service is destroyed at the end of this block while that send still counts. Its
        // share has to be given back, or a game with held time would wait for work that no longer
        // exists.
        EXPECT_EQ(cp_awaitedWork() - before, 1);
    }
    EXPECT_EQ(cp_awaitedWork(), before) << "an ended service holds nothing";
}

TEST_F(OnlineWorkerTest, ARefusedMessageFailsOnceAndAnUntrackedOneReportsNothing)
{
    TestService service;
    service.answer = [](const NetworkMessage& message) {
        return message.getMessageType() == NetworkMessage::NON_SYNC_GAME_MESSAGE ? OnlineService::SEND_NOT_TRACKED
                                                                                : OnlineService::SEND_REFUSED;
    };
    const auto refused = textMessage("refused");
    // The untracked message goes first, so if it did report something, its update would come ahead
    // of the refusal and fail the check on the id.
    service.sendMessage(textMessage("aim", NetworkMessage::NON_SYNC_GAME_MESSAGE));
    service.sendMessage(refused);
    const auto updates = pollUpdates(service, 1);
    EXPECT_EQ(kinds(updates), std::vector<int32_t>{OnlineServiceUpdate::MessageSendFailure});
    EXPECT_EQ(updates[0]->getCommandId(), refused->getId());
    // A refusal is final: no second failure and no later success follow, unlike an answer of
    // SEND_TRY_LATER.
    EXPECT_TRUE(pollUpdatesFor(service, std::chrono::milliseconds(50)).empty());
    EXPECT_TRUE(logHas("not tracked msg\n"));
}

// The update must describe the match the back end was given. leaveMatch sends no update, so it is
// checked through the events.
TEST_F(OnlineWorkerTest, SetMatchReportsTheMatchTheBackEndReceived)
{
    TestService service;
    InternetMatch match;
    match.id = "m1";
    service.setMatch(match);
    service.leaveMatch();
    const auto updates = pollUpdates(service, 1);
    ASSERT_EQ(kinds(updates), std::vector<int32_t>{OnlineServiceUpdate::MatchSet});
    const auto received = service.matchesSet();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(updates[0]->match());
    EXPECT_EQ(updates[0]->match()->id, received[0]->id);
    EXPECT_EQ(received[0]->id, "m1");
    ASSERT_TRUE(service.waitForEvents([](const auto& events) { return events.size() == 2; }));
    EXPECT_EQ(service.events(), (std::vector<std::string>{"match m1", "leave"}));
}

TEST_F(OnlineWorkerTest, AfterShutdownTheNextCommandStartsAFreshWorker)
{
    TestService service;
    service.login("ann", "secret");
    // The shutdown waits its turn behind the login, so the login still completes and is reported
    // first.
    service.shutdown();
    const auto updates = pollUpdates(service, 2);
    EXPECT_EQ(kinds(updates), (std::vector<int32_t>{OnlineServiceUpdate::LoginComplete, OnlineServiceUpdate::Shutdown}));
    // The Shutdown update can arrive while the worker is still finishing, so its end is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !service.isWorkerRunning(); }));
    EXPECT_FALSE(service.isLoggedIn());
    EXPECT_EQ(service.events(), (std::vector<std::string>{"login ann", "stop"}));

    // The same service object must be usable after a shutdown: this command starts a new worker,
    // and the login state begins again from nothing.
    service.login("ann", "secret");
    EXPECT_EQ(kinds(pollUpdates(service, 1)), std::vector<int32_t>{OnlineServiceUpdate::LoginComplete});
    EXPECT_TRUE(service.isLoggedIn());
}

// A shutdown has to interrupt the wait of a failing message, but may not count as its failure. The
// message keeps its row, and a later service of the same name sends it under the same id.
TEST_F(OnlineWorkerTest, ShuttingDownDuringRetriesIsPromptAndKeepsTheMessage)
{
    const auto message = textMessage("turn");
    {
        TestService service("prompt");
        service.answer = [](const NetworkMessage&) { return OnlineService::SEND_TRY_LATER; };
        service.sendMessage(message);
        ASSERT_TRUE(waitUntil([&] { return logHas("message_retry: waiting for next command"); }));
        const auto start = std::chrono::steady_clock::now();
        service.shutdown();
        ASSERT_TRUE(waitUntil([&] { return !service.isWorkerRunning(); }));
        // Well inside the wait for a next command, which the shutdown cuts short.
        EXPECT_LT(std::chrono::steady_clock::now() - start, OnlineService::kRetryIdleWait / 2);
        EXPECT_TRUE(logHas("Online Service: shutting down; message " + commandIdText(message->getId()) +
                           " stays in the outbox\n"));
        // The Shutdown is the only update: the unsent message is reported neither as sent nor as
        // failed.
        EXPECT_EQ(kinds(pollUpdates(service, 1)), std::vector<int32_t>{OnlineServiceUpdate::Shutdown});
    }
    // The next start of the same back end sends it.
    TestService service("prompt");
    // The first service was destroyed with the block above, so the two never use the outbox at the
    // same time. The replay sets the message's match first, hence the MatchSet ahead of the
    // success.
    service.startGame();
    const auto updates = pollUpdates(service, 2);
    ASSERT_EQ(kinds(updates), (std::vector<int32_t>{OnlineServiceUpdate::MatchSet, OnlineServiceUpdate::MessageSendSuccess}));
    EXPECT_EQ(updates[1]->getCommandId(), message->getId());
}

TEST_F(OnlineWorkerTest, DestroyingAServiceWhileItRetriesIsPrompt)
{
    auto service = std::make_unique<TestService>();
    service->answer = [](const NetworkMessage&) { return OnlineService::SEND_TRY_LATER; };
    service->sendMessage(textMessage("turn"));
    // A second attempt proves the worker is in the middle of retrying rather than at its first
    // send.
    ASSERT_TRUE(service->waitForSendAttempts(2));
    const auto start = std::chrono::steady_clock::now();
    // The destructor has to wait for the worker to end, so it must also wake it from any pause
    // between attempts. No shutdown was queued beforehand.
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, OnlineService::kRetryIdleWait / 2);
}

TEST_F(OnlineWorkerTest, AnUnknownCommandStopsTheProgram)
{
    // The statement runs in a child process. The sleep keeps that process alive long enough for
    // its worker to reach the command, since the death has to come from that other thread.
    EXPECT_DEATH(
        {
            TestService service;
            service.enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::OTHER));
            std::this_thread::sleep_for(std::chrono::seconds(10));
        },
        "Unknown OnlineService command sent!");
}

TEST_F(OnlineWorkerTest, AServiceLetGoOnItsOwnWorkerStopsTheProgram)
{
    // Its worker cannot wait for itself to end: joining would throw or hang.
    EXPECT_DEATH(
        {
            auto* service = new TestService;
            service->answer = [service](const NetworkMessage&) {
                // The callback runs on the worker, so the destructor finds itself on the very
                // thread it would have to join. The expected text is a regular expression, which
                // is why its parentheses are escaped.
                delete service;
                return OnlineService::SEND_OK;
            };
            service->sendMessage(textMessage("turn"));
            std::this_thread::sleep_for(std::chrono::seconds(10));
        },
        "Assertion `worker.get_id\\(\\) != std::this_thread::get_id\\(\\)' failed");
}
