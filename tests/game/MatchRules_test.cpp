// The match's own rules on small fixtures: tank physics and hit test, dirt fall, damage and
// scoring, the match settings file and the wind.
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"
#include "game/match/gameRandom.h"
#include "game/terrain/gameTerrain.h"
#include "game/settings/localSettings.h"
#include "game/match/wind.h"
#include "support/TempFolders.h"
#include "weapons/packs/weaponlist.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// An 800 x 425 terrain: air above row floor, dirt of value 1 from it down.
Terrain& flatTerrain(int32_t floor)
{
    Terrain& terrain = getTerrain();
    EXPECT_TRUE(terrain.Generate(800, 425, TERRAIN_FLATS,
                                 PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)));
    Image& mask = terrain.Mask();
    for (int32_t y = 0; y < terrain.Height(); ++y)
        std::memset(static_cast<uint8_t*>(mask.pixels) + size_t(y) * size_t(mask.pitch), y >= floor ? 1 : 0,
                    size_t(terrain.Width()));
    for (TerrainColumn& column : terrain.Columns())
        column = TerrainColumn{};
    return terrain;
}

uint8_t& cell(Terrain& terrain, int32_t x, int32_t y)
{
    return static_cast<uint8_t*>(terrain.Mask().pixels)[size_t(y) * size_t(terrain.Mask().pitch) + size_t(x)];
}

class MatchRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initTrigTables();
        resetLocalSettings();
        ClearTanks();
        resetPlayers();
    }
    void TearDown() override { ClearTanks(); }

    static void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            DoTanks(0.004);
    }
};

TEST_F(MatchRulesTest, ATankStandsMovesAndIsHitOnlyWhereItIs)
{
    flatTerrain(300);
    createTanks(0, 2, 400);
    Tank& tank = *getTank(0);
    EXPECT_EQ(tank.m_y, 300);
    Steps(50);
    EXPECT_EQ(tank.m_y, 300) << "it stands on the floor";
    EXPECT_FALSE(tanksActive());

    EXPECT_EQ(tank.HitTest(400, 295), 2);
    EXPECT_EQ(tank.HitTest(tank.m_shieldX + 20.5, tank.m_shieldY), 0);
    EXPECT_EQ(tank.HitTest(tank.m_shieldX, tank.m_shieldY - 21), 0);

    // A timed shift of 2 s at 30 a second moves it 59 pixels on flat ground.
    tank.ShiftTime(1, 30, 2.0);
    Steps(600);
    EXPECT_EQ(tank.m_x, 459);
    EXPECT_FALSE(tank.m_movingFlag);

    // The turret's tip lies 15 pixels along the turret from its base, in whole pixels.
    tank.m_angle = 270;
    EXPECT_NEAR(tank.GetTurretBaseY(), 293, 1e-6);
    EXPECT_EQ(tank.GetTurretX(), 458);
    EXPECT_EQ(tank.GetTurretY(), 277);
}

TEST_F(MatchRulesTest, AThrownTankBouncesOffTheSidesAndLandsOnTheBottom)
{
    Terrain& terrain = flatTerrain(425); // no ground at all
    createTanks(0, 2, 700);
    Tank& tank = *getTank(0);
    tank.m_y = 100;
    tank.ThrowTank(0, 20); // hard to the right
    for (int i = 0; i < 2000 && tank.m_mode == 2; ++i) {
        DoTanks(0.004);
        EXPECT_GE(tank.m_x, 15);
        EXPECT_LE(tank.m_x, terrain.Width() - 15);
    }
    EXPECT_EQ(tank.m_mode, 1);
    EXPECT_EQ(tank.m_y, terrain.Height() - 1) << "past the bottom row it lands on it";
    EXPECT_LT(tank.m_vx, 1e-9) << "it came back off the right side";
}

TEST_F(MatchRulesTest, GatheredDamageIsAppliedOnItsPeriodAndTheListTurns)
{
    flatTerrain(300);
    createTanks(0, 2, 200);
    createTanks(1, 3, 600);
    resetShotDamage(1000);
    getTank(1)->AddCumulativeDamage(0.3);
    Steps(124);
    EXPECT_EQ(playerRecord(0).score, 0);
    Steps(1);
    EXPECT_EQ(playerRecord(0).score, 1) << "0.3 points count as 1 after 0.5 s";

    setCurrentTank(5);
    EXPECT_EQ(currentTank(), 1);
    nextTank();
    EXPECT_EQ(currentTank(), 0);
    EXPECT_EQ(getTank(2), nullptr);
}

// Hits that land together on one tank start a line apart, each below the last, so that their
// texts never print over one another however they sway; a hit far off starts over its own tank.
// A script that deals damage without end adds to the newest number once the air is full.
TEST_F(MatchRulesTest, DamageNumbersLandingTogetherStartALineApart)
{
    flatTerrain(300);
    createTanks(0, 2, 200);
    createTanks(1, 3, 600);
    setCurrentTank(0);
    setTerrainView(nullptr); // no camera: a line is 10 terrain pixels
    clearDamageNumbers();
    resetShotDamage(100000);
    const double top = getTank(1)->m_y - 15;
    for (int32_t amount : {120, 45, 3})
        tankDamage(1, amount);
    tankDamage(0, 5);
    double x = 0, y = 0, previous = top - 100;
    int32_t value = 0;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(damageNumberAt(i, x, y, value));
        EXPECT_EQ(x, getTank(1)->m_x);
        EXPECT_GE(y - previous, 10) << "a line below the one before";
        previous = y;
    }
    ASSERT_TRUE(damageNumberAt(0, x, y, value));
    EXPECT_EQ(y, top) << "the first where the rules put it";
    ASSERT_TRUE(damageNumberAt(3, x, y, value));
    EXPECT_EQ(x, getTank(0)->m_x);
    EXPECT_EQ(y, getTank(0)->m_y - 15) << "the other tank's number is in nobody's way";
    EXPECT_EQ(value, -5);

    // Once the first numbers have risen a line, the next hit starts where the rules put it.
    for (int i = 0; i < 250; ++i)
        updateDamageNumbers();
    tankDamage(1, 7);
    ASSERT_TRUE(damageNumberAt(4, x, y, value));
    EXPECT_EQ(y, top);

    int32_t total = 0;
    for (int i = 0; i < 100; ++i)
        tankDamage(1, 1);
    EXPECT_EQ(totalDamageNumbers(), 64);
    for (int32_t i = 0; damageNumberAt(i, x, y, value); ++i)
        total += value;
    EXPECT_EQ(total, 120 + 45 + 3 - 5 + 7 + 100) << "no point goes undrawn";

    // The steps let the numbers go once they have risen out of sight, drawn or not.
    for (int i = 0; i < 20000 && totalDamageNumbers() > 0; ++i)
        updateDamageNumbers();
    EXPECT_EQ(totalDamageNumbers(), 0);
}

// A hit while the numbers before it have risen part of a line: each rise leaves them at another
// fraction, and the new number must still find its place below them (a rounding at one of those
// fractions once kept the search going for ever).
TEST_F(MatchRulesTest, DamageNumbersFindTheirPlaceAtEveryRise)
{
    // Where a number is a line below one just under a power of two, the sum rounds.
    for (int32_t ground : {260, 270, 280})
    for (int rises = 0; rises < 60; ++rises) {
        flatTerrain(ground);
        createTanks(0, 2, 200);
        createTanks(1, 3, 600);
        setCurrentTank(0);
        setTerrainView(nullptr);
        clearDamageNumbers();
        resetShotDamage(100000);
        tankDamage(1, 10);
        tankDamage(1, 20);
        for (int i = 0; i < rises; ++i)
            updateDamageNumbers();
        tankDamage(1, 30);
        double x = 0, y = 0, newest = 0;
        int32_t value = 0;
        ASSERT_TRUE(damageNumberAt(2, x, y, value)) << ground << " " << rises;
        newest = y;
        for (int32_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(damageNumberAt(i, x, y, value));
            EXPECT_TRUE(newest - y >= 10 - 1e-9 || y - newest >= 10 - 1e-9) << ground << " " << rises;
        }
    }
}

TEST_F(MatchRulesTest, DamageIsCappedPerShotAndCreditedToTheShooter)
{
    flatTerrain(300);
    createTanks(0, 2, 200);
    createTanks(1, 3, 600);
    setCurrentTank(0);
    clearDamageNumbers();
    resetShotDamage(100);
    struct Hit {
        int32_t tank, amount;
        int32_t score0, score1;
        int32_t numbers;
    };
    const Hit hits[] = {
        {1, 70, 70, 0, 1}, {1, 70, 100, 0, 2}, {1, 70, 100, 0, 2}, // the cap: 70, 30, nothing
        {0, 0, 100, 0, 2},                                        // nothing for 0
        {0, 30, 70, 0, 3},                                        // a hit on oneself costs
    };
    for (const Hit& h : hits) {
        tankDamage(h.tank, h.amount);
        EXPECT_EQ(playerRecord(0).score, h.score0);
        EXPECT_EQ(playerRecord(1).score, h.score1);
        EXPECT_EQ(totalDamageNumbers(), h.numbers);
    }
    // A score never falls below 0; inverted damage takes from the opponent.
    resetShotDamage(100);
    playerRecord(0).score = 10;
    tankDamage(0, 30);
    EXPECT_EQ(playerRecord(0).score, 0);
    playerRecord(1).score = 50;
    invertDamage(true);
    tankDamage(1, 20);
    EXPECT_EQ(playerRecord(1).score, 30);
    invertDamage(false);
}

TEST_F(MatchRulesTest, HangingDirtFallsOneRowEachThirtiethOfASecond)
{
    Terrain& terrain = flatTerrain(300);
    ResetDirtFall();
    // A block of 5 rows hanging 10 rows above the floor in columns 100..109.
    for (int32_t x = 100; x < 110; ++x)
        for (int32_t y = 285; y < 290; ++y)
            cell(terrain, x, y) = 7;
    markDirtZone(100, 280, 109, 299, true);
    EXPECT_FALSE(isDirtFalling());
    EXPECT_TRUE(areDirtZonesHeld());
    dropAllDirt();
    EXPECT_FALSE(areDirtZonesHeld());
    EXPECT_TRUE(isDirtFalling());
    int subSteps = 0;
    for (int step = 0; step < 1000 && isDirtFalling(); ++step)
        DoDirtFall(0.004);
    subSteps = 0;
    for (int32_t y = 290; y < 300; ++y)
        subSteps += cell(terrain, 105, y) == 7 ? 1 : 0;
    EXPECT_EQ(subSteps, 5) << "the block rests on the floor";
    EXPECT_EQ(cell(terrain, 105, 289), 0);
    EXPECT_EQ(cell(terrain, 105, 294), 0);
    EXPECT_EQ(cell(terrain, 105, 295), 7);

    // A zone without an air gap does not fall.
    markDirtZone(300, 290, 310, 320, false);
    EXPECT_FALSE(isDirtFalling());
}

TEST_F(MatchRulesTest, TheMatchSettingsFileRoundTripsAndLimitsItsValues)
{
    TempFolders folders;
    const std::string path = folders.Save("settings.cfg");
    setMatchSetting(SETTING_TERRAIN_TYPE, 2);
    setMatchSetting(SETTING_WIND_SPEED, 3);
    setMatchSetting(SETTING_WIND_CHANGE, 9);
    EXPECT_EQ(matchSetting(SETTING_WIND_CHANGE), 3);
    ASSERT_TRUE(saveLocalSettings(path.c_str()));
    resetLocalSettings();
    loadLocalSettings(path.c_str());
    EXPECT_EQ(matchSetting(SETTING_TERRAIN_TYPE), 2);
    EXPECT_EQ(matchSetting(SETTING_WIND_SPEED), 3);
    EXPECT_EQ(matchSetting(SETTING_WIND_CHANGE), 3);

    struct Case {
        const char* text;
        int32_t terrain, windSpeed, turret;
    };
    const Case cases[] = {
        {"<SETTINGS windSpeed=\"9\" terrainType=\"-2\" turretOrientation=\"1\"/>", 0, 3, 0},
        {"<SETTINGS/>", 0, 0, 0},
        {"<SETTINGS terrainType=\"3\"/>", 3, 0, 0},
        // A broken file: the defaults, with a log line.
        {"\x1f\x8b garbage <<", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setMatchSetting(SETTING_WIND_SPEED, 2);
        writeTextFile(path, c.text);
        loadLocalSettings(path.c_str());
        EXPECT_EQ(matchSetting(SETTING_TERRAIN_TYPE), c.terrain);
        EXPECT_EQ(matchSetting(SETTING_WIND_SPEED), c.windSpeed);
        EXPECT_EQ(matchSetting(SETTING_TURRET_ORIENTATION), c.turret);
    }
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("settings.cfg holds no settings"), std::string::npos);
    // Weapon names are escaped in the file: a quote in a name cannot start another attribute.
    for (const char* name : {"Plain", "A \"quoted\" removed=\"0\" <shot> & more", "Last"})
        loadWeaponConfig("{\n}\n", name, totalWeapons());
    getWeaponByName("A \"quoted\" removed=\"0\" <shot> & more")->removedFlag = true;
    getWeaponByName("Plain")->removedFlag = true;
    ASSERT_TRUE(saveLocalSettings(path.c_str()));
    EXPECT_NE(readTextFile(path).find("name=\"A &quot;quoted&quot; removed=&quot;0&quot; &lt;shot&gt; &amp; more\""),
              std::string::npos)
        << readTextFile(path);
    resetLocalSettings();
    EXPECT_EQ(totalActiveWeapons(), 3);
    loadLocalSettings(path.c_str());
    EXPECT_TRUE(getWeaponByName("A \"quoted\" removed=\"0\" <shot> & more")->removedFlag);
    EXPECT_TRUE(getWeaponByName("Plain")->removedFlag);
    EXPECT_FALSE(getWeaponByName("Last")->removedFlag);
    // With every weapon removed the first stays in play.
    writeTextFile(path, "<SETTINGS/>\n<WEAPON_LIST>\n  <WEAPON name=\"Plain\" removed=\"1\"/>\n"
                        "  <WEAPON name=\"Last\" removed=\"1\"/>\n  <WEAPON name=\"Unknown\" removed=\"0\"/>\n"
                        "  <WEAPON name=\"A &quot;quoted&quot; removed=&quot;0&quot; &lt;shot&gt; &amp; more\" removed=\"1\"/>\n</WEAPON_LIST>\n");
    loadLocalSettings(path.c_str());
    EXPECT_EQ(totalActiveWeapons(), 1);
    EXPECT_FALSE(getWeapon(0)->removedFlag);
    freeWeaponList();

    // A missing file changes nothing.
    setMatchSetting(SETTING_WIND_SPEED, 1);
    loadLocalSettings(folders.Save("missing.cfg").c_str());
    EXPECT_EQ(matchSetting(SETTING_WIND_SPEED), 1);
}

TEST_F(MatchRulesTest, TheWindStaysWithinItsBounds)
{
    NetRandom& random = getGameRandom();
    const double maxima[] = {0, 30, 60, 100};
    for (int speed = 0; speed <= 3; ++speed)
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            setMatchSetting(SETTING_WIND_SPEED, speed);
            setMatchSetting(SETTING_WIND_VARIABILITY, 3);
            setMatchSetting(SETTING_WIND_CHANGE, 3);
            random.SetSeed(seed);
            initWind();
            EXPECT_LE(std::fabs(getWind()), maxima[speed]);
            for (int shot = 0; shot < 20; ++shot) {
                changeWind();
                ASSERT_LE(std::fabs(getWind()), maxima[speed]) << "speed " << speed << " seed " << seed;
            }
            if (speed == 0) {
                EXPECT_EQ(getWind(), 0);
            }
        }
    // A change never takes it past the maximum, and None for variability never changes it.
    setMatchSetting(SETTING_WIND_SPEED, 2);
    setMatchSetting(SETTING_WIND_VARIABILITY, 0);
    setMatchSetting(SETTING_WIND_CHANGE, 1);
    random.SetSeed(7);
    initWind();
    const double before = getWind();
    for (int shot = 0; shot < 10; ++shot)
        changeWind();
    EXPECT_EQ(getWind(), before);
}

// Only the one peer of a local-network match of version 2.3 or 2.4.0 sets the mark; missing or
// unreadable version keys count as 2.3.1, as the oldest versions sent none.
TEST_F(MatchRulesTest, ThePeersVersionSetsTheWindCompatibilityMark)
{
    using Tree = boost::property_tree::ptree;
    auto peer = [](const char* major, const char* minor, const char* patch) {
        auto tree = std::make_shared<Tree>();
        if (major)
            tree->put("appVersionMajor", major);
        if (minor)
            tree->put("appVersionMinor", minor);
        if (patch)
            tree->put("appVersionPatch", patch);
        return std::shared_ptr<const Tree>(tree);
    };
    struct Case {
        const char *major, *minor, *patch;
        bool mark;
    } cases[] = {
        {"2", "3", "0", true},  {"2", "3", "9", true},        {"2", "4", "0", true},        {"2", "4", "1", false},
        {"2", "7", "3", false}, {"3", "3", "0", false},       {nullptr, nullptr, nullptr, true},
        {"2", "x", "0", true},  {"2", "4", "one", false},     {"2", "5", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windCompatibilityWith({peer(c.major, c.minor, c.patch)}), c.mark)
            << (c.major ? c.major : "-") << "." << (c.minor ? c.minor : "-") << "." << (c.patch ? c.patch : "-");
    EXPECT_FALSE(windCompatibilityWith({}));
    EXPECT_FALSE(windCompatibilityWith({peer("2", "3", "0"), peer("2", "3", "0")})) << "two peers: not one match";
    EXPECT_FALSE(windCompatibilityWith({nullptr}));
}

// With the mark, a wind change's draws stay on the device whose own player shoots next: the
// other gives them back at once, and the one whose player is next makes the draws its peer made
// after storing the round's seed (three when the change comes at random).
TEST_F(MatchRulesTest, TheCompatibilityMarkMovesTheWindDrawsToTheNextShooter)
{
    const int mode = getGameMode();
    setGameMode(GAME_MODE_LAN);
    NetRandom& random = getGameRandom();
    auto drawn = [&](uint32_t from, int draws) {
        random.SetSeed(from);
        for (int i = 0; i < draws; ++i)
            random.Next(1);
        return random.GetState();
    };
    struct Case {
        bool compatibility, changed, nextRemote;
        int windChange;
        bool givenBack;
        int owed;
    } cases[] = {
        {true, true, true, 1, true, 2},     {true, true, false, 1, false, 2}, {true, true, true, 3, true, 3},
        {true, false, true, 1, false, 0},   {false, true, true, 1, false, 0},
    };
    for (const Case& c : cases) {
        setMatchSetting(SETTING_WIND_CHANGE, c.windChange);
        WindState& state = windState();
        state.compatibility = c.compatibility;
        state.changed = c.changed;
        random.SetSeed(99);
        random.Next(100);
        const uint32_t after = random.GetState();
        giveBackWindDraws(99, c.nextRemote);
        EXPECT_EQ(random.GetState(), c.givenBack ? 99u : after);
        EXPECT_EQ(state.changed, c.changed && !c.givenBack);

        state.changed = c.changed;
        random.SetSeed(5);
        makeOwedWindDraws(true);
        EXPECT_EQ(random.GetState(), drawn(5, c.owed)) << c.windChange;
        random.SetSeed(5);
        state.changed = c.changed;
        makeOwedWindDraws(false);
        EXPECT_EQ(random.GetState(), 5u) << "the turn on the other device owes nothing";
    }
    windState() = WindState{};
    setGameMode(GAME_MODE_HOTSEAT);
    initWind();
    EXPECT_FALSE(windState().compatibility) << "outside a local-network match there is no peer to ask";
    setGameMode(mode);
}

} // namespace
