/*
 * Checks the life of particle emitters and of the instances started from them, without drawing.
 * Emitters are loaded from files into numbered slots and may be shared by a reference count; an
 * instance works on its own copy of an emitter and is found by the id that starting it returned.
 * Time moves through the update call alone, so the tests step it by hand and look at age, particle
 * count and position. The last test drives the same services through the game's emitter nodes,
 * from parsing the records to releasing them.
 */
#include "CommonFixture.h"

#include "common/art/commonParticles.h"
#include "core/containers/ParticleList.h"
#include "graphics/particles/SGEmitterList.h"
#include "particleConfigs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

class CommonParticles : public CommonFixture {
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        initCommonParticles();
        writeTextFile(folders.Data("fx.pex"), particleConfig({{"sourcePosition", "x=\"5\" y=\"6\""}}));
        // A life span of 20 seconds outlasts the loop test, so no particle dies of age while it
        // runs.
        writeTextFile(folders.Data("slow.pex"), particleConfig({{"particleLifeSpan", "value=\"20\""}}));
    }

    void TearDown() override
    {
        terminateCommonParticles();
        CommonFixture::TearDown();
    }

    int load(const char* name, bool cached) { return loadCommonParticleEmitter(folders.Data(name).c_str(), cached); }

    static uint32_t start(int index, double delay, double duration, bool loop = false, int group = 0)
    {
        return startCommonParticles(index, loop, false, group, false, nullptr, nullptr, nullptr, 10, 20, delay,
                                    duration, 1, 1, 1, 1, nullptr);
    }

    // Splits the time into equal updates, so particles are born and aged in small steps as in real
    // frames rather than in one jump.
    static void run(double seconds, int updates)
    {
        for (int i = 0; i < updates; ++i)
            updateCommonParticles(seconds / updates);
    }
};

TEST_F(CommonParticles, CachedLoadsShareOneCountedEmitter)
{
    // The flag asks for a shared emitter: a second cached load of the same file returns the same
    // index and raises the count to 2, so two frees are needed before the slot is emptied.
    const int shared = load("fx.pex", true);
    ASSERT_EQ(shared, 0);
    EXPECT_EQ(load("fx.pex", true), shared);
    EXPECT_EQ(getCommonParticleEmitters()[0]->referenceCount, 2);
    EXPECT_EQ(getCommonParticleEmitterName(*getCommonParticleEmitters()[0]), folders.Data() + "/fx.pex");

    freeCommonParticleEmitter(shared);
    ASSERT_NE(getCommonParticleEmitter(shared), nullptr);
    freeCommonParticleEmitter(shared);
    EXPECT_EQ(getCommonParticleEmitter(shared), nullptr);
    // Freeing an emptied slot, a negative index or one past the end changes nothing, so callers
    // may free without checking first.
    freeCommonParticleEmitter(shared); // an emptied slot
    freeCommonParticleEmitter(-1);
    freeCommonParticleEmitter(99);

    // Freed, the file loads afresh into a new slot; the others never move.
    EXPECT_EQ(load("fx.pex", true), 1);
    // Uncached loads do not share: the same file takes slots 2 and 3. The missing file returns -1
    // and takes no slot, which leaves four, the emptied slot 0 included.
    EXPECT_EQ(load("slow.pex", false), 2);
    EXPECT_EQ(load("slow.pex", false), 3);
    EXPECT_EQ(load("missing.pex", true), -1);
    EXPECT_EQ(getCommonParticleEmitters().size(), 4u);
}

TEST_F(CommonParticles, InstancesCopyTheirEmitterAndTakeIdsFromD000)
{
    const int fx = load("fx.pex", false);
    const int gone = load("slow.pex", false);
    freeCommonParticleEmitter(gone);

    const uint32_t first = start(fx, 0, 5);
    // 53248 is 0xD000, the first id handed out; ids then count up by one. A refused start returns
    // 0, so 0 can serve as "no instance".
    EXPECT_EQ(first, 53248u);
    EXPECT_EQ(start(fx, 0, 5), 53249u);
    EXPECT_EQ(start(-1, 0, 5), 0u);
    EXPECT_EQ(start(7, 0, 5), 0u);
    // The index is in range but its slot has been emptied, so this start is refused just like -1
    // and 7.
    EXPECT_EQ(start(gone, 0, 5), 0u);
    EXPECT_EQ(start(fx, 0, 0, true), 0u); // a loop needs a length
    EXPECT_EQ(getCommonParticleCount(), 2);

    const ParticleInstance* i = findCommonParticles(first);
    ASSERT_NE(i, nullptr);
    // The file's source position of 5, 6 becomes the instance's offset and the copied emitter's
    // own position is zeroed, so the offset is not counted twice. The texture is shared with the
    // loaded emitter, not duplicated.
    EXPECT_EQ(i->offsetX, 5);
    EXPECT_EQ(i->offsetY, 6);
    EXPECT_EQ(i->emitter.sourcePosition.x, 0);
    EXPECT_EQ(i->emitter.texture, getCommonParticleEmitter(fx)->texture);
    EXPECT_EQ(findCommonParticles(12345), nullptr);

    // Stopping removes the instances; initialising again also restarts the ids at 0xD000.
    stopAllCommonParticles();
    EXPECT_EQ(getCommonParticleCount(), 0);
    initCommonParticles();
    EXPECT_EQ(start(load("fx.pex", false), 0, 5), 53248u);
}

TEST_F(CommonParticles, ADelayedInstanceWaitsThenRunsItsDuration)
{
    const uint32_t id = start(load("fx.pex", false), 1, 2);
    const ParticleInstance* i = findCommonParticles(id);
    // The delay shows as a negative age, and nothing is emitted until it reaches zero.
    run(0.96, 12);
    EXPECT_LT(i->age, 0);
    EXPECT_EQ(i->emitter.particleCount, 0);
    // Two seconds have now passed, one of them the delay, so the instance has been emitting for
    // about a second.
    run(1.04, 13);
    EXPECT_GT(i->emitter.particleCount, 40);
    // The total of 2.92 seconds is just short of delay plus duration, 1 + 2; the next 0.16 takes
    // it to 3.08 and the instance is removed.
    run(0.92, 11);
    ASSERT_EQ(findCommonParticles(id), i);
    run(0.16, 2);
    EXPECT_EQ(findCommonParticles(id), nullptr);
}

TEST_F(CommonParticles, LoopingInstancesKeepTheirIdAndRestart)
{
    const int index = load("slow.pex", false);
    const uint32_t id = startCommonParticles(index, true, true, 0, false, nullptr, nullptr, nullptr, 0, 0, 0, 2, 1, 1,
                                             1, 1, nullptr);
    updateCommonParticles(1.9);
    ParticleInstance* i = findCommonParticles(id);
    ASSERT_NE(i, nullptr);
    EXPECT_GT(i->emitter.elapsedTime, 1.8f);
    // The age reaches 1.9 + 0.6 = 2.5 and wraps by the duration of 2 to 0.5, so the overshoot is
    // kept. The emitter's own clock goes back to zero and does not receive that half second.
    updateCommonParticles(0.6);
    ASSERT_EQ(findCommonParticles(id), i);
    EXPECT_NEAR(i->age, 0.5, 1e-9);
    EXPECT_EQ(i->emitter.elapsedTime, 0); // the emission started again
    EXPECT_TRUE(i->emitter.active);
}

TEST_F(CommonParticles, PausedGroupsStandStillAndSourcesMoveTheEmitter)
{
    const int index = load("fx.pex", false);
    double followX = 70, followY = 80;
    const uint32_t paused = start(index, 0, 10, false, 3);
    // The two pointers replace the fixed position: the update reads the values behind them, so the
    // start position of 0, 0 has no effect here.
    const uint32_t moving = startCommonParticles(index, false, false, 4, false, &followX, &followY, nullptr, 0, 0, 0,
                                                 10, 1, 1, 1, 1, nullptr);
    pauseCommonParticles(3, true);
    run(0.5, 5);
    EXPECT_EQ(findCommonParticles(paused)->age, 0);
    const ParticleInstance* m = findCommonParticles(moving);
    EXPECT_NEAR(m->age, 0.5, 1e-9);
    EXPECT_EQ(m->x, 70);
    EXPECT_EQ(m->emitter.sourcePosition.y, 80); // the source follows; the particles stay put
    pauseCommonParticles(3, false);
    run(0.5, 5);
    // Time spent paused is not made up: after the release the age is 0.5, not 1.
    EXPECT_NEAR(findCommonParticles(paused)->age, 0.5, 1e-9);
}

TEST_F(CommonParticles, GameEmitterNodesDriveAndReleaseEffects)
{
    // Effect files are named relative to the resource folder, where the game runs.
    std::filesystem::current_path(folders.Data());
    SGEmitterList list;
    const std::string records = "<E><EMITTER name=\"fx\"><NODE pivitParent=\"-1\" pivitDistance=\"10\""
                                " pivitDistanceMax=\"10\" sprayAngle=\"90\" pexFilename=\"fx.pex"
                                "\" pexChannel=\"6\" pexLoopDuration=\"1.5\" pexEndDuration=\"0.25\" pexR=\"255\""
                                " pexG=\"51\" pexB=\"0\" pexA=\"102\" pexInheritSprayAngleFlag=\"TRUE\"/></EMITTER>";
    SGEmitter::ParseRecords(list, records.c_str(), nullptr);
    SGEmitter::ParseRecords(list, records.c_str(), nullptr);
    const int index = list.definitions.front().nodes.front().effectTemplate;
    ASSERT_EQ(index, 0);
    EXPECT_EQ(getCommonParticleEmitters()[0]->referenceCount, 2); // shared by both definitions

    // The emitter list needs a particle list to add to, though this node's effect lives among the
    // common particle instances and is reached through effectId.
    ParticleList particles;
    particles.Init(10, 10, 0, nullptr, false, 0, 384);
    SGEmitterInstance* e = list.Add("fx", &particles, nullptr, 100, 50, 0);
    const uint32_t id = e->nodes.front().effectId;
    ParticleInstance* effect = findCommonParticles(id);
    ASSERT_NE(effect, nullptr);
    // The node's attributes set up the instance: the channel becomes the group, and the colour
    // bytes are divided by 255, so 51 gives 0.2 and 102 gives 0.4.
    EXPECT_EQ(effect->group, 6);
    EXPECT_TRUE(effect->loop);
    EXPECT_EQ(effect->duration, 1.5);
    EXPECT_DOUBLE_EQ(effect->tint[1], 0.2);
    EXPECT_DOUBLE_EQ(effect->tint[3], 0.4);

    // The effect follows the node and takes its spray direction, in degrees of its own kind.
    list.Update(0.004);
    updateCommonParticles(0.004);
    EXPECT_EQ(effect->x, 110);
    EXPECT_EQ(effect->y, 50);
    EXPECT_NEAR(effect->emitter.angle, -90, 1e-3);

    // Removed, the emitter lets its effect run out where it is.
    list.Remove(e);
    ASSERT_EQ(findCommonParticles(id), effect);
    EXPECT_FALSE(effect->loop);
    EXPECT_EQ(effect->xSource, nullptr);
    EXPECT_EQ(effect->duration, 0.25);
    run(0.3, 3);
    EXPECT_EQ(findCommonParticles(id), nullptr);

    // Clearing drops both definitions and with them both references, which empties the emitter's
    // slot.
    list.Clear();
    EXPECT_EQ(getCommonParticleEmitter(index), nullptr);

    // An effect outside the resource folder is never loaded.
    SGEmitter::ParseRecords(list, ("<E><EMITTER name=\"out\"><NODE pexFilename=\"" + folders.Data("fx.pex") +
                                   "\"/><NODE pexFilename=\"../data/fx.pex\"/></EMITTER>").c_str(),
                            nullptr);
    for (const SGEmitterNodeDef& node : list.definitions.front().nodes)
        EXPECT_EQ(node.effectTemplate, -1);
}

} // namespace
