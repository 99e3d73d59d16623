// The title's backdrop stepped as the title steps it, at 4 ms: the logo's and the ring's drops,
// the ring's depth order and frames, and the band's orbiting points.
#include "menus/title/TitleBallRing.h"
#include "menus/title/TitleEffect.h"
#include "menus/title/TitleLogo.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Steps the title's logo, ring and band without drawing them and checks the state they leave. Step
// on the logo and the ring returns true when a landing happens, so the tests sum it over 5000
// steps, 20 seconds of animation, by which time both are at rest. The ring gets its balls and its
// first picture index from SetUp, which must come before any step.
constexpr double kStep = 0.004;

TEST(TitleLogo, BouncesThreeTimesThenRestsOnItsFloor)
{
    TitleLogo logo;
    int landingSteps = 0;
    for (int step = 0; step < 5000; ++step)
        landingSteps += logo.Step(kStep) ? 1 : 0;
    // The logo's own count and the number of steps that returned true must agree, so no landing is
    // missed or reported twice.
    EXPECT_EQ(logo.landings, 3) << "one sound per landing, three landings";
    EXPECT_EQ(landingSteps, 3);
    EXPECT_DOUBLE_EQ(logo.y, TitleLogo::kFloor);
    EXPECT_DOUBLE_EQ(logo.speed, 0);
    EXPECT_FALSE(logo.Step(kStep)) << "resting, it lands no more";
}

TEST(TitleBallRing, FallsFromAboveTheScreenAndRestsAfterThreeLandings)
{
    TitleBallRing ring;
    ring.SetUp(100);
    ASSERT_EQ(ring.GetBalls().size(), 5u);
    for (const TitleBall& ball : ring.GetBalls())
        EXPECT_EQ(ball.screenY, -870) << "above the screen before the first step";
    int landings = 0;
    for (int step = 0; step < 5000; ++step)
        landings += ring.Step(kStep) ? 1 : 0;
    EXPECT_EQ(landings, 3);
    EXPECT_DOUBLE_EQ(ring.GetOffsetY(), TitleBallRing::kFloor);
}

TEST(TitleBallRing, DepthGroupsAndFramesPickTheBallsPictures)
{
    TitleBallRing ring;
    ring.SetUp(1000);
    EXPECT_DOUBLE_EQ(ring.GetFar(), 643);
    EXPECT_DOUBLE_EQ(ring.GetNear(), 157);
    // The threshold lies 69 percent of the way from far to near: 643 - 157 = 486, and 643 - 335.34
    // = 307.66.
    EXPECT_NEAR(ring.GetDepthThreshold(), 643 - 0.69 * 486, 1e-9);
    for (int step = 0; step < 2000; ++step) {
        ring.Step(kStep);
        // Nearer balls take the groups of larger pictures, and the frame follows the phase.
        std::vector<TitleBall> balls = ring.GetBalls();
        // Only the copy is sorted, so the ring keeps its own order. With rising depth the group
        // may repeat or rise, never fall.
        std::sort(balls.begin(), balls.end(), [](const TitleBall& a, const TitleBall& b) { return a.Depth() < b.Depth(); });
        int previousGroup = 0;
        for (const TitleBall& ball : balls) {
            // An index is 1000 + group * kFrames + frame: the quotient gives the group, the
            // remainder the frame.
            const int group = (ball.imageIndex - 1000) / TitleBallRing::kFrames;
            ASSERT_GE(group, previousGroup);
            ASSERT_LT(group, TitleBallRing::kDepthGroups);
            EXPECT_EQ((ball.imageIndex - 1000) % TitleBallRing::kFrames, int(ball.phase));
            previousGroup = group;
        }
    }
}

TEST(TitleEffect, PointsOrbitOnlyInsideTheirWindow)
{
    TitleEffect effect;
    TitleEffectPoint point;
    point.SetAnchor(100, 50);
    // At 270 degrees the sine is -1, so y becomes 50 - 10 = 40.
    point.angle = 270;
    point.angularSpeed = 135;
    point.radius = point.minRadius = point.maxRadius = 10;
    point.pinned = 1;
    point.PlaceOnOrbit();
    point.startTime = 2;
    effect.AddPoint(point);
    EXPECT_NEAR(effect.GetPoint(0)->y, 40, 1e-9) << "the band starts a radius above its rest line";
    EXPECT_EQ(effect.GetPoint(-1), nullptr);
    EXPECT_EQ(effect.GetPoint(1), nullptr);

    // Forty steps of 0.05 s only reach the start time of 2 s; the next step is the first to turn
    // the point, by 6.75 degrees.
    for (int i = 0; i < 40; ++i)
        effect.Step(0.05);
    EXPECT_NEAR(effect.GetPoint(0)->angle, 270, 1e-9) << "before its start time the point waits";
    effect.Step(0.05);
    EXPECT_NEAR(effect.GetPoint(0)->angle, 270 + 135 * 0.05, 1e-6);
    // A whole turn takes 360 / 135 s.
    for (int i = 0; i < 53; ++i)
        effect.Step(0.05);
    // By now 54 turning steps have made 364.5 degrees, past a whole turn.
    const TitleEffectPoint* moved = effect.GetPoint(0);
    EXPECT_NEAR(std::hypot(moved->x - 100, moved->y - 50), 10, 1e-9) << "always on its orbit";
    EXPECT_DOUBLE_EQ(moved->vx, 0);
    effect.Reset();
    EXPECT_EQ(effect.GetPointCount(), 0);
}

} // namespace
