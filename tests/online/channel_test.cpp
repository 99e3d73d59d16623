/*
 * Checks the channel that hands shared elements from producer threads to one consumer, and the
 * updates, commands and tickets of the online service. The channel tests push from one or more
 * threads and poll from a single one, covering order, a held lock, the game-thread check, clearing
 * and concurrent producers. The remaining tests pin the numbers and names of updates and commands,
 * the readers that pick out one record, and the form of command ids. A ticket is built from such
 * an id and is expected to accept the matching answer a single time.
 */
#include "online/channel/NoWaitConsumerChannel.h"
#include "online/channel/OnlineServiceCommand.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/channel/Ticket.h"
#include "platform/cp_app.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

// Lets a test take the channel's lock as a producer would.
class HeldChannel : public NoWaitConsumerChannel<int> {
public:
    // The lock is moved out to the caller, so the channel stays locked until the returned object
    // goes out of scope.
    std::unique_lock<std::mutex> hold() { return std::unique_lock<std::mutex>(mutex); }
};

std::shared_ptr<int> number(int value)
{
    return std::make_shared<int>(value);
}

} // namespace

TEST(NoWaitConsumerChannel, ElementsLeaveInOrderAndAnEmptyChannelGivesNothing)
{
    NoWaitConsumerChannel<int> channel;
    EXPECT_EQ(channel.poll(), nullptr);
    for (int value : {1, 2, 3})
        channel.push(number(value));
    for (int value : {1, 2, 3}) {
        auto element = channel.poll();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(*element, value);
    }
    // The polls above must have removed their elements, not just read them.
    EXPECT_EQ(channel.poll(), nullptr);
}

TEST(NoWaitConsumerChannel, PollNeverWaitsForAHeldLock)
{
    HeldChannel channel;
    channel.push(number(7));
    channel.push(number(8));
    {
        auto lock = channel.hold();
        // The consumer runs on another thread than the holder, as in the game.
        std::shared_ptr<int> polled = number(0);
        // Polling a std::mutex's own holder would be undefined, hence the extra thread. The join
        // happens while the lock is still held, so a poll that waited would hang the test here.
        // The result starts as a non-null 0, so a null afterwards can only come from poll.
        std::thread([&] { polled = channel.poll(); }).join();
        EXPECT_EQ(polled, nullptr);
    }
    // The refused poll must not have dropped anything: 7 is still at the front, ahead of 8.
    auto element = channel.poll();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(*element, 7);
}

TEST(NoWaitConsumerChannel, OnlyTheGameThreadPolls)
{
    NoWaitConsumerChannel<int> channel;
    channel.push(number(5));
    // The mark outlives the short thread that set it, which leaves the test's own thread as a
    // non-game thread.
    std::thread([] { cp_markGameThread(); }).join();
    // Checked in every build type: a second consumer would take the game's updates.
    EXPECT_DEATH(channel.poll(), "NoWaitConsumerChannel::poll may only run on the game thread");
    channel.push(number(6)); // producers are any thread
    // Without this the poll below would die as well, and so would polls on this thread in later
    // tests of the same process.
    cp_releaseGameThread();
    auto element = channel.poll();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(*element, 5);
}

TEST(NoWaitConsumerChannel, ClearReleasesElementsOutsideTheLock)
{
    // An element whose destructor pushes into the channel it was queued in.
    struct Echo {
        NoWaitConsumerChannel<Echo>* channel;
        // Runs inside clear(), on the same thread. If clear() still held the mutex while
        // destroying elements, this push would try to lock it a second time.
        ~Echo() { channel->push(nullptr); }
    };
    NoWaitConsumerChannel<Echo> channel;
    std::weak_ptr<Echo> watched;
    {
        auto echo = std::shared_ptr<Echo>(new Echo{&channel});
        watched = echo;
        // Moving the pointer in leaves the channel as the only owner; the weak pointer observes
        // without keeping the element alive.
        channel.push(std::move(echo));
    }
    channel.clear();
    EXPECT_TRUE(watched.expired());
}

TEST(NoWaitConsumerChannel, EveryProducersElementsArriveOnceAndInTheirOrder)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    NoWaitConsumerChannel<int> channel;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&channel, p] {
            // Each value carries its producer and its position: producer 2 at position 5 pushes 2
            // * 2000 + 5 = 4005, and the consumer gets back 4005 / 2000 = 2 and 4005 % 2000 = 5.
            for (int i = 0; i < kEach; ++i)
                channel.push(number(p * kEach + i));
        });
    // Starts at -1 so that position 0 passes the strict comparison below.
    std::vector<int> lastSeen(kProducers, -1);
    int received = 0;
    // Counts arrivals up to 8000, so a lost element shows as a loop that doesn't end.
    while (received < kProducers * kEach) {
        auto element = channel.poll();
        // Null is no sign of the end here: the channel may be empty for the moment, or a producer
        // may hold the lock.
        if (!element) {
            std::this_thread::yield();
            continue;
        }
        const int producer = *element / kEach;
        // Strictly greater, so a repeated element fails just like one out of order. Only the order
        // within one producer is checked, since the threads interleave freely.
        EXPECT_GT(*element % kEach, lastSeen[producer]);
        lastSeen[producer] = *element % kEach;
        ++received;
    }
    for (auto& producer : producers)
        producer.join();
    // With the producers joined nobody can hold the lock, so null now does mean empty.
    EXPECT_EQ(channel.poll(), nullptr);
}

TEST(OnlineServiceUpdate, TheRecordGivesTheKindItsNumberAndName)
{
    // Every kind, by the number logs and older records know it: two numbers swapped in the
    // enumeration or in the record's table show here.
    namespace u = onlineupdate;
    // The numbers are written out rather than taken from the enumeration, so renumbering it fails
    // the test. They have gaps at 5 and 12.
    const struct {
        OnlineServiceUpdate::Record record;
        int32_t kind;
        const char* name;
    } cases[] = {
        {u::LoginComplete{}, 0, "LoginComplete"},
        {u::LoginFailed{}, 1, "LoginFailed"},
        {u::LoggedOut{}, 2, "LoggedOut"},
        {u::Shutdown{}, 3, "Shutdown"},
        {u::MatchSet{}, 4, "MatchSet"},
        {u::PlayerJoined{}, 6, "PlayerJoined"},
        {u::PlayerLeft{}, 7, "PlayerLeft"},
        {u::PlayerReady{}, 8, "PlayerReady"},
        {u::PlayerNotReady{}, 9, "PlayerNotReady"},
        {u::PlayerMetadata{}, 10, "PlayerMetadata"},
        {u::GameStarted{}, 11, "GameStarted"},
        {u::GameModelSyncUpdate{}, 13, "GameModelSyncUpdate"},
        {u::GameModelRequestFailed{}, 14, "GameModelRequestFailed"},
        {u::Disconnected{}, 15, "Disconnected"},
        {u::Connected{}, 16, "Connected"},
        {u::NonSyncGameUpdate{}, 17, "NonSyncGameUpdate"},
        {u::MessageSendSuccess{}, 18, "MessageSendSuccess"},
        {u::MessageSendFailure{}, 19, "MessageSendFailure"},
        {u::PushMessageReceived{}, 20, "PushMessageReceived"},
        {u::NewVersionDetected{}, 21, "NewVersionDetected"},
        {u::InternetMatchUpdated{}, 22, "InternetMatchUpdated"},
        {u::MatchMakerResult{InternetMatchCommandResult(kNoCommandId, 0, true)}, 23, "MatchMakerResult"},
    };
    // Compares counts only: a new alternative without a row stops the build, but a row listed
    // twice could hide a missing one.
    static_assert(std::size(cases) == std::variant_size_v<OnlineServiceUpdate::Record>, "a kind left out");
    for (const auto& c : cases) {
        const OnlineServiceUpdate update(c.record);
        EXPECT_EQ(update.getKind(), c.kind) << c.name;
        EXPECT_STREQ(update.name(), c.name);
    }
}

TEST(OnlineServiceUpdate, ReadersGetOnlyTheRecordTheyAskFor)
{
    const OnlineServiceUpdate failed(onlineupdate::LoginFailed{"Wrong password"});
    // An assertion that ends the test, because the next line dereferences the result.
    ASSERT_TRUE(failed.text());
    EXPECT_EQ(*failed.text(), "Wrong password");
    EXPECT_FALSE(failed.match());
    EXPECT_FALSE(failed.message());
    EXPECT_FALSE(failed.get<onlineupdate::PlayerJoined>());

    // A failure without a sentence for the player carries no text.
    EXPECT_FALSE(OnlineServiceUpdate(onlineupdate::MessageSendFailure{}).text());

    const OnlineServiceUpdate left(OnlineServiceUpdate::peerEvent(OnlineServiceUpdate::PlayerLeft, "7"));
    EXPECT_EQ(left.getKind(), OnlineServiceUpdate::PlayerLeft);
    EXPECT_EQ(*left.text(), "7");

    // A result built with a list answers through matches() alone; the other readers come back
    // empty.
    InternetMatchCommandResult listed(kNoCommandId, 0, true, InternetMatchList(2));
    EXPECT_EQ(listed.matches()->size(), 2u);
    EXPECT_FALSE(listed.match());
    EXPECT_FALSE(listed.serverStatus());
}

TEST(OnlineServiceCommand, NamesItsTypesAndCallsOthersOtherCommand)
{
    // Every type by its number, and numbers of none.
    const std::pair<int32_t, std::string> cases[] = {
        {1, "Shutdown"},          {2, "Login"},           {3, "Login With Social"},   {4, "Logout"},
        {5, "Other Command"},     {6, "Get Player Name"}, {7, "Set Match"},           {8, "Leave Match"},
        {9, "Set Model"},         {10, "Start Game"},     {11, "Network Message"},    {12, "Matchmaker Command"},
        {5000, "Other Command"},  {0, "Other Command"},   {13, "Other Command"},      {-4, "Other Command"},
    };
    // 0 and 13 sit just outside the range 1 to 12, where an off-by-one in the lookup would show.
    for (const auto& [type, name] : cases)
        EXPECT_EQ(std::string(OnlineServiceCommand(type).name()), name) << type;

    struct MatchmakerCommand : OnlineServiceCommand {
        MatchmakerCommand() : OnlineServiceCommand(MATCHMAKER_COMMAND) {}
        const char* name() const override { return "Get Matches"; }
    };
    // Held through the base type, so the call below reaches the override only by virtual dispatch;
    // otherwise it would give "Matchmaker Command".
    const std::unique_ptr<OnlineServiceCommand> command = std::make_unique<MatchmakerCommand>();
    EXPECT_EQ(std::string(command->name()), "Get Matches");
}

TEST(OnlineServiceCommand, IdsAreFreshVersionFourUuids)
{
    std::set<CommandId> ids;
    for (int i = 0; i < 100; ++i) {
        const CommandId id = OnlineServiceCommand(OnlineServiceCommand::LOGIN).getId();
        // The high four bits of byte 6 hold the UUID version: 0x4A >> 4 is 4.
        EXPECT_EQ(id[6] >> 4, 4);
        // The top two bits of byte 8 hold the variant, binary 10: 0xB3 >> 6 is 2.
        EXPECT_EQ(id[8] >> 6, 2);
        ids.insert(id);
    }
    // The set drops duplicates, so a size of 100 means no id came twice.
    EXPECT_EQ(ids.size(), 100u);

    const CommandId given = {1, 2, 3};
    // An id passed in is kept, not replaced by a generated one.
    EXPECT_EQ(OnlineServiceCommand(OnlineServiceCommand::OTHER, given).getId(), given);
}

TEST(Ticket, MatchesTheAnswerToItsRequestOnce)
{
    const CommandId request = newCommandId();
    Ticket ticket(request);
    EXPECT_TRUE(ticket.isPending());
    EXPECT_FALSE(ticket.redeem(newCommandId())) << "another request's answer";
    // A foreign answer must leave the ticket waiting, or the real one would be refused next.
    EXPECT_TRUE(ticket.isPending());
    EXPECT_TRUE(ticket.redeem(request));
    EXPECT_FALSE(ticket.isPending());
    EXPECT_FALSE(ticket.redeem(request)) << "answered once";

    // Uses the id that was accepted above, so only cancel() can account for the refusal.
    Ticket given(request);
    given.cancel();
    EXPECT_FALSE(given.redeem(request)) << "a request given up takes no answer";
    // No ticket, and the all-zero id of an answer to nothing, never match.
    EXPECT_FALSE(Ticket().redeem(kNoCommandId));
}
