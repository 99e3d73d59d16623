// A local-network match with its online service: what the other device relays is applied
// by the next step and only when a tank can hold it; this device's own aim, moves and shots go
// to the other device; a lost connection is offered again by a host and sought again by a
// guest, and a match that is over stays over.
#include "LanMatchFixture.h"

#include "../online/HeldModel.h"
#include "../online/TestService.h"
#include "../online/lan/freePort.h"

#include "game/view/notificationOverlay.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/lan/ENetOnlineService.h"
#include "online/messages/matchMessages.h"
#include "online/service/OnlineServiceManager.h"
#include "support/StillClock.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

namespace {

// The peer transport relays live; the test back end records what is sent, and counts the
// answers the match asks for.
class LiveService : public TestService {
public:
    ~LiveService() override { stopWorker(); }
    bool isRealtime() override { return true; }
    void answerWithModel() override
    {
        ++answers;
        TestService::answerWithModel();
    }
    int answers = 0;
};

class GameOnlineTest : public LanMatchTest {
protected:
    std::shared_ptr<LiveService> service = std::make_shared<LiveService>();

    void SetUp() override
    {
        LanMatchTest::SetUp();
        OnlineServiceManager::instance().setService(service);
    }
    void TearDown() override
    {
        getGame().Terminate();
        OnlineServiceManager::instance().stopService();
        OnlineServiceManager::instance().waitForStoppedServices();
        LanMatchTest::TearDown();
    }

    // The match starts with the service: the start goes into the model as round 1 by itself.
    void StartWithPlayers(int local)
    {
        Start(false);
        playerRecord(local).type = PLAYER_LOCAL;
    }

    // A real host on the loopback network as the match's service, answering with the model.
    static std::shared_ptr<ENetOnlineService> HostOnLoopback(NetworkModel& answering, std::string& url)
    {
        auto host = std::make_shared<ENetOnlineService>(2, 7, 3, 0, 2);
        host->login("ANN", "");
        host->setModel(&answering);
        EXPECT_TRUE(waitUntil([&] { return host->isLoggedIn() && host->getModel() == &answering; }));
        OnlineServiceManager::instance().setService(host);
        url = "enet://127.0.0.1:" + std::to_string(freeUdpPort());
        EXPECT_EQ(host->hostMatch(url), url);
        return host;
    }
    static bool Join(ENetOnlineService& guest, const std::string& url)
    {
        guest.login("BOB", "");
        return waitUntil([&] { return guest.isLoggedIn(); }) && guest.joinMatch(url);
    }

    void Relay(const GameData& data)
    {
        service->updates.push(
            std::make_shared<OnlineServiceUpdate>(onlineupdate::NonSyncGameUpdate{makeGameDataMessage(data)}));
    }
    void Report(OnlineServiceUpdate::Kind kind)
    {
        service->updates.push(std::make_shared<OnlineServiceUpdate>(
            kind == OnlineServiceUpdate::Shutdown ? onlineupdate::Shutdown{} : OnlineServiceUpdate::peerEvent(kind, "")));
    }
    // The service answers with this match's model, as the match's own service does.
    void AnswerWithTheMatchsModel()
    {
        service->setModel(&model);
        for (int i = 0; i < 2000 && service->getModel() != &model; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The other device's model of the round comes, and the next step takes what it asks.
    static void ReceiveModelOfRound(int16_t round)
    {
        KelvadorNetworkModel other;
        other.edit([round](MatchModelRecord& record) { record.round = round; });
        const Bytes payload = payloadOf(other);
        getGame().SyncToRound(OnlineServiceUpdate(onlineupdate::GameModelSyncUpdate{std::make_shared<NetworkMessage>(
            NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, payload.size(), payload.data())}));
        getGame().TakeCommands();
    }
    // The other device's fire hint for the round, of a shot from nowhere, and the next step.
    static void ReceiveHintOfRound(int round)
    {
        FireHint hint;
        hint.round = uint8_t(round);
        getGame().SyncToRound(OnlineServiceUpdate(onlineupdate::GameModelSyncUpdate{makeFireHintMessage(hint)}));
        getGame().TakeCommands();
    }
    // One frame of two steps.
    static void Frame()
    {
        getCommonFrameTimer().elapsed = 8;
        getGame().Update();
    }
    std::vector<std::string> SentKinds()
    {
        std::vector<std::string> kinds;
        for (const auto& message : service->sentMessages()) {
            const auto data = readGameData(*message);
            kinds.push_back(std::to_string(message->getMessageType()) + "/" +
                            std::to_string(data ? int(data->kind) : -1) + "/" +
                            std::to_string(data ? int(data->value) : -1));
        }
        return kinds;
    }
};

} // namespace

TEST_F(GameOnlineTest, TheOtherPlayersAimAndMovesApplyWithinOneStepAndValuesOutOfRangeAreDropped)
{
    StartWithPlayers(1);
    ASSERT_EQ(model.snapshot().round, 1) << "the start is recorded by itself";
    Tank& tank = *getTank(0);
    const double x = tank.m_x;
    struct Case {
        GameData data;
        const char* dropped; // the log line, or null when the value is taken
    } cases[] = {
        {{GAME_DATA_ANGLE, 12345678}, nullptr},
        {{GAME_DATA_POWER, 77}, nullptr},
        {{GAME_DATA_WEAPON_SLOT, 4}, nullptr},
        {{GAME_DATA_ANGLE, 36000000}, "Game: relayed angle 360.00000 out of range; dropped"},
        {{GAME_DATA_POWER, 101}, "Game: relayed power 101 out of range; dropped"},
        {{GAME_DATA_WEAPON_SLOT, 10}, "Game: relayed weapon slot 10 out of range; dropped"},
        {{GAME_DATA_MOVE_RIGHT, 0}, nullptr},
    };
    for (const Case& c : cases)
        Relay(c.data);
    Frame();
    EXPECT_DOUBLE_EQ(tank.m_angle, 123.45678);
    EXPECT_EQ(tank.m_power, 77);
    EXPECT_EQ(tank.m_weaponNumber, 4);
    EXPECT_EQ(tank.m_moveUnits, 3);
    EXPECT_TRUE(tank.m_movingFlag);
    for (const Case& c : cases) {
        if (c.dropped) {
            EXPECT_NE(MainLog().find(c.dropped), std::string::npos) << c.dropped;
        }
    }
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN) << "the relays end the overview";

    // Relays about this device's own player are stale: nothing changes.
    for (int frame = 0; frame < 2000 && tank.m_movingFlag; ++frame)
        Frame();
    ASSERT_NE(tank.m_x, x);
    EXPECT_TRUE(service->sentMessages().empty()) << "nothing of the other player is relayed back";
}

// The other device's live aim and moves cross a real link on the loopback network and reach the
// tank only through a step. A value out of range is dropped where the relay is read; one that
// is carried out after the turn has passed to this device's player is dropped then.
TEST_F(GameOnlineTest, TheOtherDevicesAimReachesTheTankOnlyThroughAStep)
{
    std::string url;
    const auto host = HostOnLoopback(model, url);
    StartWithPlayers(1);
    ENetOnlineService guest(2, 7, 3, 0, 2);
    ASSERT_TRUE(Join(guest, url));
    // Frames whose time holds no step, until the log shows that the frame took the line's news.
    auto framesUntilLogged = [this](const char* line) {
        return waitUntil([this, line] {
            getCommonFrameTimer().elapsed = 0;
            getGame().Update();
            return MainLog().find(line) != std::string::npos;
        });
    };
    ASSERT_TRUE(framesUntilLogged("Game: Got online service update: PlayerJoined"));
    // The match's first model went out at its start, before or after the guest came: its answer
    // (a success waits for a step, like every answer the match takes) comes before the relays,
    // so that the frames below hold only the relays. The model the guest is sent when it joins
    // goes from the network thread, and no answer of it comes to the match.
    ASSERT_TRUE(waitUntil([this] {
        getCommonFrameTimer().elapsed = 0;
        getGame().Update();
        if (getGame().SessionCommandWaiting())
            getGame().Step();
        const std::string log = MainLog();
        const std::string answer = "Game: Got online service update: MessageSend";
        int answers = 0;
        for (size_t at = log.find(answer); at != std::string::npos; at = log.find(answer, at + 1))
            ++answers;
        return answers == 1;
    }));
    ASSERT_EQ(getGame().GetCurrentTankIndex(), 0);
    ASSERT_EQ(getGame().GetPhase(), PHASE_OVERVIEW);

    Tank& tank = *getTank(0);
    struct Aim {
        double angle, power;
        int32_t weapon, moveUnits;
    } const before{tank.m_angle, tank.m_power, tank.m_weaponNumber, tank.m_moveUnits};
    for (const GameData& data : std::initializer_list<GameData>{{GAME_DATA_ANGLE, 12345678},
                                                                {GAME_DATA_POWER, 77},
                                                                {GAME_DATA_WEAPON_SLOT, 4},
                                                                {GAME_DATA_MOVE_RIGHT, 0},
                                                                {GAME_DATA_ANGLE, 36000000},
                                                                {GAME_DATA_POWER, 101},
                                                                {GAME_DATA_WEAPON_SLOT, 10}})
        guest.sendMessage(makeGameDataMessage(data));
    ASSERT_TRUE(framesUntilLogged("Game: relayed weapon slot 10 out of range; dropped"));
    EXPECT_NE(MainLog().find("Game: relayed angle 360.00000 out of range; dropped"), std::string::npos);
    EXPECT_NE(MainLog().find("Game: relayed power 101 out of range; dropped"), std::string::npos);
    EXPECT_EQ(tank.m_angle, before.angle);
    EXPECT_EQ(tank.m_power, before.power);
    EXPECT_EQ(tank.m_weaponNumber, before.weapon);
    EXPECT_EQ(tank.m_moveUnits, before.moveUnits);
    EXPECT_EQ(getGame().GetPhase(), PHASE_OVERVIEW) << "nothing reaches the match between its steps";

    getGame().Step();
    EXPECT_DOUBLE_EQ(tank.m_angle, 123.45678);
    EXPECT_EQ(tank.m_power, 77);
    EXPECT_EQ(tank.m_weaponNumber, 4);
    EXPECT_EQ(tank.m_moveUnits, before.moveUnits - 1);
    EXPECT_TRUE(tank.m_movingFlag);
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN);

    // Read in the other player's turn, carried out in this device's player's: a model of the
    // next round, taken in the same frame, moves the match on at once.
    guest.sendMessage(makeGameDataMessage({GAME_DATA_ANGLE, 20000000}));
    guest.sendMessage(makeGameDataMessage({GAME_DATA_POWER, 102}));
    ASSERT_TRUE(framesUntilLogged("Game: relayed power 102 out of range; dropped"));
    const double ownAngle = getTank(1)->m_angle;
    setCurrentTank(1);
    getGame().Step();
    EXPECT_DOUBLE_EQ(tank.m_angle, 123.45678);
    EXPECT_EQ(getTank(1)->m_angle, ownAngle);
    EXPECT_NE(MainLog().find("Game: the other device's aim or move came after its turn; dropped"), std::string::npos);
    host->setModel(nullptr);
    ASSERT_TRUE(waitUntil([&] { return host->getModel() == nullptr; }));
}

TEST_F(GameOnlineTest, ThisDevicesAimMovesAndShotGoToTheOtherDevice)
{
    StartWithPlayers(0);
    getGame().SetAngle(250);
    getGame().SetAngle(250); // unchanged: not sent again
    getGame().SetPower(61);
    getGame().SetWeapon(3);
    getGame().MoveTankLeft();
    getGame().Fire(FIRE_REQUESTED);
    ASSERT_TRUE(service->waitForSent(5));
    const std::vector<std::string> sent = SentKinds();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "10/1/25000000");
    EXPECT_EQ(sent[1], "10/2/61");
    EXPECT_EQ(sent[2], "10/3/3");
    EXPECT_EQ(sent[3], "13/5/0");
    const auto hint = readFireHint(*service->sentMessages()[4]);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->round, 1);
    ShotRecord shot;
    const uint8_t* in = hint->shot.data();
    readShotRecord(shot, in);
    EXPECT_EQ(shot.angle, 250);
    EXPECT_EQ(shot.power, 61);
    EXPECT_EQ(shot.weaponSlot, 3);
    EXPECT_EQ(shot.moveUnits, 3);
    EXPECT_EQ(shot.fireX, getTank(0)->m_x) << "this device fires from the pose the other one reads";
}

TEST_F(GameOnlineTest, AGuestThatLostItsHostSeeksItAgainUntilTheMatchIsOver)
{
    StartWithPlayers(1);
    Report(OnlineServiceUpdate::Disconnected);
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 2);
    EXPECT_NE(MainLog().find("Game: Attempting to reconnect to host"), std::string::npos);
    Report(OnlineServiceUpdate::PlayerJoined);
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 0);
    // A model of a later round that this game cannot read: the two devices cannot go on.
    const uint8_t unreadable[] = {1, 0x7f, 0};
    service->updates.push(std::make_shared<OnlineServiceUpdate>(onlineupdate::GameModelSyncUpdate{
        std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, 3, unreadable)}));
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 4);
    Report(OnlineServiceUpdate::Disconnected);
    Frame();
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 4) << "a match over for the service stays over";
}

// A frame takes the run of relayed aim before the first other report, and that report alone:
// the match steps on it before the next report, or the relays behind it, are taken.
TEST_F(GameOnlineTest, AFrameTakesOneReportAndTheRelaysBeforeIt)
{
    StartWithPlayers(1);
    Relay({GAME_DATA_POWER, 77});
    Report(OnlineServiceUpdate::Disconnected);
    Report(OnlineServiceUpdate::PlayerJoined);
    Relay({GAME_DATA_POWER, 55});
    const Tank& tank = *getTank(0);
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 2);
    EXPECT_EQ(tank.m_power, 77);
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 0);
    EXPECT_EQ(tank.m_power, 77);
    Frame();
    EXPECT_EQ(tank.m_power, 55);
}

// What the service reports is taken between the frame's steps, never within one: a step run by
// itself leaves a lost connection unnoticed until the frame's session takes it.
TEST_F(GameOnlineTest, AStepTakesNothingFromTheService)
{
    StartWithPlayers(1);
    Report(OnlineServiceUpdate::Disconnected);
    for (int step = 0; step < 10; ++step)
        getGame().Step();
    EXPECT_EQ(getGame().GetConnectionState(), 0);
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 2);
}

// A host on the loopback network whose own link is held busy (its thread waits for the model
// while a guest connects) loses its guest: the frame asks the link to offer the match again and
// goes on, however long the link stays busy. The link, offering the match where it already does,
// keeps its port and the guest that came meanwhile.
TEST_F(GameOnlineTest, AHostHeldBusyNeverHoldsUpAFrame)
{
    HeldModel model;
    std::string url;
    const auto host = HostOnLoopback(model, url);
    StartWithPlayers(0);
    ENetOnlineService guest(2, 7, 3, 0, 2);
    ASSERT_TRUE(Join(guest, url));
    ASSERT_TRUE(model.awaitHeld());

    host->updates.push(std::make_shared<OnlineServiceUpdate>(onlineupdate::Disconnected{}));
    std::chrono::steady_clock::duration longest{};
    for (int frame = 0; frame < 5; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        Frame();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    model.release();
    EXPECT_EQ(getGame().GetConnectionState(), 1);
    EXPECT_LT(longest, std::chrono::milliseconds(500));
    EXPECT_TRUE(waitUntil([&] { return host->connectedPeers() == 1; }));
    const std::string hosted = "ENetOnlineService: host: 0.0.0.0:" + url.substr(url.rfind(':') + 1);
    const std::string log = MainLog();
    EXPECT_EQ(log.find(hosted, log.find(hosted) + 1), std::string::npos) << "never a moment without the port";
    host->setModel(nullptr);
    ASSERT_TRUE(waitUntil([&] { return host->getModel() == nullptr; }));
}

TEST_F(GameOnlineTest, AHostThatLostItsGuestOffersTheMatchAgain)
{
    service->setHost(true);
    StartWithPlayers(0);
    Report(OnlineServiceUpdate::Disconnected);
    Frame();
    EXPECT_EQ(getGame().GetConnectionState(), 1);
    EXPECT_NE(MainLog().find("Game: Restarting host\n"), std::string::npos);
    EXPECT_NE(MainLog().find("      Waiting for peer\n"), std::string::npos);
}

// A service that stopped when the window lost focus has forgotten its session: it logs in
// again under its stored name, then the match is offered or sought again as after a drop.
TEST_F(GameOnlineTest, AStoppedServiceLogsInAgainAndTheMatchIsOfferedOrSoughtAgain)
{
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        service = std::make_shared<LiveService>();
        OnlineServiceManager::instance().setService(service);
        service->setHost(host);
        service->setUsername("ANN");
        StartWithPlayers(host ? 0 : 1);
        Report(OnlineServiceUpdate::Shutdown);
        Frame();
        EXPECT_EQ(getGame().GetConnectionState(), host ? 1 : 2);
        EXPECT_TRUE(service->waitForEvents([](const std::vector<std::string>& events) {
            return std::find(events.begin(), events.end(), "login ANN") != events.end();
        }));
        EXPECT_TRUE(waitUntil([this] { return service->isLoggedIn(); }));
        getGame().Terminate();
    }
}

// Losing the window's focus stops the peer link of a local-network match (a backend client is
// left alone); the match logs in again and is offered again as soon as the stop is reported.
TEST_F(GameOnlineTest, FocusLossStopsThePeerLinkAndTheHostOffersTheMatchAgain)
{
    service->setHost(true);
    service->login("ANN", "");
    ASSERT_TRUE(waitUntil([this] { return service->isLoggedIn(); }));
    StartWithPlayers(0);
    appActivityChanged(false);
    ASSERT_TRUE(service->waitForEvents([](const std::vector<std::string>& events) {
        return std::find(events.begin(), events.end(), "stop") != events.end();
    }));
    ASSERT_TRUE(waitUntil([] {
        Frame();
        return getGame().GetConnectionState() == 1;
    }));
    EXPECT_TRUE(service->waitForEvents([](const std::vector<std::string>& events) {
        return std::count(events.begin(), events.end(), "login ANN") == 2;
    }));
    appActivityChanged(true);

    auto backend = std::make_shared<TestService>("backend");
    OnlineServiceManager::instance().setService(backend);
    backend->login("BOB", "");
    appActivityChanged(false);
    backend->login("BOB", ""); // runs after whatever the focus loss queued
    ASSERT_TRUE(backend->waitForEvents([](const std::vector<std::string>& events) {
        return std::count(events.begin(), events.end(), "login BOB") == 2;
    }));
    EXPECT_EQ(backend->events(), (std::vector<std::string>{"login BOB", "login BOB"}));
    appActivityChanged(true);
}

// Leaving a network match tells the other device and leaves the service's match; the
// device's own match settings come back in place of the host's.
TEST_F(GameOnlineTest, LeavingTheMatchTellsTheOtherDeviceAndRestoresTheLocalSettings)
{
    setMatchSetting(SETTING_WIND_SPEED, 3);
    saveLocalSettings(nullptr);
    StartWithPlayers(0);
    setMatchSetting(SETTING_WIND_SPEED, 1); // the host's, from the model
    getGame().Terminate();
    ASSERT_TRUE(service->waitForEvents([](const std::vector<std::string>& events) {
        return std::find(events.begin(), events.end(), "leave") != events.end();
    }));
    bool left = false;
    for (const auto& message : service->sentMessages())
        left |= message->getMessageType() == NetworkMessage::LEFT_MESSAGE;
    EXPECT_TRUE(left);
    EXPECT_EQ(matchSetting(SETTING_WIND_SPEED), 3);
}

// After the link was down, the other device may hold an older round than this one (this
// device's later rounds went while it could not hear them) and send it: the match stays where it
// is, and the answer is this match's model, which brings the other device forward. Without it
// each would wait for the other.
TEST_F(GameOnlineTest, AModelBehindThisMatchsIsAnsweredWithThisMatchsModel)
{
    StartWithPlayers(0);
    AnswerWithTheMatchsModel();
    model.edit([](MatchModelRecord& record) { record.round = 3; });
    ReceiveModelOfRound(2);
    EXPECT_EQ(model.snapshot().round, 3);
    auto answered = [&] {
        for (const auto& sent : service->sentMessages())
            if (sent->getMessageType() == NetworkMessage::ADVANCE_GAME_STATE_MESSAGE &&
                modelPayloadRound(sent->payloadBytes(), sent->getPayloadLength()) == 3)
                return true;
        return false;
    };
    for (int i = 0; i < 2000 && !answered(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(answered());
}

// What the other device can make this device answer in a match is bounded by the rounds the
// match has played. A device that plays on late, each of its rounds coming after this device
// played the next, is answered once a round and keeps the match. A round of no round of this
// match (below its first, a hint past the next) gets nothing, however many the other device
// names. An old round named again and again is answered until the answers of the rounds played
// are spent, and then the match ends out of step.
TEST_F(GameOnlineTest, WhatTheOtherDeviceIsAnsweredInAMatchIsBoundedByItsRounds)
{
    StartWithPlayers(0);
    service->setHost(true);
    AnswerWithTheMatchsModel();
    model.edit([](MatchModelRecord& record) { record.round = 20; });
    for (int16_t round = 2; round < 20; ++round)
        ReceiveModelOfRound(round);
    ASSERT_EQ(service->answers, 18);
    ASSERT_NE(getGame().GetConnectionState(), 4);

    for (int32_t round = INT16_MIN; round < 1; round += 97)
        ReceiveModelOfRound(int16_t(round));
    ReceiveModelOfRound(0);
    for (int round : {0, 22, 23, 255})
        ReceiveHintOfRound(round);
    EXPECT_EQ(service->answers, 18) << "rounds of no round of this match are not answered";
    ASSERT_NE(getGame().GetConnectionState(), 4);
    ReceiveHintOfRound(21);
    EXPECT_EQ(service->answers, 19) << "a hint of the next round is";

    for (int again = 0; again < 1000 && getGame().GetConnectionState() != 4; ++again)
        ReceiveModelOfRound(14);
    EXPECT_EQ(getGame().GetConnectionState(), 4);
    EXPECT_EQ(service->answers, 45) << "five, and two for each of the twenty rounds played";
    EXPECT_EQ(model.snapshot().round, 20);
}

// A match begins with the whole budget of the lines that the other device's messages make: a
// flood at the end of one match silences nothing of the next, however soon it begins. The
// clock stands still, so both matches fall within one second of the budget.
TEST_F(GameOnlineTest, ANewMatchBeginsWithTheWholeBudgetOfTheOtherDevicesLines)
{
    const StillClock still;
    StartWithPlayers(1);
    for (int relay = 0; relay < 40; ++relay)
        Relay({GAME_DATA_POWER, 101});
    // The answer to the match's first model may come first: a frame takes it, the next the relays.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    const std::string dropped = "Game: relayed power 101 out of range; dropped";
    const std::string first = MainLog();
    int lines = 0;
    for (size_t at = first.find(dropped); at != std::string::npos; at = first.find(dropped, at + 1))
        ++lines;
    ASSERT_GT(lines, 0);
    ASSERT_LT(lines, 40) << "the first match spent its budget";
    getGame().Terminate();

    StartWithPlayers(1);
    const size_t start = MainLog().size();
    Relay({GAME_DATA_POWER, 102});
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_NE(MainLog().find("Game: relayed power 102 out of range; dropped", start), std::string::npos)
        << MainLog().substr(start);
}
