/*
 * Checks the tunnels that DirtMovers dig line by line, and the list of newest lines that forms a
 * mover's head. Tests parse a record, launch at a point and angle, and step by 0.004 seconds; a
 * mover leaves the list once its last line is dug. Results are read from the terrain mask, from
 * the mover while it lives, and through scripts that fetch and replace the head.
 */
#include "ObjectFixture.h"

#include "objects/dirt/DirtMover.h"
#include "game/terrain/dirtFall.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class DirtMoverTest : public ObjectTest {
protected:
    DIRTMOVER_STRUCT* Mover(const std::string& body)
    {
        // The counter starts at 0 in every test, since each gets its own fixture object; the
        // script test relies on that when it launches 'M0'.
        const std::string name = "M" + std::to_string(sections++);
        return Section<DIRTMOVER_STRUCT>(loadDirtMoverConfig, name.c_str(), body.c_str());
    }
    DirtMover* Launch(DIRTMOVER_STRUCT* record, double x, double y, double angle, double power = 50)
    {
        CreateDirtMover(0, record, 0, x, y, 0, 0, angle, power, REGISTERS{});
        return getDirtMover(totalDirtMovers() - 1);
    }
    int StepUntilDone(int limit = 5000)
    {
        int steps = 0;
        while (totalDirtMovers() > 0 && steps < limit) {
            DoDirtMovers(0.004);
            ++steps;
        }
        return steps;
    }
    // Copies the pixels without the padding between rows, so two masks can be compared as plain
    // vectors.
    std::vector<uint8_t> Mask() const
    {
        std::vector<uint8_t> bytes(size_t(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(bytes.data() + y * kWidth, mask.pixels + y * mask.pitch, kWidth);
        return bytes;
    }
    int sections = 0;
};

TEST_F(DirtMoverTest, ANewRecordIsNotFollowedByTheCamera)
{
    const DIRTMOVER_STRUCT* m = Mover("{ MIN_WIDTH: 2 MAX_WIDTH: 8 HIGH_COLOR: 255 200 100 LOW_COLOR: 5 6 7 }");
    EXPECT_TRUE(m->easingDoNotTrackFlag);
    EXPECT_EQ(m->maxWidth, 8);
    EXPECT_EQ(m->highColor.peGreen, 200);
    EXPECT_EQ(m->lowColor.peBlue, 7);
    EXPECT_FALSE(Mover("{ EASING_DO_NOT_TRACK: FALSE }")->easingDoNotTrackFlag);
}

TEST_F(DirtMoverTest, TheTunnelStartsBehindTheLaunchAndItsZoneReachesTheLaunchPoint)
{
    // Backing up 10 from x 80 puts the start at 70. Five lines then dig columns 71 to 75, leaving
    // 70 and 77 solid.
    DirtMover* m = Launch(Mover("{ MIN_WIDTH: 6 MAX_WIDTH: 6 HEIGHT: 5 THICKNESS: 5 BACKUP_DISTANCE: 10 "
                                "DIRTFALL_FLAG: TRUE }"),
                          80, 108, 0);
    int steps = 0;
    std::vector<int> columns;
    while (totalDirtMovers() > 0) {
        // At 120 advances a second a line comes about every second step, so a changed height marks
        // the steps that dug one. Five lines take 0.0417 s, or 11 steps.
        const double before = m->m_height;
        DoDirtMovers(0.004);
        ++steps;
        // The count is tested before m is read, because the step that digs the last line also
        // removes the mover.
        if (totalDirtMovers() > 0 && m->m_height != before) {
            EXPECT_EQ(m->m_leftPt.x, m->m_rightPt.x) << "lines across a level tunnel stand upright";
            // 6 pixels wide, as the whole-degree tables (sine 1023/1024 at 90) make it.
            EXPECT_EQ(std::abs(m->m_rightPt.y - m->m_leftPt.y), 5) << "every line has the one width";
            columns.push_back(m->m_leftPt.x);
        }
    }
    EXPECT_EQ(columns, (std::vector<int>{71, 72, 73, 74})) << "the fifth line ends the mover in its step";
    EXPECT_EQ(MaskAt(70, 108), 1);
    EXPECT_EQ(MaskAt(71, 108), 0);
    EXPECT_EQ(MaskAt(75, 108), 0);
    EXPECT_EQ(ColourAt(73, 108), 0u) << "the tunnel is painted black";
    EXPECT_EQ(MaskAt(77, 108), 1);
    EXPECT_TRUE(areDirtZonesHeld());
    EXPECT_LE(steps, 12) << "120 advances a second";
}

TEST_F(DirtMoverTest, PowerDoesNotChangeTheTunnel)
{
    DIRTMOVER_STRUCT* record = Mover("{ MIN_WIDTH: 2 MAX_WIDTH: 9 HEIGHT: 30 THICKNESS: 3 }");
    Launch(record, 70, 104, 30, 5);
    StepUntilDone();
    const std::vector<uint8_t> slow = Mask();
    // Makes sure the first run dug something; two untouched masks would match as well.
    EXPECT_NE(std::count(slow.begin(), slow.end(), 0), kWidth * kGround);
    ResetTerrain();
    Launch(record, 70, 104, 30, 100);
    StepUntilDone();
    EXPECT_EQ(Mask(), slow);
    EXPECT_FALSE(areDirtZonesHeld()) << "no dirt fall unless the record asks";
}

TEST_F(DirtMoverTest, TheHeadKeepsTheNewestLines)
{
    // The three movers stand 40 pixels apart, so their narrow tunnels do not run into each other.
    DirtMover* one = Launch(Mover("{ MIN_WIDTH: 4 MAX_WIDTH: 4 HEIGHT: 20 THICKNESS: 1 }"), 80, 110, 270);
    DirtMover* three = Launch(Mover("{ MIN_WIDTH: 4 MAX_WIDTH: 4 HEIGHT: 20 THICKNESS: 3 }"), 40, 110, 270);
    DirtMover* none = Launch(Mover("{ MIN_WIDTH: 4 MAX_WIDTH: 4 HEIGHT: 20 THICKNESS: 0 }"), 120, 110, 270);
    // Twelve steps are 0.048 s, enough for five lines: the head of three is full, and with 20
    // lines to dig all the movers are still alive to be read.
    for (int i = 0; i < 12; ++i)
        DoDirtMovers(0.004);
    ASSERT_EQ(one->lines.size(), 1u);
    EXPECT_TRUE(one->lines[0].activeFlag);
    EXPECT_EQ(one->lines[0].leftPt.y, one->m_leftPt.y);
    ASSERT_EQ(three->lines.size(), 3u);
    // Entry 0 is the newest line. At 270 degrees the mover climbs and y shrinks, so the line
    // before it has a y one larger.
    EXPECT_EQ(three->lines[1].leftPt.y, three->m_leftPt.y + 1) << "the line before lies a pixel behind";
    EXPECT_TRUE(none->lines.empty());
    EXPECT_LT(SolidIn(118, 100, 123, 110), 6 * 11) << "a mover without a head still digs";
}

TEST_F(DirtMoverTest, ScriptsSeeAndChangeTheHead)
{
    Mover("{ MIN_WIDTH: 4 MAX_WIDTH: 4 HEIGHT: 20 THICKNESS: 3 }");
    ASSERT_EQ(Run("launchDirtMover(80, 110, 0, 0, 270, 10, 0, 'M0', REGISTERS(), 0)\n"), WEAPSCRIPT_OK) << ScriptLog();
    for (int i = 0; i < 12; ++i)
        DoDirtMovers(0.004);
    // The list counts from 0 as in C++, while Lua's length operator counts from 1, so three lines
    // give a length of 2 and need the added 1. Key 7 and the key x fit no line of the head; they
    // are there to show that writing the list back copes with them.
    ASSERT_EQ(Run("local m = getDirtMover(0)\n"
                  "local lines = m.m_lineList\n"
                  "count = #lines + 1\n"
                  "first = lines[0].activeFlag\n"
                  "lines[1].activeFlag = false\n"
                  "lines[7] = lines[1]\n"
                  "lines.x = 5\n"
                  "m.m_lineList = lines\n"),
              WEAPSCRIPT_OK)
        << ScriptLog();
    EXPECT_EQ(Eval("count"), "3");
    EXPECT_EQ(Eval("first"), "true");
    const DirtMover* m = getDirtMover(0);
    // Only entry 1 was switched off, so its neighbours must come back from the script unchanged.
    EXPECT_TRUE(m->lines[0].activeFlag);
    EXPECT_FALSE(m->lines[1].activeFlag);
    EXPECT_TRUE(m->lines[2].activeFlag);
}

} // namespace
