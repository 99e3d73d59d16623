/*
 * Exercises the service's interface from the caller's side: login and logout, cached player names,
 * push messages, model updates and shutdown. Most calls queue a command that a worker thread runs,
 * and the outcome comes back as updates which the tests poll; a push posts its update directly,
 * with no worker. The session is also written to the engine's preferences, shared by the whole
 * program, so tests plant values there beforehand and read them back afterwards.
 */
#include "OnlineFixture.h"
#include "TestService.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "online/netmodel/NetworkModel.h"

#include <map>

namespace {

using OnlineServiceTest = OnlineFixture;

// The same preferences the service saves its session in, which lets a test put an earlier session
// in place or see what a command left behind.
Preferences& store()
{
    return getCommonEngineStore();
}

// Built by hand instead of through login(), so that the test holds the command and can compare its
// id with the one in the update.
std::shared_ptr<OnlineServiceCommand> loginCommand(const std::string& user)
{
    return std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGIN,
                                                  LoginParams{user, "secret"});
}

// A model that hands out one fixed message.
class FixedModel : public NetworkModel {
public:
    // Made once per model and handed out by each toNetworkMessage call, so the id a test reads
    // here is the id of the message that gets sent.
    std::shared_ptr<NetworkMessage> message = textMessage("model", NetworkMessage::ADVANCE_GAME_STATE_MESSAGE);
    std::shared_ptr<NetworkMessage> toNetworkMessage() override { return message; }
    void FromNetworkMessage(const NetworkMessage&) override {}
    std::string getLocalPlayerMetadata() override { return "{}"; }
    std::string getLocalPlayerName() override { return "Ann"; }
    int32_t getMaxMessageSize() override { return 18632; }
    void setCurrentSeed(uint32_t) override {}
};

} // namespace

// A successful login stores the user name, but an empty e-mail from the back end may not overwrite
// the stored one.
TEST_F(OnlineServiceTest, ALoginCompletesAndKeepsTheSession)
{
    TestService service;
    store().SetString("OnlineService.Session.email", "ann@example.org", true);
    const auto command = loginCommand("ann");
    service.enqueueCommand(command);
    const auto updates = pollUpdates(service, 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::LoginComplete);
    // The update carries the id of the command it answers, which is how a caller tells its own
    // login from another.
    EXPECT_EQ(updates[0]->getCommandId(), command->getId());
    EXPECT_TRUE(service.isLoggedIn());
    EXPECT_EQ(store().GetString("OnlineService.Session.username"), "ann");
    // The back end left the e-mail empty: the one of the earlier session stands.
    EXPECT_EQ(service.getEmail(), "ann@example.org");
    EXPECT_TRUE(logHas("Online Service: executing command Login\n"));
}

// The back end's error text goes to the caller unchanged, and the stored session of the earlier
// user is left alone: a mistyped password must not cost the player a working session.
TEST_F(OnlineServiceTest, AFailedLoginReportsTheErrorAndKeepsTheStoredSession)
{
    TestService service;
    service.loginError = "Wrong password";
    store().SetString("OnlineService.Session.username", "earlier", true);
    const auto command = loginCommand("ann");
    service.enqueueCommand(command);
    const auto updates = pollUpdates(service, 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::LoginFailed);
    EXPECT_EQ(*updates[0]->text(), "Wrong password");
    EXPECT_EQ(updates[0]->getCommandId(), command->getId());
    EXPECT_FALSE(service.isLoggedIn());
    EXPECT_EQ(store().GetString("OnlineService.Session.username"), "earlier");
}

// Logout works in two steps. The stored session is blanked at once on the calling thread, so it is
// gone even if the program ends before the worker gets that far; the session in memory lasts until
// the worker runs the command.
TEST_F(OnlineServiceTest, LogoutBlanksTheStoredSessionBeforeTheWorkerLogsOut)
{
    TestService service;
    service.loginEmail = "ann@example.org";
    service.login("ann", "secret");
    ASSERT_EQ(pollUpdates(service, 1).size(), 1u);
    // Set so that the worker's logout has something to clear, checked near the end.
    service.setHost(true);
    ASSERT_EQ(store().GetString("OnlineService.Session.email"), "ann@example.org");

    // Keep the worker busy with a message, so that Logout waits in the queue.
    service.closeGate();
    service.sendMessage(textMessage("busy"));
    ASSERT_TRUE(service.waitForSendAttempts(1));
    service.logout();
    for (const char* key : {"OnlineService.Session.username", "OnlineService.Session.email", "OnlineService.Session.social"})
        EXPECT_EQ(store().GetString(key), "") << key;
    // Loaded again from the file: saved at once.
    auto reloaded = Preferences::Create(folders.Save("engine.cfg").c_str(), 0, 0);
    // Read through a second Preferences object made from the file, so values blanked only in
    // memory would not pass.
    EXPECT_EQ(reloaded->GetString("OnlineService.Session.username"), "");
    // The logout is still queued behind the held message, so the running session is unchanged.
    EXPECT_EQ(service.getUsername(), "ann");
    EXPECT_EQ(service.getEmail(), "ann@example.org");

    service.openGate();
    const auto updates = pollUpdates(service, 2);
    ASSERT_EQ(updates.size(), 2u);
    // The first update is the success of the "busy" message; the logout follows it in queue order.
    EXPECT_EQ(updates[1]->getKind(), OnlineServiceUpdate::LoggedOut);
    EXPECT_EQ(service.getEmail(), "");
    EXPECT_FALSE(service.isHost());
    EXPECT_EQ(service.getUsername(), "ann"); // the back end's doLogout decides
}

// Neither an empty name nor an empty id enters the cache: "Ann" survives the attempt to blank it,
// and "Bob" is not found under the empty id. A later name that is not empty replaces the earlier
// one.
TEST_F(OnlineServiceTest, PlayerNamesAreCachedByUserId)
{
    TestService service;
    EXPECT_EQ(service.lookupPlayerName("u1"), "");
    service.setPlayerName("u1", "Ann");
    service.setPlayerName("u1", "");
    service.setPlayerName("", "Bob");
    EXPECT_EQ(service.lookupPlayerName("u1"), "Ann");
    EXPECT_EQ(service.lookupPlayerName(""), "");
    service.setPlayerName("u1", "Annie");
    EXPECT_EQ(service.lookupPlayerName("u1"), "Annie");
}

TEST_F(OnlineServiceTest, APushGoesStraightToTheChannel)
{
    TestService service;
    // The fields are sorted by key, so b before a on the way in is logged as a before b. A push
    // with no fields still gets its log line and its update.
    service.pushReceived({{"b", "2"}, {"a", "1"}});
    service.pushReceived({});
    EXPECT_TRUE(logHas("Push Received: (a -> 1) (b -> 2) \n"));
    EXPECT_TRUE(logHas("Push Received: \n"));
    auto first = service.updates.poll();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getKind(), OnlineServiceUpdate::PushMessageReceived);
    EXPECT_EQ(first->getCommandId(), kNoCommandId);
    const auto fields = first->get<onlineupdate::PushMessageReceived>()->fields;
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
    ASSERT_NE(service.updates.poll(), nullptr);
    // Both updates were posted by the calling thread; a push must not start a worker just to be
    // delivered.
    EXPECT_FALSE(service.isWorkerRunning());
}

TEST_F(OnlineServiceTest, AModelUpdateNeedsAModel)
{
    TestService service;
    // Without a model there is nothing to send, so the call returns kNoCommandId, starts no worker
    // and logs nothing.
    EXPECT_EQ(service.sendModelUpdate(), kNoCommandId);
    EXPECT_FALSE(service.isWorkerRunning());
    EXPECT_FALSE(logHas("sending model update"));

    FixedModel model;
    service.setModel(&model);
    ASSERT_TRUE(waitUntil([&] { return service.getModel() == &model; }));
    const CommandId id = service.sendModelUpdate();
    // The caller gets the message's own id, and the success further down carries the same one.
    EXPECT_EQ(id, model.message->getId());
    const auto updates = pollUpdates(service, 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::MessageSendSuccess);
    EXPECT_EQ(updates[0]->getCommandId(), id);
    EXPECT_EQ(service.events(), std::vector<std::string>{"send model"});
    EXPECT_TRUE(logHas("Online Service: sending model update\n"));
}

// The request travels as an ordinary message with no payload, so its type alone tells the receiver
// what is wanted.
TEST_F(OnlineServiceTest, ARequestForTheStateIsAnEmptyType5Message)
{
    TestService service;
    service.requestGameState();
    ASSERT_EQ(pollUpdates(service, 1).size(), 1u);
    const auto sent = service.sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->getMessageType(), NetworkMessage::REQUEST_STATE_MESSAGE);
    EXPECT_EQ(sent[0]->getPayloadLength(), 0);
}

// With no worker running, a shutdown has nothing to stop, yet its command stays in the queue. The
// next login has to discard it when it starts a worker, or that worker would stop before it logged
// in.
TEST_F(OnlineServiceTest, AShutdownQueuedWithoutAWorkerDoesNotStopTheNextOne)
{
    TestService service;
    service.shutdown();
    EXPECT_FALSE(service.isWorkerRunning());
    // The leftover command is not answered with a Shutdown update either.
    EXPECT_TRUE(service.updates.poll() == nullptr);

    service.login("ann", "secret");
    const auto updates = pollUpdates(service, 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::LoginComplete);
    EXPECT_TRUE(logHas("Online Service: dropped 1 Shutdown command(s) queued while no worker ran\n"));
}
