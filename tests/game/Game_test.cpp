#include "../weapons/WeapScriptFixture.h"

#include "common/art/commonParticles.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "game/computer/ComputerPlayer.h"
#include "game/match/Game.h"
#include "game/match/Match.h"
#include "game/match/NetRandom.h"
#include "game/match/gameApi.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/gameTerrain.h"
#include "weapons/WeaponTerrain.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "objects/flames/Fire.h"
#include "platform/cp_log.h"
#include "support/matchHashes.h"
#include "particleConfigs.h"
#include "weapons/triggers/triggers.h"

#include <lua.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace {

int steps = 0;

class GameTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        installGameScripting();
        steps = 0;
        // A class step that only counts, so the steps can be seen from outside.
        ActionClass counter;
        counter.step = [](double) { ++steps; };
        setActionClass(ACTION_DEBRIS, counter);
        resetPlayers();
        setGameMode(GAME_MODE_HOTSEAT);
        resetLocalSettings();
        setFixedMatchSeed(4711);
    }
    void TearDown() override
    {
        game().Terminate();
        setActionClass(ACTION_DEBRIS, {});
        setFixedMatchSeed(0);
        WeapScriptTest::TearDown();
    }

    static Game& game() { return getGame(); }

    // One frame of that many milliseconds.
    static void Frame(int32_t milliseconds)
    {
        getCommonFrameTimer().elapsed = milliseconds;
        game().Update();
    }

    // Plays frames of 4 ms at the speed until the match is over; the hashes the Game logged
    // at the end of every shot meanwhile.
    std::vector<std::string> PlayToTheEnd(double speed) const
    {
        const size_t start = MainLog().size();
        game().SetSpeedFactor(speed);
        for (int frame = 0; frame < 100000 && game().GetPhase() != PHASE_GAME_OVER; ++frame)
            Frame(4);
        return matchHashes(MainLog().substr(start));
    }

    // A new match as a test run's first one: the program's start seeds the generator, from
    // which the terrain is drawn before the match takes its own seed.
    static void Start()
    {
        seedGameRandomLocally();
        game().Init();
    }

    static void BothComputers()
    {
        playerRecord(0).type = PLAYER_COMPUTER;
        playerRecord(1).type = PLAYER_COMPUTER;
    }
};

TEST_F(GameTest, AFrameRunsTheStepsItsTimeHoldsAndCarriesTheRest)
{
    Start();
    Frame(4);
    EXPECT_EQ(steps, 0) << "exactly one step's time waits for the next frame";
    Frame(4);
    EXPECT_EQ(steps, 1);
    Frame(2);
    EXPECT_EQ(steps, 2);
    Frame(21);
    EXPECT_EQ(steps, 7);
    game().SetSpeedFactor(10);
    Frame(4);
    EXPECT_EQ(steps, 17);

    game().SetPaused(true);
    Frame(40);
    EXPECT_EQ(steps, 17) << "a paused match moves nothing";
}

TEST_F(GameTest, AMatchOfWeaponsThatDoNothingEndsAfterItsShots)
{
    BothComputers();
    Start();
    EXPECT_EQ(game().GetPhase(), PHASE_OVERVIEW);
    EXPECT_EQ(game().GetWinner(), -1);
    const std::vector<std::string> hashes = PlayToTheEnd(100);
    EXPECT_EQ(game().GetPhase(), PHASE_GAME_OVER);
    EXPECT_EQ(hashes.size(), 20u);
    EXPECT_EQ(game().GetVolley(), 10);
    EXPECT_EQ(game().GetWinner(), NO_WINNER) << "equal scores";
    EXPECT_FALSE(game().IsWaitingForOpponent());

    // The game-over transition runs once.
    playerRecord(1).score = 5;
    Frame(400);
    EXPECT_EQ(game().GetWinner(), NO_WINNER);
}

// People with no weapon pass their turns as the computer does, so a match of empty
// inventories ends after its shots; one with a weapon left keeps the turn until it fires, and
// nobody passes while the overview is still up.
TEST_F(GameTest, PeopleWithNoWeaponPassAndTheMatchEnds)
{
    for (int opponent : {PLAYER_LOCAL, PLAYER_COMPUTER}) {
        SCOPED_TRACE(opponent);
        resetPlayers();
        playerRecord(1).type = opponent;
        Start();
        for (int frame = 0; frame < 1000; ++frame)
            Frame(4);
        EXPECT_EQ(game().GetCurrentTankIndex(), 0) << "the person passes once the overview is over";
        game().SetPhase(PHASE_TURN);
        const size_t start = MainLog().size();
        EXPECT_EQ(PlayToTheEnd(100).size(), 20u);
        EXPECT_EQ(game().GetPhase(), PHASE_GAME_OVER);
        EXPECT_NE(MainLog().find("Game: player 0 has no weapon left and passes", start), std::string::npos);
        EXPECT_NE(MainLog().find("Game: player 1 has no weapon left and passes", start), std::string::npos);
        EXPECT_EQ(MainLog().find("fired invalid weapon", start), std::string::npos);
        game().Terminate();
    }

    resetPlayers();
    playerRecord(0).inventoryCount = 1;
    Start();
    game().SetPhase(PHASE_TURN);
    for (int frame = 0; frame < 1000; ++frame)
        Frame(4);
    EXPECT_EQ(game().GetCurrentTankIndex(), 0) << "the turn waits for the player's shot";
    EXPECT_EQ(game().GetPhase(), PHASE_TURN);
}

TEST_F(GameTest, TheWinnerIsDecidedByTheScores)
{
    BothComputers();
    Start();
    playerRecord(1).score = 3;
    PlayToTheEnd(100);
    EXPECT_EQ(game().GetWinner(), 1);
}

TEST_F(GameTest, TheSameSeedPlaysTheSameMatch)
{
    BothComputers();
    Start();
    const std::vector<std::string> first = PlayToTheEnd(100);
    game().Terminate();

    resetPlayers();
    BothComputers();
    Start();
    const std::vector<std::string> second = PlayToTheEnd(37);
    game().Terminate();
    EXPECT_EQ(first, second) << "the frame rhythm does not change the match";

    setFixedMatchSeed(4712);
    resetPlayers();
    BothComputers();
    Start();
    const std::vector<std::string> other = PlayToTheEnd(100);
    ASSERT_EQ(other.size(), first.size());
    EXPECT_NE(other.front(), first.front());
}

// A match's state has one owner, made when the match starts and gone when it ends: nothing of a
// match that ended in the middle of a shot reaches the next.
TEST_F(GameTest, NothingOfAMatchOutlivesIt)
{
    BothComputers();
    Start();
    resetShotDamage(1000);
    tankDamage(1, 30);
    markDirtZone(10, 10, 20, 20, true);
    getComputerPlayer().BeginTurn(100);
    loadTriggerConfig("{ TIMEDELAY: 100000\nCOMMAND: NONE\nTYPE: TRIGGER }", "HOLD");
    resolveTriggerCommands();
    launchTrigger("HOLD", 10, 10, 0, 0, 0, REGISTERS{}, 0);
    ASSERT_TRUE(triggersActive());
    EXPECT_EQ(getMatch().triggers.list.first->definition, findTrigger("HOLD")) << "the match runs it";
    FIRE_STRUCT burning{};
    burning.burnTime = 100000;
    CreateFire(0, &burning, 0, 100, 50, 0, 0, 90, 0, REGISTERS{});
    ASSERT_EQ(totalFires(), 1);
    game().SetPhase(PHASE_GAME_OVER);
    ASSERT_EQ(totalDamageNumbers(), 1);
    ASSERT_TRUE(areDirtZonesHeld());
    const int32_t score = playerRecord(0).score;
    ASSERT_GT(score, 0);
    getGameRandom().Next(1000);
    const uint32_t generatorState = getGameRandom().GetState();
    // A network match's hand-over, as a guest that lost its host in a catch-up leaves it.
    NetworkHandOver& network = getMatch().records.network;
    network.networked = network.liveMoves = true;
    CommandId hint, model;
    hint.fill(7);
    model.fill(9);
    network.fireHint = Ticket(hint);
    network.fireHintAck = network.modelUpdateAck = 2;
    network.modelUpdate = Ticket(model);
    network.targetRound = 12;
    network.connectionState = 2;
    network.reconnectAttempts = 4;
    network.reconnectCountdown = 3.5;
    network.internetHintShown = network.lanHintShown = network.hintApplied = network.networkShotPending = true;
    game().Terminate();
    // The generator's sequence and the players, whom the shop reads next, pass on.
    EXPECT_EQ(&getGameRandom(), &getMatch().random);
    EXPECT_EQ(getGameRandom().GetState(), generatorState);
    EXPECT_EQ(playerRecord(0).score, score);
    EXPECT_EQ(playerRecord(0).type, PLAYER_COMPUTER);
    EXPECT_EQ(totalDamageNumbers(), 0);
    EXPECT_FALSE(areDirtZonesHeld());
    EXPECT_FALSE(getComputerPlayer().IsSearching());
    EXPECT_EQ(totalTanks(), 0);
    EXPECT_FALSE(triggersActive());
    EXPECT_EQ(totalFires(), 0);
    EXPECT_EQ(game().GetPhase(), PHASE_OVERVIEW) << "where the match stood went with it";
    EXPECT_FALSE(getTerrain().Exists());
    EXPECT_EQ(weaponTerrain().Width(), 0) << "the scripts let go of the terrain that went with its match";
    const NetworkHandOver& after = getMatch().records.network;
    const NetworkHandOver fresh;
    EXPECT_EQ(after.networked, fresh.networked);
    EXPECT_EQ(after.liveMoves, fresh.liveMoves);
    EXPECT_EQ(after.fireHint.id(), fresh.fireHint.id());
    EXPECT_EQ(after.fireHintAck, fresh.fireHintAck);
    EXPECT_EQ(after.modelUpdate.id(), fresh.modelUpdate.id());
    EXPECT_EQ(after.modelUpdateAck, fresh.modelUpdateAck);
    EXPECT_EQ(after.targetRound, fresh.targetRound);
    EXPECT_EQ(game().GetConnectionState(), fresh.connectionState);
    EXPECT_EQ(after.reconnectAttempts, fresh.reconnectAttempts) << "a guest's next match seeks its host at once";
    EXPECT_EQ(after.reconnectCountdown, fresh.reconnectCountdown);
    EXPECT_FALSE(after.internetHintShown || after.lanHintShown || after.hintApplied || after.networkShotPending);

    resetPlayers();
    BothComputers();
    Start();
    EXPECT_EQ(totalDamageNumbers(), 0);
    EXPECT_FALSE(areDirtZonesHeld());

    // A match that takes the place of one still burning, with no clearing between them, has
    // none of its fires; their script environments go with them.
    CreateFire(0, &burning, 0, 100, 50, 0, 0, 90, 0, REGISTERS{});
    const uint32_t serial = getFire(0)->m_serialNumber;
    ASSERT_NE(serial, 0u);
    beginMatch();
    EXPECT_EQ(totalFires(), 0);
    lua_getglobal(L(), "ObjectENVTable");
    EXPECT_EQ(lua_rawgeti(L(), -1, lua_Integer(serial)), LUA_TNIL) << "the fire's environment went with it";
    lua_settop(L(), 0);
}

TEST_F(GameTest, TestMatchesSetTheirPlayersUpAndNeverEnd)
{
    setGameMode(GAME_MODE_TEST);
    Start();
    EXPECT_STREQ(playerRecord(0).name, "PLAYER 1");
    EXPECT_STREQ(playerRecord(1).name, "PLAYER 2");
    EXPECT_EQ(playerRecord(1).color, 3);
    EXPECT_TRUE(getListMode());
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(getTank(i)->m_moveUnits, 99);
    EXPECT_EQ(getTank(0)->m_angle, 300);
    EXPECT_EQ(getTank(1)->m_angle, 240);

    // The tanks stand in the outer quarters of the terrain.
    for (uint32_t seed = 1; seed < 30; ++seed) {
        setFixedMatchSeed(seed);
        Start();
        EXPECT_GE(getTank(0)->m_x, 50);
        EXPECT_LE(getTank(0)->m_x, 249);
        EXPECT_GE(getTank(1)->m_x, 551);
        EXPECT_LE(getTank(1)->m_x, 750);
    }
}

// The match plays its own music; its effects (particle groups 0 and 1) stand still under the
// pause cover while the interface's go on, and none outlives the match.
TEST_F(GameTest, TheMatchPlaysItsMusicPausesItsEffectsAndEndsThem)
{
    playCommonMusic("music\\kelvador.m4a");
    Start();
    EXPECT_EQ(getCommonMusicName(), "music\\ingame.m4a");

    initCommonParticles();
    writeTextFile(folders.Data("fx.pex"), particleConfig());
    const int emitter = loadCommonParticleEmitter(folders.Data("fx.pex").c_str(), false);
    ASSERT_GE(emitter, 0);
    uint32_t ids[3];
    for (int group = 0; group < 3; ++group)
        ids[group] = startCommonParticles(emitter, true, false, group, false, nullptr, nullptr, nullptr, 0, 0, 0, 1,
                                          1, 1, 1, 1, nullptr);
    for (const bool pause : {true, false}) {
        game().SetPaused(pause);
        EXPECT_EQ(findCommonParticles(ids[0])->paused, pause);
        EXPECT_EQ(findCommonParticles(ids[1])->paused, pause);
        EXPECT_FALSE(findCommonParticles(ids[2])->paused) << "the interface's own effects";
    }

    game().Terminate();
    EXPECT_EQ(getCommonParticleCount(), 0);
    terminateCommonParticles();
}

TEST_F(GameTest, AimingWrapsTheAngleAndKeepsPowerAndSlotInRange)
{
    Start();
    Player& player = playerRecord(0);
    player.inventoryCount = 3;
    Tank& tank = *game().GetCurrentTank();
    struct Step {
        void (Game::*command)();
        double angle, power;
        int32_t slot;
    };
    game().SetAngle(0);
    game().SetPower(100);
    game().SetWeapon(0);
    const Step steps[] = {
        {&Game::AngleDown, 359, 100, 0}, {&Game::AngleUp, 0, 100, 0},   {&Game::PowerUp, 0, 100, 0},
        {&Game::PowerDown, 0, 99, 0},    {&Game::PreviousWeapon, 0, 99, 0}, {&Game::NextWeapon, 0, 99, 1},
        {&Game::NextWeapon, 0, 99, 2},   {&Game::NextWeapon, 0, 99, 2},
    };
    for (const Step& step : steps) {
        (game().*step.command)();
        EXPECT_EQ(tank.m_angle, step.angle);
        EXPECT_EQ(tank.m_power, step.power);
        EXPECT_EQ(tank.m_weaponNumber, step.slot);
    }
    game().SetPower(0);
    game().PowerDown();
    EXPECT_EQ(tank.m_power, 0);
    game().SetAngle(365);
    EXPECT_EQ(tank.m_angle, 5);

    // Four moves, then none: each spends a unit and is noted in the shot record.
    for (int i = 0; i < 5; ++i)
        i % 2 ? game().MoveTankRight() : game().MoveTankLeft();
    EXPECT_EQ(tank.m_moveUnits, 0);
    EXPECT_TRUE(tank.m_movingFlag);
    const ShotRecord& record = game().GetShotRecord(0);
    EXPECT_EQ(record.moves[0], 1);
    EXPECT_EQ(record.moves[1], 2);
    EXPECT_EQ(record.moves[3], 2);
}

// Commands change nothing until the step takes them, then land in the order sent: the shot
// leaves with the aim sent before the fire command, and a second press asks for nothing new.
TEST_F(GameTest, CommandsWaitForTheStepAndLandInTheOrderSent)
{
    Start();
    playerRecord(0).inventoryCount = 3;
    Tank& tank = *game().GetCurrentTank();
    const double angle = tank.m_angle;
    game().TakeEvents();
    game().Send(command::Angle{200});
    game().Send(command::TurnAngle{1});
    game().Send(command::Power{30});
    game().Send(command::StepWeapon{1});
    game().Send(command::Fire{});
    game().Send(command::Fire{});
    EXPECT_EQ(tank.m_angle, angle);
    EXPECT_EQ(game().GetFireState(), FIRE_NONE);
    game().Step();
    EXPECT_EQ(tank.m_angle, 201);
    EXPECT_EQ(tank.m_power, 30);
    EXPECT_EQ(tank.m_weaponNumber, 1);
    EXPECT_EQ(game().GetFireState(), FIRE_REQUESTED);
    const MatchEvents told = game().TakeEvents();
    ASSERT_EQ(told.size(), 1u) << "one request, told once";
    ASSERT_TRUE(std::holds_alternative<matchEvent::ShotRequested>(told[0]));
    EXPECT_FALSE(std::get<matchEvent::ShotRequested>(told[0]).replayed);
    for (int step = 0; step < 1000 && !game().IsShotInProgress(); ++step)
        game().Step();
    ASSERT_TRUE(game().IsShotInProgress());
    EXPECT_EQ(game().GetShotRecord(0).angle, 201);
    EXPECT_EQ(game().GetShotRecord(0).power, 30);
}

TEST(Players, UsingASlotClosesTheGapAndMovesTheTank)
{
    resetPlayers();
    ClearTanks();
    createTanks(0, 2, 100);
    Player& player = playerRecord(0);
    player.inventoryCount = 3;
    player.inventory[0] = 7;
    player.inventory[1] = 8;
    player.inventory[2] = 9;
    getTank(0)->m_weaponNumber = 2;
    useInventorySlot(player, 0);
    EXPECT_EQ(player.inventoryCount, 2);
    EXPECT_EQ(player.inventory[0], 8);
    EXPECT_EQ(player.inventory[1], 9);
    EXPECT_EQ(getTank(0)->m_weaponNumber, 1);

    useInventorySlot(player, 1);
    useInventorySlot(player, 0);
    EXPECT_EQ(player.inventoryCount, 0);
    EXPECT_EQ(getTank(0)->m_weaponNumber, -1);
    EXPECT_EQ(playerWeapon(player, -1), nullptr);
    EXPECT_EQ(playerWeapon(player, 10), nullptr);
    useInventorySlot(player, 0);
    EXPECT_EQ(player.inventoryCount, 0);

    setListMode(true);
    player.inventoryCount = 1;
    useInventorySlot(player, 0);
    EXPECT_EQ(player.inventoryCount, 1) << "list mode uses nothing up";
    resetPlayers();
    EXPECT_FALSE(getListMode());
    EXPECT_EQ(player.inventoryCount, 0);
    ClearTanks();
}

// "Send" in the script-error dialog opens a support mail in the desktop's mail program (here a
// stand-in that writes down its arguments) with the log attached; both answers go on playing.
TEST_F(GameTest, TheScriptErrorDialogsSendAnswerMailsTheLog)
{
    const std::string bin = folders.Root() + "/bin";
    const std::string record = folders.Root() + "/mail";
    writeTextFile(bin + "/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MAIL_RECORD\"\n");
    ::chmod((bin + "/xdg-email").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    setenv("MAIL_RECORD", record.c_str(), 1);
    Start();
    cp_log("a line of the log\n");
    game().OnAlarm("game_scripterror_noemail");
    EXPECT_FALSE(std::filesystem::exists(record));
    game().OnAlarm("game_scripterror_sendemail");
    setenv("PATH", path.c_str(), 1);
    unsetenv("MAIL_RECORD");

    const std::string mail = readTextFile(record);
    EXPECT_NE(mail.find("--subject\nSupport Request for Kelvador\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("A scripting error occurred in Kelvador."), std::string::npos) << mail;
    EXPECT_NE(mail.find("\nsupport@kelvador.example\n"), std::string::npos) << mail;
    const size_t attach = mail.find("--attach\n");
    ASSERT_NE(attach, std::string::npos) << mail;
    const std::string file = mail.substr(attach + 9, mail.find('\n', attach + 9) - attach - 9);
    EXPECT_EQ(std::filesystem::path(file).filename(), "log.txt");
    const std::string attached = readTextFile(file);
    EXPECT_EQ(attached.rfind("Log for Kelvador HD v2.7.3\n", 0), 0u) << attached;
    EXPECT_NE(attached.find("a line of the log"), std::string::npos);
}

} // namespace
