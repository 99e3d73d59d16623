/*
 * Drives the match's particle lists, emitters and plasma layers, which are reached through global
 * getters and so outlive each test. Emitter definitions are written as scrambled files into a
 * temporary folder, loaded into the shared emitter list and started by name. A running emitter
 * then feeds the particle list it was given, while stepGameEffects advances everything by a time
 * step. The tests compare settings, load order, transforms and raw particle bytes, and the fixture
 * empties the shared state after each of them.
 */
#include "game/effects/gameEffects.h"

#include "game/effects/GameParticleList.h"
#include "game/effects/PlasmaLayer.h"
#include "game/match/gameApi.h"
#include "game/view/gameCamera.h"
#include "core/math/Matrix4.h"
#include "graphics/particles/SGEmitterList.h"
#include "scene/ViewScroller.h"
#include "core/formats/descramble.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class GameEffects : public ::testing::Test {
protected:
    TempFolders folders;

    void SetUp() override
    {
        // loadEmitterFiles is given no folder, so the working directory is what leads it to the
        // files written by writeEmitters.
        std::filesystem::current_path(folders.Data());
        initGameParticleLists(false);
    }

    void TearDown() override
    {
        getGameEmitterList().Clear();
        clearGameParticles();
        // The layers outlive the test, and a callback here may hold the test's locals.
        for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
            getGamePlasmaLayer(k).stepCallbacks.clear();
    }

    // A scrambled emitter file in the resource folder.
    void writeEmitters(const std::string& name, const std::string& records)
    {
        // The root tag is left open, and the load tests pass with files of this form. Scrambling
        // works in place and keeps the length, so the same string is written out afterwards.
        std::string bytes = "<EMITTERS>" + records;
        scrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        writeTextFile(folders.Data(name), bytes);
    }

    // Follows the list by index from m_first until -1 and joins the raw bytes of its particles.
    // Comparing two results therefore covers every field as well as the number and order of the
    // particles.
    static std::vector<uint8_t> particleBytes(const GameParticleList& list)
    {
        std::vector<uint8_t> bytes;
        for (int32_t i = list.m_first; i != -1; i = list.particles[i].next) {
            const auto* p = reinterpret_cast<const uint8_t*>(&list.particles[i]);
            bytes.insert(bytes.end(), p, p + sizeof(Particle));
        }
        return bytes;
    }
};

TEST_F(GameEffects, TheFourListsHaveTheirMasksGravitiesAndFadeRates)
{
    struct Case {
        int type;
        bool masked;
        double gravity, fadeRate;
    };
    // The last column is a divisor: 384 means the list must hold a fade speed of 1/384, about
    // 0.0026.
    const Case cases[] = {{PARTICLES_NOGRAV_MASK, true, 0, 384},
                          {PARTICLES_NOGRAV, false, 0, 384},
                          {PARTICLES_GRAV_MASK, true, 100, 350},
                          {PARTICLES_GRAV, false, 100, 350}};
    for (const Case& c : cases) {
        const GameParticleList& list = getGameParticleList(c.type);
        EXPECT_EQ(list.mask, c.masked ? &getGameParticleMask() : nullptr) << c.type;
        EXPECT_EQ(list.m_gravity, c.gravity) << c.type;
        EXPECT_DOUBLE_EQ(list.m_fadeSpeed, 1 / c.fadeRate) << c.type;
        EXPECT_EQ(list.m_size, 1000);
        EXPECT_EQ(list.m_grow, 1000);
        EXPECT_FALSE(list.m_maskDeleteFlag);
    }
    // Numbers out of range fall back instead of failing: list 9 gives the unmasked list without
    // gravity, layer -1 gives layer 0.
    EXPECT_EQ(&getGameParticleList(9), &getGameParticleList(PARTICLES_NOGRAV));
    EXPECT_EQ(&getGamePlasmaLayer(-1), &getGamePlasmaLayer(0));
}

TEST_F(GameEffects, EmitterFilesLoadFromTheDefaultFileAndTheWeaponFolder)
{
    writeEmitters("default.emi", "<EMITTER name=\"default\"><NODE /></EMITTER>");
    writeEmitters("weapdata/a.emi", "<EMITTER name=\"a\"><NODE /></EMITTER>");
    writeEmitters("weapdata/b.emit", "<EMITTER name=\"b\"><NODE /></EMITTER><EMITTER name=\"default\"/>");
    // The file name decides what loads: .emi and .emit are taken, while a second dot, another
    // extension or a bare "emi" without a dot is passed over. The default file comes before the
    // folder.
    writeEmitters("weapdata/c.old.emi", "<EMITTER name=\"c\"><NODE /></EMITTER>");
    writeEmitters("weapdata/d.txt", "<EMITTER name=\"d\"><NODE /></EMITTER>");
    writeEmitters("weapdata/emi", "<EMITTER name=\"e\"><NODE /></EMITTER>");
    SGEmitter::ParseRecords(getGameEmitterList(), "<E><EMITTER name=\"stale\"/>", nullptr);
    loadEmitterFiles(false); // empties the list first

    std::vector<std::string> names;
    for (const SGEmitter& definition : getGameEmitterList().definitions)
        names.push_back(definition.name);
    EXPECT_EQ(names, (std::vector<std::string>{"default", "a", "b", "default"}));
    // The first definition of a name is the one used.
    SGEmitterInstance* e = getGameEmitterList().Add("default", nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(e, nullptr);
    // Two definitions are called "default": the one from default.emi has a node, the one from
    // b.emit has none. One node proves that the first was used.
    EXPECT_EQ(e->nodes.size(), 1u);
}

// The effects of a weapon object's emitter follow terrain points, so they are drawn through
// the camera as it stands when they are drawn, not through the design transform.
TEST_F(GameEffects, WeaponObjectEmittersDrawThroughTheGameCamera)
{
    writeEmitters("default.emi", "<EMITTER name=\"spray\"><NODE /></EMITTER>");
    loadEmitterFiles(false);
    ViewScroller& camera = getGameCamera();
    camera.Init(800, 425, 0, 0, 799, 424, nullptr);
    setTerrainView(&camera);
    SGEmitterInstance* e = startGameEmitter("spray", PARTICLES_GRAV, 30, 20, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->particleList, &getGameParticleList(PARTICLES_GRAV));
    // Compares addresses: the emitter refers to the camera's shared transform and holds no copy,
    // which is why later camera changes can reach it.
    ASSERT_EQ(e->transform, gameCameraTransform());

    // The zoom is set after the emitter was started, so a transform fixed at the start would fail
    // the checks below.
    camera.SetZoom(2);
    updateGameCamera(0);
    Matrix4::Point p{100, 50};
    e->transform->TransformPoint(p);
    EXPECT_NEAR(p.x, camera.ContentToScreenXF(100), 1) << "the camera's zoom reaches a running emitter";
    EXPECT_NEAR(p.y, camera.ContentToScreenYF(50) + terrainViewDrop(), 1) << "and the terrain's drop";
    setTerrainView(nullptr);

    struct Case {
        const char* name;
        int type;
    };
    // Unlike getGameParticleList, which falls back on a bad type, starting an emitter refuses one:
    // -1 and the number after PARTICLES_GRAV give null, as do an empty and an unknown name.
    for (const Case& c : {Case{"", PARTICLES_GRAV}, Case{"nosuch", PARTICLES_GRAV}, Case{"spray", -1},
                          Case{"spray", PARTICLES_GRAV + 1}})
        EXPECT_EQ(startGameEmitter(c.name, c.type, 0, 0, 0), nullptr) << "'" << c.name << "' " << c.type;
}

TEST_F(GameEffects, AStepMovesTheListsThenTheEmittersThenThePlasma)
{
    writeEmitters("default.emi", "<EMITTER name=\"spray\"><NODE pivitParent=\"-1\" particlesPerSecond=\"500\""
                                 " particleLowSpeed_PPS=\"20\" particleHighSpeed_PPS=\"80\" spraySpread=\"360\""
                                 " r=\"255\" a=\"255\"/></EMITTER>");
    loadEmitterFiles(false);
    setupGamePlasmaLayers(64, 48);
    int plasmaSteps = 0;
    getGamePlasmaLayer(4).AddStepCallback([&] { ++plasmaSteps; });

    // One run from a clean state: 250 steps of 0.004 s make 1 s, longer than the emitter's 0.9 s,
    // so it has ended when the bytes are taken while some particles are still alive.
    auto play = [&](unsigned seed) {
        clearGameParticles();
        std::srand(seed);
        getGameEmitterList().Add("spray", &getGameParticleList(PARTICLES_GRAV), nullptr, 30, 20, 0.9);
        for (int i = 0; i < 250; ++i)
            stepGameEffects(0.004);
        return particleBytes(getGameParticleList(PARTICLES_GRAV));
    };
    const std::vector<uint8_t> first = play(5);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(getGameEmitterList().live.empty()); // its lifetime is over
    // The effects draw on std::rand, so the same seed must repeat the run to the byte and another
    // seed must change it. State left over from the first run would break the equality.
    EXPECT_EQ(first, play(5));
    EXPECT_NE(first, play(6));
    // Three runs of 1 s at 100 plasma steps a second give 300. One step of slack allows for
    // rounding when 0.004 s steps are added up to periods of 0.01 s.
    EXPECT_NEAR(plasmaSteps, 3 * 100, 1); // 100 a second

    clearGameParticles();
    EXPECT_EQ(getGameParticleList(PARTICLES_GRAV).m_first, -1);
    EXPECT_FALSE(areGamePlasmaLayersActive());
}

TEST_F(GameEffects, TheGameLayersRiseOrSpreadOnTilesOfTwelve)
{
    setupGamePlasmaLayers(800, 425);
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k) {
        const PlasmaLayer& layer = getGamePlasmaLayer(k);
        EXPECT_EQ(layer.kernel, k == 0 ? 2 : 1) << k;
        EXPECT_EQ(layer.iterations, 1);
        EXPECT_EQ(layer.mode, 1);
        // Tiles are counted upwards so that they cover the edges: 800 / 12 = 66.7 gives 67, and
        // 425 / 12 = 35.4 gives 36.
        EXPECT_EQ(layer.tilesAcross, 67);
        EXPECT_EQ(layer.tilesDown, 36);
        EXPECT_DOUBLE_EQ(layer.stepPeriod, 0.01);
    }
}

} // namespace
