/*
 * Follows particle emitters from their definition text to the particles they spray. Parsing or
 * loading a file fills list.definitions, Add looks a definition up by name and creates a live
 * instance with its own nodes, and Update takes a step in seconds that moves the nodes and adds
 * particles to the shared ParticleList. Definitions therefore have to be parsed before Add, and
 * the particle pool has to be emptied between runs whose counts are compared. Most tests use steps
 * of 0.004 s, so 250 of them make one second.
 */
#include "graphics/particles/SGEmitterList.h"

#include "core/containers/ParticleList.h"
#include "core/math/trigTables.h"
#include "platform/cp_log.h"
#include "support/TempFolders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh fixture, so definitions, live emitters and particles never carry over
// from one test to the next. Within a test they do, until they are cleared.
class SGEmitterTest : public ::testing::Test {
protected:
    TempFolders folders;
    SGEmitterList list;
    ParticleList particles;

    void SetUp() override { clearParticles(); }
    void clearParticles() { particles.Init(1000, 1000, 0, nullptr, false, 0, 384); }

    // Definitions from plain text; the first tag is ignored.
    void parse(const std::string& records) { SGEmitter::ParseRecords(list, ("<EMITTERS>\n" + records).c_str(), nullptr); }

    // Places the emitter at (100, 200), the origin for the positions the tests expect. An unknown
    // name gives nullptr.
    SGEmitterInstance* add(const char* name, double lifetime = 0)
    {
        return list.Add(name, &particles, nullptr, 100, 200, lifetime);
    }

    // Walks the chain of used particles by index, from m_first until next is -1. The result is a
    // snapshot: particles sprayed later are not in it, so call it again after an update.
    std::vector<const Particle*> live() const
    {
        std::vector<const Particle*> out;
        for (int32_t i = particles.m_first; i != -1; i = particles.particles[i].next)
            out.push_back(&particles.particles[i]);
        return out;
    }

    std::string log() const { return readTextFile(folders.Save("log.txt")); }
};

// Returns the status of std::system, which is 0 when the tool succeeded. Its error output is
// dropped.
int runTool(const std::string& arguments)
{
    return std::system((std::string(SCRAMBLE_TOOL) + " " + arguments + " 2>/dev/null").c_str());
}

TEST_F(SGEmitterTest, ScrambledFilesParseIntoNamedNodeLists)
{
    // Five characters over the limit of 55, to make the parser cut the name and log it.
    const std::string longName(60, 'n');
    writeTextFile(folders.Temp("plain"),
                  "<!-- any first tag -->\n"
                  "<EMITTER name=\"trail\">\n"
                  "  <NODE pivitParent=\"-1\" pivitAngle=\"90\" pivitDistance=\"4\" particlesPerSecond=\"80\"\n"
                  "        particleLowSpeed_PPS=\"10\" particleHighSpeed_PPS=\"20\" r=\"1\" g=\"2\" b=\"3\" a=\"4\"\n"
                  "        sprayAngle=\"45\" spraySpread=\"30\" emitLength=\"0.5\" pauseLength=\"0.25\"\n"
                  "        matchSpeedFlag=\"no\" matchSpeedFlag=\"true\"/>\n"
                  "  <NODE />\n"
                  "<EMITTER name=\"" + longName + "\">\n" // no closing tag before the next emitter
                  "  <NODE pivitParent=\"1\"/>\n"
                  "</EMITTER>\n"
                  "<EMITTER>\n"
                  "</EMITTER>\n");
    ASSERT_EQ(runTool(folders.Temp("plain") + " " + folders.Data("fx.emi")), 0);
    ASSERT_TRUE(SGEmitter::LoadFile(list, folders.Data("fx.emi").c_str(), nullptr));

    ASSERT_EQ(list.definitions.size(), 3u);
    const SGEmitter& trail = list.definitions.front();
    EXPECT_STREQ(trail.name, "trail");
    ASSERT_EQ(trail.nodes.size(), 2u);
    const SGEmitterNodeDef& n = trail.nodes.front();
    EXPECT_EQ(n.parentIndex, -1);
    // Definitions keep angles in degrees as written; the nodes of a live emitter hold them in
    // radians.
    EXPECT_EQ(n.pivotAngle, 90);
    EXPECT_EQ(n.distance, 4);
    EXPECT_EQ(n.particlesPerSecond, 80);
    EXPECT_EQ(n.highSpeed, 20);
    EXPECT_EQ(n.a, 4);
    EXPECT_EQ(n.spraySpread, 30);
    EXPECT_EQ(n.pauseLength, 0.25);
    EXPECT_TRUE(n.matchSpeed); // any attribute of the name may say so
    EXPECT_EQ(n.effectTemplate, -1);
    EXPECT_EQ(n.effectLoopDuration, 1.0);
    const SGEmitterNodeDef& bare = trail.nodes.back();
    // A missing pivitParent means 0, the first node, and not -1, which stands for no parent.
    EXPECT_EQ(bare.parentIndex, 0);
    EXPECT_EQ(bare.particlesPerSecond, 0);
    EXPECT_EQ(bare.image, nullptr);

    const SGEmitter& cut = *std::next(list.definitions.begin());
    EXPECT_EQ(std::string(cut.name), std::string(SGEmitter::kMaxNameLength, 'n'));
    EXPECT_EQ(cut.nodes.size(), 1u);
    // An emitter without a name is logged but still kept, with an empty name, and so counts among
    // the three.
    EXPECT_STREQ(list.definitions.back().name, "");
    EXPECT_NE(log().find("is longer than 55 characters and is cut"), std::string::npos);
    EXPECT_NE(log().find("SGEmitter: an EMITTER has no name"), std::string::npos);

    // A file that cannot be loaded reports false and leaves the earlier definitions alone.
    EXPECT_FALSE(SGEmitter::LoadFile(list, folders.Data("missing.emi").c_str(), nullptr));
    EXPECT_EQ(list.definitions.size(), 3u);
}

TEST_F(SGEmitterTest, TheShippedEmittersLoad)
{
    ASSERT_TRUE(SGEmitter::LoadFile(list, BUILT_DATA "/default.emi", nullptr));
    ASSERT_GE(list.definitions.size(), 5u);
    for (const SGEmitter& definition : list.definitions) {
        EXPECT_FALSE(definition.nodes.empty()) << definition.name;
        EXPECT_NE(add(definition.name), nullptr) << definition.name;
    }
    // Every shipped emitter is live by now, so this one long step runs them all together.
    list.Update(0.5);
    EXPECT_GT(live().size(), 10u);
}

TEST_F(SGEmitterTest, OnlyEmitterTagsAfterTheFirstTagMakeDefinitions)
{
    // parse puts its own first tag in front, so the NODE is the second tag. Being no EMITTER, it
    // ends the reading, and the emitter after it is never defined.
    parse("<NODE />\n<EMITTER name=\"late\"/>");
    EXPECT_TRUE(list.definitions.empty());
    parse("<EMITTER name=\"a\"><NODE /></EMITTER><!-- a comment ends the file --><EMITTER name=\"b\"/>");
    ASSERT_EQ(list.definitions.size(), 1u);
}

TEST_F(SGEmitterTest, NodesOrbitTheEmitterAndTheirParents)
{
    // The first node circles the emitter at radius 10, a quarter turn per second. The second hangs
    // on node 0 at radius 5 and does not turn itself.
    parse("<EMITTER name=\"orbit\">"
          "<NODE pivitParent=\"-1\" pivitDistance=\"10\" pivitDistanceMax=\"10\" pivitRotationSpeed_DPS=\"90\"/>"
          "<NODE pivitParent=\"0\" pivitAngle=\"90\" pivitDistance=\"5\" pivitDistanceMax=\"5\"/>"
          "</EMITTER>");
    SGEmitterInstance* e = add("orbit");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->nodes.size(), 2u);
    const SGEmitterNode& first = e->nodes.front();
    const SGEmitterNode& second = e->nodes.back();
    EXPECT_EQ(first.parent, nullptr);
    EXPECT_EQ(second.parent, &first);

    for (int i = 0; i < 250; ++i)
        list.Update(0.004); // one second: a quarter turn with pi taken as 3.14159
    // This is 1.570795, slightly short of a true quarter turn. At radius 10 the difference moves x
    // by about 0.000013, more than the tolerance of 0.000001, so the shortened pi matters here.
    const double a = M_PI / 2 * 3.14159 / M_PI;
    EXPECT_NEAR(first.worldX, 100 + 10 * std::cos(a), 1e-6);
    EXPECT_NEAR(first.worldY, 200 + 10 * std::sin(a), 1e-6);
    // The second node sits 5 pixels below its parent, whose position of this step it takes.
    EXPECT_NEAR(second.worldX, first.worldX, 1e-9);
    // The parent has turned a quarter by now, yet the child is still straight below it: a child
    // follows its parent's position, not its rotation.
    EXPECT_NEAR(second.worldY, first.worldY + 5, 1e-9);

    // Moving the emitter moves every node with it.
    e->x = 0;
    // A step of zero seconds recalculates positions without turning the nodes any further.
    list.Update(0);
    EXPECT_NEAR(first.worldX, 10 * std::cos(a), 1e-6);
}

TEST_F(SGEmitterTest, AFirstNodeThatWouldBeItsOwnParentHasNone)
{
    // Without pivitParent the index is 0, which for the first node is the node itself.
    parse("<EMITTER name=\"self\"><NODE pivitDistance=\"10\" pivitDistanceMax=\"10\"/></EMITTER>");
    SGEmitterInstance* e = add("self");
    const SGEmitterNode& node = e->nodes.front();
    EXPECT_EQ(node.parent, nullptr);
    for (int i = 0; i < 10; ++i)
        list.Update(0.004);
    EXPECT_NEAR(node.worldX, 110, 1e-9); // stays on its orbit instead of drifting away
}

TEST_F(SGEmitterTest, TheDistanceBouncesBetweenItsLimits)
{
    parse("<EMITTER name=\"bounce\"><NODE pivitParent=\"-1\" pivitDistance=\"18\" pivitDistanceMin=\"10\""
          " pivitDistanceMax=\"20\" pivitDistanceSpeed_PPS=\"50\"/></EMITTER>");
    SGEmitterInstance* e = add("bounce");
    const SGEmitterNode& node = e->nodes.front();
    // 18 + 50 x 0.03 = 19.5 is still under the limit of 20, so the speed keeps its sign.
    list.Update(0.03);
    EXPECT_NEAR(node.distance, 19.5, 1e-9);
    EXPECT_EQ(node.distanceSpeed, 50);
    // The next 1.5 pixels would reach 21. The pixel beyond the limit is folded back to 19 and the
    // speed turns negative.
    list.Update(0.03);
    EXPECT_NEAR(node.distance, 19, 1e-9); // 2 x 20 - 21
    EXPECT_EQ(node.distanceSpeed, -50);
}

TEST_F(SGEmitterTest, SprayedParticlesKeepInsideTheirSpeedsAndSpread)
{
    struct Case {
        double low, high;
    };
    // The second case has equal limits, a range of zero width that must give exactly that speed.
    for (const Case c : {Case{100, 150}, Case{120, 120}}) {
        // Both cases use the name "s", and Add takes the first definition of a name, so each case
        // needs its own list.
        SGEmitterList speeds;
        // The leading E tag only fills the place of the ignored first tag; without it the EMITTER
        // would be skipped.
        SGEmitter::ParseRecords(speeds,
                                ("<E><EMITTER name=\"s\"><NODE pivitParent=\"-1\" particlesPerSecond=\"1000\""
                                 " particleLowSpeed_PPS=\"" + std::to_string(c.low) + "\" particleHighSpeed_PPS=\"" +
                                 std::to_string(c.high) + "\" sprayAngle=\"90\" spraySpread=\"60\" r=\"7\"/></EMITTER>")
                                    .c_str(),
                                nullptr);
        clearParticles();
        speeds.Add("s", &particles, nullptr, 0, 0, 0);
        for (int i = 0; i < 250; ++i)
            speeds.Update(0.004);
        const std::vector<const Particle*> sprayed = live();
        // One second at 1000 per second should give about 1000 particles. The lower bound makes
        // sure the loop below has enough to check.
        ASSERT_GT(sprayed.size(), 900u);
        for (const Particle* p : sprayed) {
            const double speed = std::hypot(p->vx, p->vy);
            EXPECT_GE(speed, c.low - 1e-9);
            EXPECT_LE(speed, c.high + 1e-9);
            // 90 degrees is down; the spread is 60 degrees wide.
            const double direction = std::atan2(p->vy, p->vx) * 180 / M_PI;
            // The spread is centred on the spray angle: 90 - 30 = 60 up to, but not including, 90
            // + 30 = 120.
            EXPECT_GE(direction, 60 - 1e-6);
            EXPECT_LT(direction, 120);
            EXPECT_EQ(p->r, 7);
        }
    }
}

TEST_F(SGEmitterTest, ANodeSpraysOnlyWhenItsAccumulatorPassesTheInterval)
{
    parse("<EMITTER name=\"r250\"><NODE pivitParent=\"-1\" particlesPerSecond=\"250\"/></EMITTER>"
          "<EMITTER name=\"none\"><NODE pivitParent=\"-1\" particlesPerSecond=\"0\"/>"
          "<NODE pivitParent=\"-1\" particlesPerSecond=\"-5\"/></EMITTER>");
    add("r250");
    // At 250 per second the interval is 0.004 s. The accumulator has to exceed it, so the first
    // step gives nothing and the second, at 0.008, gives one.
    list.Update(0.004); // exactly one interval: not yet
    EXPECT_EQ(live().size(), 0u);
    list.Update(0.004);
    EXPECT_EQ(live().size(), 1u);

    list.RemoveAll();
    clearParticles();
    // Rates of zero and below have no usable interval and must spray nothing.
    add("none");
    for (int i = 0; i < 100; ++i)
        list.Update(0.004);
    EXPECT_EQ(live().size(), 0u);
}

TEST_F(SGEmitterTest, SprayingAndRestingAlternate)
{
    parse("<EMITTER name=\"burst\"><NODE pivitParent=\"-1\" particlesPerSecond=\"1000\" emitLength=\"0.1\""
          " pauseLength=\"0.1\"/></EMITTER>"
          "<EMITTER name=\"steady\"><NODE pivitParent=\"-1\" particlesPerSecond=\"1000\"/></EMITTER>"
          "<EMITTER name=\"flicker\"><NODE pivitParent=\"-1\" particlesPerSecond=\"1000\" pauseLength=\"1e-12\"/>"
          "</EMITTER>");
    SGEmitterInstance* burst = add("burst");
    std::vector<size_t> counts;
    for (int i = 0; i < 100; ++i) {
        list.Update(0.004);
        // Entry i is the count after (i + 1) x 0.004 s. Entries 10 and 20 fall at 0.044 and 0.084
        // s, while spraying; 30 and 45 at 0.124 and 0.184 s, in the rest; 55 and 70 at 0.224 and
        // 0.284 s, in the second burst.
        counts.push_back(live().size());
    }
    // Spraying for about 0.1 s, resting for 0.1 s, and again.
    EXPECT_GT(counts[20], counts[10]);
    EXPECT_EQ(counts[45], counts[30]);
    EXPECT_GT(counts[70], counts[55]);
    list.Remove(burst);

    // Without lengths a node sprays all the time.
    clearParticles();
    SGEmitterInstance* steady = add("steady");
    for (int i = 0; i < 250; ++i)
        list.Update(0.004);
    // The small margin allows for an interval that rounding leaves just short at the end of the
    // second.
    EXPECT_NEAR(double(live().size()), 1000, 5);
    list.Remove(steady);

    // A rest far shorter than a step takes no more turns than a few.
    clearParticles();
    // If each turn used up only the rest of 1e-12 s, a single step of 0.004 s would take billions
    // of turns, so the update has to get through such a step quickly and without extra particles.
    add("flicker");
    for (int i = 0; i < 250; ++i)
        list.Update(0.004);
    EXPECT_LE(live().size(), 1005u);
}

TEST_F(SGEmitterTest, TheListAddsByFirstNameRemovesAndTimesOut)
{
    parse("<EMITTER name=\"dup\"><NODE /></EMITTER><EMITTER name=\"dup\"><NODE /><NODE /></EMITTER>"
          "<EMITTER name=\"three\"><NODE /><NODE /><NODE /></EMITTER>");
    EXPECT_EQ(add("unknown"), nullptr);
    EXPECT_EQ(list.Add(nullptr, &particles, nullptr, 0, 0, 0), nullptr);
    SGEmitterInstance* kept = add("dup");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->nodes.size(), 1u); // the first definition of the name
    // A lifetime of 0.03 s outlasts seven steps, 0.028 s, and is over by the ninth, 0.036 s.
    SGEmitterInstance* brief = add("three", 0.03);
    for (int i = 0; i < 7; ++i)
        list.Update(0.004);
    EXPECT_TRUE(list.Contains(brief));
    list.Update(0.004);
    list.Update(0.004);
    EXPECT_FALSE(list.Contains(brief));
    EXPECT_TRUE(list.Contains(kept)); // lifetime 0: until removed
    // brief now points to an instance that has left the list. Remove and SetPivotAngle must
    // therefore look the pointer up among the live instances before they use it.
    list.Remove(brief); // no longer live: nothing happens
    list.SetPivotAngle(brief, -1, 45);
    EXPECT_EQ(list.live.size(), 1u);

    SGEmitterInstance* three = add("three");
    // Index 5 is past the three nodes, so no angle may change. An index of -1, used further down,
    // means every node.
    list.SetPivotAngle(three, 5, 90);
    for (const SGEmitterNode& n : three->nodes)
        EXPECT_EQ(n.angle, 0);
    list.SetPivotAngle(three, 1, 90);
    EXPECT_EQ(std::next(three->nodes.begin())->angle, 90 * DEG2RAD);
    EXPECT_EQ(three->nodes.front().angle, 0);
    list.SetSprayAngle(three, -1, 180);
    for (const SGEmitterNode& n : three->nodes)
        EXPECT_EQ(n.sprayAngle, 180 * DEG2RAD);

    list.Remove(three);
    EXPECT_FALSE(list.Contains(three));
    // Ends the live emitters but keeps the definitions, so that Add still works; Clear drops the
    // definitions as well.
    list.RemoveAll();
    EXPECT_TRUE(list.live.empty());
    EXPECT_EQ(list.definitions.size(), 3u);
    list.Clear();
    EXPECT_TRUE(list.definitions.empty());
}

TEST_F(SGEmitterTest, TheSameSeedSpraysTheSameParticles)
{
    parse("<EMITTER name=\"s\"><NODE pivitParent=\"-1\" particlesPerSecond=\"500\" particleLowSpeed_PPS=\"10\""
          " particleHighSpeed_PPS=\"90\" spraySpread=\"360\" pivitDistance=\"3\" pivitRotationSpeed_DPS=\"400\"/>"
          "</EMITTER>");
    // Emitters left from an earlier run would use up random numbers and add particles of their
    // own, so both are cleared before the seed is set. Seeding comes before add, so that random
    // numbers drawn while the emitter is created are covered too.
    auto sprayOnce = [this](unsigned seed) {
        clearParticles();
        list.RemoveAll();
        std::srand(seed);
        add("s");
        for (int i = 0; i < 100; ++i)
            list.Update(0.004);
        std::vector<double> values;
        for (const Particle* p : live())
            values.insert(values.end(), {p->x, p->y, p->vx, p->vy});
        return values;
    };
    // The values are compared exactly, without a tolerance: the same seed has to repeat each
    // position and velocity to the last bit, and another seed has to change at least one.
    const std::vector<double> first = sprayOnce(11);
    EXPECT_EQ(first, sprayOnce(11));
    EXPECT_NE(first, sprayOnce(12));
}

} // namespace
