// The backend client against the real backend server (the test run's "backend" fixture): two
// players, each a client of its own with its own stored session, sign up, log in, befriend,
// invite, play a whole match turn by turn with every turn's client started afresh, forfeit
// and hide. User names are new for every test, so tests run side by side on one server.
#include "BackendEnv.h"
#include "BackendWait.h"
#include "LossyRelay.h"
#include "OnlineFixture.h"

#include "online/messages/NetworkMessage.h"
#include "online/outbox/MessageStore.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

namespace {

struct BackendAddress {
    std::string url, statusUrl, appId, restKey;
};

BackendAddress backendAddress()
{
    std::map<std::string, std::string> values = readBackendEnv();
    BackendAddress address;
    address.url = values["KELVADOR_BACKEND_URL"];
    address.statusUrl = values["KELVADOR_BACKEND_STATUS_URL"];
    address.appId = values["KELVADOR_BACKEND_APP_ID"];
    address.restKey = values["KELVADOR_BACKEND_REST_KEY"];
    return address;
}

std::string uniqueName(const char* prefix)
{
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = prefix;
    while (name.size() < 12)
        name += digits[random() % 36];
    return name;
}

class BackendServerTest : public OnlineFixture {
protected:
    BackendAddress backend = backendAddress();

    void SetUp() override
    {
        OnlineFixture::SetUp();
        ASSERT_FALSE(backend.url.empty()) << "no backend: KELVADOR_BACKEND_DIR/env";
    }

    // A player's client, as a game process makes it at start: from its own stored session.
    std::unique_ptr<ParseOnlineService> client(const std::string& player, int32_t versionPatch = 3)
    {
        return clientAt(backend.url, player, versionPatch);
    }
    // The same player's client, reaching the server through the relay.
    std::unique_ptr<ParseOnlineService> clientThrough(const LossyRelay& relay, const std::string& player)
    {
        return clientAt(relay.url() + backend.url.substr(backend.url.find('/', backend.url.rfind(':'))), player, 3);
    }
    // The port the server listens at, which a relay forwards to.
    int backendPort() const { return std::atoi(backend.url.c_str() + backend.url.rfind(':') + 1); }

    std::unique_ptr<ParseOnlineService> clientAt(const std::string& url, const std::string& player,
                                                 int32_t versionPatch)
    {
        const std::string folder = folders.Save("backend-" + player);
        ::mkdir(folder.c_str(), 0700);
        return std::make_unique<ParseOnlineService>(url, backend.statusUrl, backend.appId, backend.restKey,
                                                    "kelvador_hd", 2, 7, versionPatch, folder);
    }

    std::string sessionText(const std::string& player) { return readTextFile(folders.Save("backend-" + player + "/session.json")); }

    // A new account, logged in.
    std::unique_ptr<ParseOnlineService> signUp(const std::string& player, const std::string& name,
                                               int32_t versionPatch = 3)
    {
        auto service = client(player, versionPatch);
        const auto created = runCommand(*service, InternetMatchMaker::CREATE_ACCOUNT,
                                        {{"username", name}, {"password", "pw-" + name}, {"email", name + "@example.org"}});
        EXPECT_TRUE(created && created->success) << (created ? created->message : "no answer");
        return service;
    }
};

std::shared_ptr<NetworkMessage> modelMessage(const std::string& text, int32_t score0, int32_t score1)
{
    auto message = std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, text.size(),
                                                    reinterpret_cast<const uint8_t*>(text.data()));
    message->setScore(0, score0);
    message->setScore(1, score1);
    return message;
}

std::string payloadText(const NetworkMessage& message)
{
    return std::string(reinterpret_cast<const char*>(message.payloadBytes()), message.getPayloadLength());
}

TEST_F(BackendServerTest, AccountsSessionsAndTheirEnd)
{
    const std::string name = uniqueName("acc");
    {
        auto ann = signUp("ann", name);
        EXPECT_TRUE(ann->isLoggedIn());
        EXPECT_EQ(ann->getUsername(), name);
        // A taken name: the server's refusal as the player reads it.
        auto other = client("other");
        const auto taken = runCommand(*other, InternetMatchMaker::CREATE_ACCOUNT,
                                      {{"username", name}, {"password", "secret-x"}, {"email", uniqueName("t") + "@example.org"}});
        ASSERT_TRUE(taken);
        EXPECT_FALSE(taken->success);
        EXPECT_EQ(ParseOnlineService::userErrorMessage(taken->message), "Account already exists for this username.");
    }
    // The session is kept across a restart, in a file of its owner's alone, and never logged.
    struct stat info;
    ASSERT_EQ(::stat(folders.Save("backend-ann/session.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string stored = sessionText("ann");
    const size_t at = stored.find("\"token\":\"r:");
    ASSERT_NE(at, std::string::npos) << stored;
    const std::string token = stored.substr(at + 9, stored.find('"', at + 9) - at - 9);
    EXPECT_FALSE(logHas(token));

    auto ann = client("ann");
    EXPECT_TRUE(ann->isLoggedIn());
    const std::string renamed = uniqueName("ren");
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::CHANGE_USERNAME, {{"username", renamed}})->success);
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::CHANGE_EMAIL, {{"email", renamed + "@example.org"}})->success);
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::REFRESH_ACCOUNT)->success);
    EXPECT_EQ(ann->getUsername(), renamed);
    EXPECT_EQ(ann->getEmail(), renamed + "@example.org");

    // Logged in elsewhere (by e-mail), the player changes the password: that session stays,
    // every other one ends, and the first client reports it and logs out.
    auto elsewhere = client("elsewhere");
    elsewhere->login(renamed + "@example.org", "pw-" + name);
    ASSERT_TRUE(waitUpdate(*elsewhere, OnlineServiceUpdate::LoginComplete));
    EXPECT_EQ(elsewhere->getUserId(), ann->getUserId());
    EXPECT_EQ(elsewhere->getUsername(), renamed);
    EXPECT_TRUE(runCommand(*elsewhere, InternetMatchMaker::CHANGE_PASSWORD, {{"password", "new-password"}})->success);
    EXPECT_TRUE(runCommand(*elsewhere, InternetMatchMaker::GET_FRIENDS)->success);
    const auto expired = runCommand(*ann, InternetMatchMaker::GET_FRIENDS);
    EXPECT_FALSE(expired->success);
    EXPECT_EQ(expired->message, ParseOnlineService::SESSION_EXPIRED_MESSAGE);
    EXPECT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::LoggedOut));
    EXPECT_FALSE(ann->isLoggedIn());
    EXPECT_EQ(sessionText("ann").find(token), std::string::npos);

    // The old password is refused, by e-mail address with the player's sentence; by name the
    // new one logs in.
    ann->login(renamed + "@example.org", "pw-" + name);
    const auto refused = waitUpdate(*ann, OnlineServiceUpdate::LoginFailed);
    ASSERT_TRUE(refused);
    EXPECT_EQ(ParseOnlineService::userErrorMessage(*refused->text()),
              ParseOnlineService::BAD_LOGIN_MESSAGE);
    ann->login(renamed, "pw-" + name);
    EXPECT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::LoginFailed));
    ann->login(renamed, "new-password");
    EXPECT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::LoginComplete));
    ann->logout();
    EXPECT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::LoggedOut));
    EXPECT_FALSE(client("ann")->isLoggedIn());

    const auto status = runCommand(*ann, InternetMatchMaker::GET_SERVER_STATUS, {{"extra", "login"}});
    ASSERT_TRUE(status && status->success);
    EXPECT_EQ(status->serverStatus()->at("open"), "1");
}

TEST_F(BackendServerTest, FriendsAndIgnoredPlayers)
{
    const std::string annName = uniqueName("fa"), bobName = uniqueName("fb"), cyName = uniqueName("fc");
    auto ann = signUp("ann", annName);
    auto bob = signUp("bob", bobName);
    auto cy = signUp("cy", cyName);
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::GET_FRIENDS)->friends()->empty());

    const auto byName = runCommand(*ann, InternetMatchMaker::ADD_FRIEND_BY_USERNAME, {{"username", bobName}});
    ASSERT_TRUE(byName->success) << byName->message;
    EXPECT_EQ(byName->friendRecord()->id, bob->getUserId());
    const auto byEmail =
        runCommand(*ann, InternetMatchMaker::ADD_FRIEND_BY_USERNAME, {{"username", cyName + "@example.org"}});
    ASSERT_TRUE(byEmail->success) << byEmail->message;
    const auto twice = runCommand(*ann, InternetMatchMaker::ADD_FRIEND, {{"friend", bob->getUserId()}});
    EXPECT_FALSE(twice->success);
    EXPECT_EQ(ParseOnlineService::userErrorMessage(twice->message), "You are already friends.");
    EXPECT_FALSE(runCommand(*ann, InternetMatchMaker::ADD_FRIEND, {{"friend", ann->getUserId()}})->success);

    const auto friends = *runCommand(*ann, InternetMatchMaker::GET_FRIENDS)->friends();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends.at(0).username, bobName);
    EXPECT_EQ(friends.at(1).username, cyName);
    EXPECT_EQ(ann->getPlayerName(cy->getUserId()), cyName);

    const auto removed = runCommand(*ann, InternetMatchMaker::REMOVE_FRIEND, {{"friend", bob->getUserId()}});
    EXPECT_TRUE(removed->success);
    EXPECT_EQ(*removed->text(), bob->getUserId());
    EXPECT_EQ(runCommand(*ann, InternetMatchMaker::GET_FRIENDS)->friends()->size(), 1u);

    // An ignored player cannot invite; taken off the list, he can.
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::ADD_IGNORE, {{"user", bob->getUserId()}})->success);
    const auto blocked = runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}});
    EXPECT_FALSE(blocked->success);
    EXPECT_EQ(ParseOnlineService::userErrorMessage(blocked->message), "That player does not accept your invitations.");
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::REMOVE_IGNORE, {{"user", bob->getUserId()}})->success);
    EXPECT_TRUE(runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->success);

    // Friends only: a stranger's invitation is held back, a friend's arrives.
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::WHITELIST_FRIENDS_UNTIL, {{"date", "3000-01-01T00:00:00Z"}})->success);
    const auto held = runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}});
    EXPECT_EQ(held->match()->status, MATCH_INVITE_FILTERED);
    const auto fromFriend = runCommand(*cy, InternetMatchMaker::INVITE, {{"username", annName}});
    EXPECT_EQ(fromFriend->match()->status, MATCH_WAITING_ON_INVITE);
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::WHITELIST_FRIENDS_UNTIL, {{"date", "0"}})->success);
}

// The network drops the server's answer to an invitation the server has made: the player sees
// it fail and invites again, which must not leave a second invitation beside the first.
TEST_F(BackendServerTest, AnInvitationWhoseAnswerWasLostIsNotMadeTwice)
{
    const std::string bobName = uniqueName("lb");
    auto ann = signUp("ann", uniqueName("la"));
    auto bob = signUp("bob", bobName);
    ASSERT_NE(backend.url.rfind(':'), std::string::npos);
    LossyRelay relay(backendPort(), "/functions/invite", 1);
    // The same player on the same device, reaching the server through the lossy network.
    auto annAway = clientThrough(relay, "ann");
    ASSERT_TRUE(annAway->isLoggedIn());

    const auto lost = runCommand(*annAway, InternetMatchMaker::INVITE, {{"username", bobName}});
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->success);
    EXPECT_EQ(relay.answersLost(), 1);
    const auto again = runCommand(*annAway, InternetMatchMaker::INVITE, {{"username", bobName}});
    ASSERT_TRUE(again && again->success) << (again ? again->message : "no answer");

    const auto bobs = *runCommand(*bob, InternetMatchMaker::GET_MY_MATCHES)->matches();
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_EQ(bobs.front().id, again->match()->id);
    // A new invitation, once the last one was answered, is a match of its own.
    EXPECT_TRUE(runCommand(*annAway, InternetMatchMaker::INVITE, {{"username", bobName}})->success);
    EXPECT_EQ(runCommand(*bob, InternetMatchMaker::GET_MY_MATCHES)->matches()->size(), 2u);
}

// A request id kept after a lost answer is spent on the match it made: once the player's list
// shows that match, or once the match is over (refused, or accepted and given up), the next
// invitation of the same player is a new one, never that old match.
TEST_F(BackendServerTest, AKeptInvitationIdIsSpentOnTheMatchItMade)
{
    const std::string bobName = uniqueName("kb");
    auto ann = signUp("ann", uniqueName("ka"));
    auto bob = signUp("bob", bobName);
    ASSERT_NE(backend.url.rfind(':'), std::string::npos);
    const auto bobs = [&] { return *runCommand(*bob, InternetMatchMaker::GET_MY_MATCHES)->matches(); };

    const struct {
        const char* what;
        std::function<void(const std::string& made)> meanwhile;
    } cases[] = {
        {"listed", [&](const std::string&) { ASSERT_TRUE(runCommand(*ann, InternetMatchMaker::GET_MY_MATCHES)->success); }},
        {"refused",
         [&](const std::string& made) {
             ASSERT_TRUE(runCommand(*bob, InternetMatchMaker::REJECT_INVITE, {{"match", made}})->success);
         }},
        {"accepted, then given up",
         [&](const std::string& made) {
             ASSERT_TRUE(runCommand(*bob, InternetMatchMaker::ACCEPT_INVITE, {{"match", made}})->success);
             ASSERT_TRUE(runCommand(*bob, InternetMatchMaker::FORFEIT, {{"match", made}})->success);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> known;
        for (const InternetMatch& match : bobs())
            known.insert(match.id);
        LossyRelay relay(backendPort(), "/functions/invite", 1);
        auto annAway = clientThrough(relay, "ann");
        const auto lost = runCommand(*annAway, InternetMatchMaker::INVITE, {{"username", bobName}});
        ASSERT_TRUE(lost);
        EXPECT_FALSE(lost->success);
        ASSERT_EQ(relay.answersLost(), 1);
        std::string made;
        for (const InternetMatch& match : bobs())
            if (!known.count(match.id))
                made = match.id;
        ASSERT_FALSE(made.empty()) << "the server made the invitation";
        c.meanwhile(made);

        const auto again = runCommand(*annAway, InternetMatchMaker::INVITE, {{"username", bobName}});
        ASSERT_TRUE(again && again->success) << (again ? again->message : "no answer");
        EXPECT_NE(again->match()->id, made);
        EXPECT_EQ(again->match()->status, MATCH_WAITING_ON_INVITE);
        const auto listed = bobs();
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&](const InternetMatch& match) { return match.id == again->match()->id; }));
    }
}

TEST_F(BackendServerTest, AWholeMatchTurnByTurnWithEveryClientStartedAfresh)
{
    const std::string annName = uniqueName("ma"), bobName = uniqueName("mb");
    std::string annId, bobId;
    {
        auto ann = signUp("ann", annName);
        auto bob = signUp("bob", bobName);
        annId = ann->getUserId();
        bobId = bob->getUserId();
        EXPECT_TRUE(runCommand(*bob, InternetMatchMaker::ADD_FRIEND_BY_USERNAME, {{"username", annName}})->success);
        const auto invited =
            runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}, {"playerMetadata", R"({"color":"4"})"}});
        ASSERT_TRUE(invited->success) << invited->message;
        EXPECT_EQ(invited->match()->status, MATCH_WAITING_ON_INVITE);
    }

    // The invited player finds the invitation in a fresh process and accepts it.
    std::string matchId;
    {
        auto ann = client("ann");
        ASSERT_TRUE(ann->isLoggedIn());
        const auto list = runCommand(*ann, InternetMatchMaker::GET_MY_MATCHES);
        ASSERT_TRUE(list->success) << list->message;
        ASSERT_EQ(list->matches()->size(), 1u);
        const InternetMatch& invitation = list->matches()->front();
        EXPECT_TRUE(invitation.localIsPlayer1);
        EXPECT_EQ(invitation.getOpponentString("color", ""), "4");
        EXPECT_EQ(ann->getPlayerName(bobId), bobName);
        matchId = invitation.id;
        const auto accepted =
            runCommand(*ann, InternetMatchMaker::ACCEPT_INVITE, {{"match", matchId}, {"playerMetadata", R"({"color":"2"})"}});
        ASSERT_TRUE(accepted->success) << accepted->message;
        EXPECT_EQ(accepted->match()->status, MATCH_INITIALIZING);
        EXPECT_TRUE(accepted->match()->myTurn);
    }

    // Twenty shots. Each turn the player to move starts afresh, downloads the opponent's last
    // state (the bytes the opponent sent), sends a fire hint and then the model of his shot.
    std::string lastModel;
    int32_t scores[2] = {0, 0};
    for (int turn = 1; turn <= 20; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const bool annMoves = turn % 2 == 1;
        auto mover = client(annMoves ? "ann" : "bob");
        const auto got = runCommand(*mover, InternetMatchMaker::GET_MATCH, {{"match", matchId}});
        ASSERT_TRUE(got->success) << got->message;
        const InternetMatch match = *got->match();
        ASSERT_TRUE(match.myTurn);
        EXPECT_EQ(match.turn, turn);
        mover->setMatch(match);
        if (turn > 1) {
            mover->startGame();
            const auto synced = waitUpdate(*mover, OnlineServiceUpdate::GameModelSyncUpdate);
            ASSERT_TRUE(synced);
            EXPECT_EQ(payloadText(*synced->message()), lastModel);
        }
        auto hint = std::make_shared<NetworkMessage>(NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, 4,
                                                     reinterpret_cast<const uint8_t*>("aim!"));
        const CommandId hintId = hint->getId();
        mover->sendMessage(hint);
        ASSERT_TRUE(waitUpdate(*mover, OnlineServiceUpdate::MessageSendSuccess, &hintId));

        scores[annMoves ? 0 : 1] += turn;
        // Models of growing size, as the rounds add up.
        lastModel = "turn " + std::to_string(turn) + std::string(size_t(turn) * 500, char('a' + turn));
        auto model = modelMessage(lastModel, scores[0], scores[1] - (turn == 20 ? 1000 : 0));
        const CommandId modelId = model->getId();
        mover->sendMessage(model);
        const auto updated = waitUpdate(*mover, OnlineServiceUpdate::InternetMatchUpdated, &modelId);
        ASSERT_TRUE(updated);
        EXPECT_FALSE(updated->match()->myTurn);
        ASSERT_TRUE(waitUpdate(*mover, OnlineServiceUpdate::MessageSendSuccess, &modelId));
    }

    // The match is over; a tie would show no winner, here player 1 has more points.
    auto bob = client("bob");
    const auto finished = runCommand(*bob, InternetMatchMaker::GET_MATCH, {{"match", matchId}});
    ASSERT_TRUE(finished->success);
    EXPECT_EQ(finished->match()->status, MATCH_FINISHED);
    EXPECT_EQ(finished->match()->winnerId, annId);
    EXPECT_EQ(finished->match()->localScore, scores[1] - 1000);
    const auto hidden = runCommand(*bob, InternetMatchMaker::HIDE_MATCH, {{"match", matchId}});
    EXPECT_TRUE(hidden->success);
    EXPECT_EQ(*hidden->text(), matchId);
    const auto list = *runCommand(*bob, InternetMatchMaker::GET_MY_MATCHES)->matches();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.front().getLocalBool("hidden", false));
}

TEST_F(BackendServerTest, ForfeitRejectCancelAndATurnDeliveredAfterARestart)
{
    const std::string annName = uniqueName("oa"), bobName = uniqueName("ob");
    auto ann = signUp("ann", annName);
    auto bob = signUp("bob", bobName);

    // Rejected and cancelled invitations.
    const std::string rejectedId =
        runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->match()->id;
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::REJECT_INVITE, {{"match", rejectedId}})->success);
    const std::string cancelledId =
        runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->match()->id;
    EXPECT_TRUE(runCommand(*bob, InternetMatchMaker::CANCEL_INVITE, {{"match", cancelledId}})->success);
    const auto late = runCommand(*ann, InternetMatchMaker::ACCEPT_INVITE, {{"match", cancelledId}});
    EXPECT_FALSE(late->success);
    EXPECT_EQ(late->message, "Request Failed");
    // The state of a cancelled invitation is not asked for.
    const auto cancelled = runCommand(*ann, InternetMatchMaker::GET_MATCH, {{"match", cancelledId}});
    ann->setMatch(*cancelled->match());
    ann->startGame();
    const auto noState = waitUpdate(*ann, OnlineServiceUpdate::GameModelRequestFailed);
    ASSERT_TRUE(noState);
    EXPECT_EQ(noState->get<onlineupdate::GameModelRequestFailed>()->status, 0);

    const std::string matchId =
        runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->match()->id;
    const auto accepted = runCommand(*ann, InternetMatchMaker::ACCEPT_INVITE, {{"match", matchId}});
    ASSERT_TRUE(accepted->success);

    // The first turn is sent while the server cannot be reached: it stays in the outbox and the
    // next process delivers it.
    auto message = modelMessage("first shot", 5, 0);
    const CommandId id = message->getId();
    {
        ParseOnlineService offline("http://127.0.0.1:1/parse", backend.statusUrl, backend.appId, backend.restKey,
                                   "kelvador_hd", 2, 7, 3, folders.Save("backend-ann"));
        ASSERT_TRUE(offline.isLoggedIn());
        offline.setMatch(*accepted->match());
        offline.sendMessage(message);
        cp_sleep(300);
    }
    ann.reset();
    ann = client("ann");
    // Any command starts the worker, which sends what the outbox kept first: its answer comes
    // before the command's.
    ann->postCommand(InternetMatchMaker::GET_FRIENDS);
    ASSERT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::MessageSendSuccess, &id));
    const auto afterTurn = runCommand(*bob, InternetMatchMaker::GET_MATCH, {{"match", matchId}});
    EXPECT_EQ(afterTurn->match()->turn, 2);
    EXPECT_EQ(afterTurn->match()->opponentScore, 5);

    // A forfeit ends the match with the other player as the winner.
    const auto forfeited = runCommand(*bob, InternetMatchMaker::FORFEIT, {{"match", matchId}});
    EXPECT_TRUE(forfeited->success);
    const auto after = runCommand(*ann, InternetMatchMaker::GET_MATCH, {{"match", matchId}});
    EXPECT_EQ(after->match()->status, MATCH_FINISHED);
    EXPECT_EQ(after->match()->winnerId, ann->getUserId());
    // Logged out, the match operations refuse at once.
    ann->logout();
    waitUpdate(*ann, OnlineServiceUpdate::LoggedOut);
    EXPECT_EQ(runCommand(*ann, InternetMatchMaker::FORFEIT, {{"match", matchId}})->message,
              ParseOnlineService::SESSION_EXPIRED_MESSAGE);
    EXPECT_EQ(runCommand(*ann, InternetMatchMaker::INVITE, {{"username", bobName}})->message, "Request Failed");
}

// A turn the server refuses for good ends with a notice and lets the commands behind it run; a
// turn the server refuses because it is in already (the process died before it heard the
// commit) counts as sent, once.
TEST_F(BackendServerTest, ARefusedTurnIsSettledByWhatTheMatchShows)
{
    const std::string annName = uniqueName("ra"), bobName = uniqueName("rb");
    auto ann = signUp("ann", annName);
    auto bob = signUp("bob", bobName);
    const auto invite = [&] {
        const std::string id =
            runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->match()->id;
        return *runCommand(*ann, InternetMatchMaker::ACCEPT_INVITE, {{"match", id}})->match();
    };

    // The opponent gave up before the turn went: "This match is not being played."
    const InternetMatch forfeited = invite();
    ASSERT_TRUE(runCommand(*bob, InternetMatchMaker::FORFEIT, {{"match", forfeited.id}})->success);
    ann->setMatch(forfeited);
    auto lost = modelMessage("too late", 3, 0);
    const CommandId lostId = lost->getId();
    ann->sendMessage(lost);
    const auto friends = ann->postCommandWithParams(InternetMatchMaker::GET_FRIENDS, {});
    const auto failure = waitUpdate(*ann, OnlineServiceUpdate::MessageSendFailure, &lostId, 30);
    ASSERT_TRUE(failure) << "the turn is refused for good, not retried for ever";
    ASSERT_TRUE(failure->text());
    EXPECT_NE(failure->text()->find("This match is not being played."), std::string::npos)
        << *failure->text();
    EXPECT_TRUE(waitResult(*ann, friends, 30));

    // The turn is in, but the process ended before it heard so: the next start finds it in the
    // outbox, played on the state before, and the server answers "It is not your turn."
    const InternetMatch match = invite();
    ann->setMatch(match);
    auto played = modelMessage("first shot", 5, 0);
    const CommandId playedId = played->getId();
    ann->sendMessage(played);
    ASSERT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::MessageSendSuccess, &playedId, 30));
    ann.reset();
    {
        MessageStore outbox;
        ASSERT_TRUE(outbox.open("parse"));
        outbox.store(*played, match.id, match.latestStateId);
    }
    ann = client("ann");
    ann->postCommand(InternetMatchMaker::GET_FRIENDS);
    ASSERT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::MessageSendSuccess, &playedId, 30));
    const auto after = runCommand(*bob, InternetMatchMaker::GET_MATCH, {{"match", match.id}});
    EXPECT_EQ(after->match()->turn, 2) << "committed once";
    EXPECT_TRUE(after->match()->myTurn);
    MessageStore outbox;
    ASSERT_TRUE(outbox.open("parse"));
    EXPECT_TRUE(outbox.readAll().empty());
}

// Turns whose answers were lost: uploads the server stored but whose answers never came, more
// of them than it keeps of the states no turn took, leave the state the device commits; and a
// device that ends while its commit goes unanswered commits its turn exactly once when it
// starts again. Each side reads the other's model as it was sent.
TEST_F(BackendServerTest, ATurnWhoseAnswersWereLostIsCommittedOnceAcrossARestart)
{
    const std::string annName = uniqueName("la"), bobName = uniqueName("lb");
    InternetMatch match;
    {
        auto ann = signUp("ann", annName);
        auto bob = signUp("bob", bobName);
        const std::string id = runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->match()->id;
        const auto accepted = runCommand(*ann, InternetMatchMaker::ACCEPT_INVITE, {{"match", id}});
        ASSERT_TRUE(accepted && accepted->success);
        match = *accepted->match();
    }
    const auto modelSeenBy = [&](const std::string& player) {
        auto reader = client(player);
        const auto got = runCommand(*reader, InternetMatchMaker::GET_MATCH, {{"match", match.id}});
        reader->setMatch(*got->match());
        reader->startGame();
        const auto synced = waitUpdate(*reader, OnlineServiceUpdate::GameModelSyncUpdate);
        return std::make_pair(got->match()->turn, synced ? payloadText(*synced->message()) : std::string());
    };

    {
        LossyRelay relay(backendPort(), "/classes/MatchState", 6);
        auto ann = clientThrough(relay, "ann");
        ann->setMatch(match);
        auto turn = modelMessage("ann's first shot", 5, 0);
        const CommandId id = turn->getId();
        ann->sendMessage(turn);
        ASSERT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::MessageSendSuccess, &id));
        EXPECT_EQ(relay.answersLost(), 6);
    }
    EXPECT_EQ(modelSeenBy("bob"), std::make_pair(2, std::string("ann's first shot")));

    CommandId bobsTurn;
    {
        LossyRelay relay(backendPort(), "/functions/commitTurn", 1000);
        auto bob = clientThrough(relay, "bob");
        match = *runCommand(*bob, InternetMatchMaker::GET_MATCH, {{"match", match.id}})->match();
        bob->setMatch(match);
        auto turn = modelMessage("bob's first shot", 5, 7);
        bobsTurn = turn->getId();
        bob->sendMessage(turn);
        for (int i = 0; i < 3000 && relay.answersLost() < 3; ++i)
            cp_sleep(10);
        ASSERT_GE(relay.answersLost(), 3) << "the commit reached the server";
    }
    auto bob = client("bob");
    bob->postCommand(InternetMatchMaker::GET_FRIENDS);
    ASSERT_TRUE(waitUpdate(*bob, OnlineServiceUpdate::MessageSendSuccess, &bobsTurn));
    EXPECT_EQ(modelSeenBy("ann"), std::make_pair(3, std::string("bob's first shot")));
    MessageStore outbox;
    ASSERT_TRUE(outbox.open("parse"));
    EXPECT_TRUE(outbox.readAll().empty());
}

// A turn kept through an ended session is its player's: another account that logs in on the
// same device first, in this run or the next, neither sends it nor drops it, and it goes once
// its player has logged in again.
TEST_F(BackendServerTest, AKeptTurnWaitsForItsOwnAccount)
{
    const std::string annName = uniqueName("ta"), bobName = uniqueName("tb"), cyName = uniqueName("tc");
    auto ann = signUp("ann", annName);
    auto bob = signUp("bob", bobName);
    signUp("cy", cyName);
    const std::string invited = runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->match()->id;
    const auto accepted = runCommand(*ann, InternetMatchMaker::ACCEPT_INVITE, {{"match", invited}});
    ASSERT_TRUE(accepted && accepted->success);

    // Ann's session ends on the server (she logged out on another of her devices, say) before
    // her turn goes: the turn waits in the outbox.
    {
        auto sameSession = client("ann");
        sameSession->logout();
        ASSERT_TRUE(waitUpdate(*sameSession, OnlineServiceUpdate::LoggedOut));
    }
    ann->setMatch(*accepted->match());
    auto turn = modelMessage("ann's first shot", 5, 0);
    const CommandId id = turn->getId();
    ann->sendMessage(turn);
    ASSERT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::LoggedOut, nullptr, 30));
    const auto outboxRows = [] {
        MessageStore outbox;
        return outbox.open("parse") ? outbox.readAll().size() : size_t(0);
    };
    ASSERT_EQ(outboxRows(), 1u);

    // Cy logs in on that device, then starts it afresh: nothing is sent for Ann, nothing dropped.
    const auto cyKeepsOut = [&](ParseOnlineService& device) {
        std::vector<int32_t> skipped;
        ASSERT_TRUE(waitResult(device, device.postCommand(InternetMatchMaker::GET_FRIENDS), 60, &skipped));
        EXPECT_EQ(std::count(skipped.begin(), skipped.end(), OnlineServiceUpdate::MessageSendFailure), 0);
        EXPECT_EQ(std::count(skipped.begin(), skipped.end(), OnlineServiceUpdate::MessageSendSuccess), 0);
        EXPECT_EQ(outboxRows(), 1u);
        EXPECT_EQ(runCommand(*bob, InternetMatchMaker::GET_MATCH, {{"match", invited}})->match()->turn, 1);
    };
    ann->login(cyName, "pw-" + cyName);
    ASSERT_TRUE(waitUpdate(*ann, OnlineServiceUpdate::LoginComplete));
    cyKeepsOut(*ann);
    ann.reset();
    auto device = client("ann");
    ASSERT_TRUE(device->isLoggedIn());
    EXPECT_EQ(device->getUsername(), cyName);
    cyKeepsOut(*device);

    device->logout();
    ASSERT_TRUE(waitUpdate(*device, OnlineServiceUpdate::LoggedOut));
    device->login(annName, "pw-" + annName);
    ASSERT_TRUE(waitUpdate(*device, OnlineServiceUpdate::MessageSendSuccess, &id));
    const auto after = runCommand(*bob, InternetMatchMaker::GET_MATCH, {{"match", invited}});
    EXPECT_EQ(after->match()->turn, 2);
    EXPECT_EQ(after->match()->opponentScore, 5);
    EXPECT_EQ(outboxRows(), 0u);
}

TEST_F(BackendServerTest, RandomOpponents)
{
    // A version no other test asks with: random requests pair only within one version, so a
    // request another test left waiting is never taken.
    auto ann = signUp("ann", uniqueName("ra"), 8);
    auto bob = signUp("bob", uniqueName("rb"), 8);
    const auto waiting = runCommand(*ann, InternetMatchMaker::REQUEST_MATCH);
    ASSERT_TRUE(waiting->success) << waiting->message;
    EXPECT_EQ(waiting->match()->status, MATCH_WAITING_ON_RANDOM);
    const auto paired = runCommand(*bob, InternetMatchMaker::REQUEST_MATCH, {{"playerMetadata", R"({"color":"1"})"}});
    ASSERT_TRUE(paired->success) << paired->message;
    const InternetMatch& match = *paired->match();
    EXPECT_EQ(match.id, waiting->match()->id);
    EXPECT_EQ(match.opponentId, ann->getUserId());
    EXPECT_TRUE(match.random);
    EXPECT_TRUE(match.myTurn);

    // A request withdrawn leaves nobody waiting.
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::REQUEST_MATCH)->success);
    EXPECT_TRUE(runCommand(*ann, InternetMatchMaker::CANCEL_RANDOM_MATCH_REQUEST)->success);
}

} // namespace
