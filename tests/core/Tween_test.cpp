/*
 * Drives tweens by hand with chosen time steps and compares the number written to the target,
 * along with the state left in the tween. The helper start sets the target and begins the motion,
 * run records the target after each of several equal steps, and valueAt samples a curve with one
 * step on a new tween. Later tests cover the text form, the names of the curves and the parsing of
 * curve points.
 */
#include "core/Tween.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr double NONE = TWEEN_DEFAULT_PARAMETER;

// Starts a tween on `target` from `from` to `to` over `duration`.
void start(Tween& tween, double* target, double from, double to, double duration, TWEEN_TYPE kind, bool loop = false,
           bool bounce = false, double amplitude = NONE, double overshoot = NONE, double period = NONE)
{
    *target = from;
    // Start is given no start value: it takes what the target holds at this moment, so the target
    // has to be set first.
    tween.Start(target, to, duration, kind, loop, bounce, amplitude, overshoot, period, "");
}

// The value of a kind at time t of a 0 -> 10 tween over 2.
double valueAt(TWEEN_TYPE kind, double t, double amplitude = NONE, double overshoot = NONE, double period = NONE)
{
    Tween tween;
    double target = 0;
    start(tween, &target, 0, 10, 2, kind, false, false, amplitude, overshoot, period);
    tween.Update(t);
    return target;
}

std::vector<double> run(Tween& tween, const double& target, int steps, double dt)
{
    std::vector<double> values;
    for (int i = 0; i < steps; ++i) {
        tween.Update(dt);
        values.push_back(target);
    }
    return values;
}

} // namespace

TEST(Tween, LinearRunsToTheEndAndStops)
{
    Tween tween;
    double target = 0;
    start(tween, &target, 0, 10, 2, TWEEN_LINEAR);
    EXPECT_EQ(run(tween, target, 4, 0.5), (std::vector<double>{2.5, 5, 7.5, 10}));
    EXPECT_TRUE(tween.IsFinished());
    EXPECT_EQ(tween.m_timeAccumulator, 2);
    EXPECT_EQ(tween.GetPercentComplete(), 1);
    tween.Update(0.5);
    EXPECT_EQ(target, 10);
}

TEST(Tween, LoopingAndBouncing)
{
    Tween loop;
    double a = 0;
    start(loop, &a, 0, 10, 2, TWEEN_LINEAR, true);
    // The fourth step reaches time 2 exactly. A looping tween wraps there at once, so the list
    // shows 0 and never 10.
    EXPECT_EQ(run(loop, a, 5, 0.5), (std::vector<double>{2.5, 5, 7.5, 0, 2.5}));
    EXPECT_TRUE(loop.IsMoving());

    Tween bounce;
    double b = 0;
    start(bounce, &b, 0, 2, 2, TWEEN_LINEAR, true, true);
    // Value equals time here, as the change and the duration are both 2. Unlike plain looping,
    // bouncing shows the end value: landing on 2 turns the direction to -1, landing on 0 turns it
    // back.
    EXPECT_EQ(run(bounce, b, 4, 0.5), (std::vector<double>{0.5, 1, 1.5, 2}));
    EXPECT_EQ(bounce.m_timeDirection, -1);
    EXPECT_EQ(run(bounce, b, 4, 0.5), (std::vector<double>{1.5, 1, 0.5, 0}));
    EXPECT_EQ(bounce.m_timeDirection, 1);
    EXPECT_EQ(run(bounce, b, 1, 0.5), (std::vector<double>{0.5}));

    // One step across three ends: as three passes.
    Tween jump;
    double c = 0;
    start(jump, &c, 0, 2, 2, TWEEN_LINEAR, true, true);
    // The ends are met at 2, 4 and 6, which turns the direction to -1, 1 and -1. The 0.5 left over
    // runs back from 2 to 1.5.
    jump.Update(6.5);
    EXPECT_EQ(c, 1.5);
    EXPECT_EQ(jump.m_timeDirection, -1);
}

TEST(Tween, HugeOrBrokenStepsNeverHang)
{
    Tween tween;
    double target = 0;
    start(tween, &target, 0, 1, 1e-12, TWEEN_LINEAR, true, true);
    const auto begin = std::chrono::steady_clock::now();
    // This step spans about 1e27 passes of the duration, so walking through them one by one would
    // never finish.
    tween.Update(1e15);
    tween.Update(INFINITY);
    tween.Update(NAN);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    EXPECT_TRUE(std::isfinite(target));
    EXPECT_TRUE(tween.IsMoving());
}

TEST(Tween, EveryCurveStartsAndEndsOnItsValues)
{
    for (int kind = 0; kind < TWEEN_TYPE_COUNT; ++kind) {
        EXPECT_NEAR(valueAt(TWEEN_TYPE(kind), 0), 0, 1e-9) << GetTweenTypeName(kind);
        EXPECT_NEAR(valueAt(TWEEN_TYPE(kind), 2), 10, 1e-9) << GetTweenTypeName(kind);
        // Kinds 1 to 40 come in groups of four, and the remainder is 2 for in-out and 3 for
        // out-in: kind 3 is in-out, kind 4 out-in. Both pass through the middle value at half
        // time.
        const bool outIn = kind >= 1 && kind <= 40 && (kind - 1) % 4 == 3;
        const bool inOut = kind >= 1 && kind <= 40 && (kind - 1) % 4 == 2;
        if (outIn || inOut || kind == TWEEN_LINEAR) {
            EXPECT_NEAR(valueAt(TWEEN_TYPE(kind), 1), 5, 1e-9) << GetTweenTypeName(kind);
        }
    }
    // Compared exactly, because the usual power 2^(10(t - 1)) gives 1/1024 instead of 0 at t = 0.
    EXPECT_EQ(valueAt(TWEEN_INEXPO, 0), 0);
    EXPECT_EQ(valueAt(TWEEN_OUTEXPO, 2), 10);
    EXPECT_EQ(valueAt(TWEEN_OUTINEXPO, 1), 5);
    EXPECT_EQ(valueAt(TWEEN_INQUAD, 1), 2.5);
    EXPECT_EQ(valueAt(TWEEN_OUTQUAD, 1), 7.5);
    EXPECT_NEAR(valueAt(TWEEN_INSINE, 1), 10 - 10 * std::cos(M_PI / 4), 1e-12);
}

// valueAt takes amplitude, overshoot and period in that order. For the elastic kinds the overshoot
// place carries the phase: with a duration of 2 the period is 0.3 x 2 = 0.6 and the phase 0.6 / 4
// = 0.15.
TEST(Tween, CurveParameters)
{
    // Back overshoots; an overshoot of 0 makes the in curve cubic.
    double highest = 0;
    for (double t = 0; t <= 2; t += 0.05)
        highest = std::max(highest, valueAt(TWEEN_OUTBACK, t));
    EXPECT_GT(highest, 10.5);
    // With overshoot s the in curve is t*t*((s + 1)*t - s), which is t cubed for s = 0.
    EXPECT_NEAR(valueAt(TWEEN_INBACK, 0.7, NONE, 0), valueAt(TWEEN_INCUBIC, 0.7), 1e-12);

    // The elastic defaults: amplitude = the change, period = 0.3 x duration, phase = period / 4.
    for (TWEEN_TYPE kind : {TWEEN_INELASTIC, TWEEN_OUTELASTIC, TWEEN_INOUTELASTIC})
        for (double t : {0.3, 0.9, 1.5})
            EXPECT_DOUBLE_EQ(valueAt(kind, t), valueAt(kind, t, 10, 0.6 / 4, 0.6)) << GetTweenTypeName(kind);

    // Bounce: the end value at 4/11, 8/11 and 10/11, low points 0.75, 0.9375 and 0.984375.
    for (double w : {4.0 / 11, 8.0 / 11, 10.0 / 11})
        EXPECT_NEAR(valueAt(TWEEN_OUTBOUNCE, 2 * w), 10, 1e-9);
    // Each low point lies midway between two touches of the end value: 6/11 between 4/11 and 8/11.
    // The factor 2 turns the fraction into a time.
    EXPECT_NEAR(valueAt(TWEEN_OUTBOUNCE, 2 * 6.0 / 11), 7.5, 1e-9);
    EXPECT_NEAR(valueAt(TWEEN_OUTBOUNCE, 2 * 9.0 / 11), 9.375, 1e-9);
    EXPECT_NEAR(valueAt(TWEEN_OUTBOUNCE, 2 * 21.0 / 22), 9.84375, 1e-9);
    EXPECT_NEAR(valueAt(TWEEN_OUTBOUNCE, 2 * 6.0 / 11, 0.5), 10 * (1 - 0.5 / 4), 1e-9);
}

TEST(Tween, StartStopCompleteRevert)
{
    Tween tween;
    double target = 3;
    tween.Start(&target, 10, 0, TWEEN_LINEAR, false, false, NONE, NONE, NONE, "");
    EXPECT_FALSE(tween.IsMoving());
    tween.Start(&target, 10, -1, TWEEN_LINEAR, false, false, NONE, NONE, NONE, "");
    EXPECT_FALSE(tween.IsMoving());

    start(tween, &target, 0, 10, 2, TWEEN_LINEAR);
    tween.Update(1);
    tween.Pause();
    tween.Update(0.5);
    EXPECT_EQ(target, 5);
    tween.Resume();
    tween.Stop();
    EXPECT_EQ(target, 5);
    EXPECT_TRUE(tween.IsFinished());

    start(tween, &target, 0, 10, 2, TWEEN_LINEAR);
    tween.Update(1);
    tween.Revert();
    EXPECT_EQ(target, 0);
    start(tween, &target, 0, 10, 2, TWEEN_LINEAR);
    tween.Complete();
    EXPECT_EQ(target, 10);
    EXPECT_EQ(tween.m_timeAccumulator, 0);
    EXPECT_EQ(tween.m_timeDirection, 1);
}

TEST(Tween, TextFormRoundTrips)
{
    Tween tween;
    double target = 0;
    start(tween, &target, 1, 0.1, 3, TWEEN_OUTBOUNCE, true, true, 0.5);
    tween.Update(0.7);
    // Values such as 0.1 have no exact binary form, so the text must carry enough digits for the
    // doubles to compare equal after being read back.
    const std::string text = tween.Serialize();
    EXPECT_EQ(text.substr(0, 12), "TWEEN 1 1 0 ");
    EXPECT_EQ(text.substr(text.size() - 3), " []");

    Tween back;
    double other = 0;
    ASSERT_TRUE(back.Deserialize(&other, text));
    EXPECT_EQ(other, target);
    EXPECT_EQ(back.Serialize(), text);
    EXPECT_EQ(back.m_easing, TWEEN_OUTBOUNCE);
    EXPECT_EQ(back.m_startValue, 1);
    EXPECT_EQ(back.m_endValue, 0.1);
    EXPECT_EQ(back.m_bezierCurveString, "");

    Tween bezier;
    bezier.Start(&target, 1, 1, TWEEN_BEZIER, false, false, NONE, NONE, NONE, "[0, 0, 0.25, 0.1, 1, 1]");
    EXPECT_EQ(bezier.m_bezierCurveString, "[0, 0, 0.25, 0.1, 1, 1]");
    EXPECT_EQ(bezier.GetVertexList().count, 3);
    Tween bezierBack;
    ASSERT_TRUE(bezierBack.Deserialize(&other, bezier.Serialize()));
    EXPECT_EQ(bezierBack.m_bezierCurveString, "[0, 0, 0.25, 0.1, 1, 1]");
    EXPECT_EQ(bezierBack.GetVertexList().data[1].x, 0.25);
    bezierBack.Update(0.5);
    EXPECT_EQ(other, target + 0.5 * (1 - target)); // the curve does not shape the motion
}

TEST(Tween, RestoredBackwardsTweenEndsOnTheStart)
{
    Tween tween;
    double target = 0;
    // The numbers after the three curve parameters are duration 1, time 0.5 and direction -1.
    // Stepping back by 0.25 leaves time 0.25, so the value is 2 + 6 x 0.25 = 3.5. The next step
    // passes 0 and, without looping, ends on the start value.
    ASSERT_TRUE(tween.Deserialize(&target, "TWEEN 1 1 0 NULL 2 8 LINEAR 0 0 -999999 -999999 -999999 1 0.5 -1 []"));
    tween.Update(0.25);
    EXPECT_EQ(target, 3.5);
    tween.Update(1);
    EXPECT_EQ(target, 2);
    EXPECT_TRUE(tween.IsFinished());
}

TEST(Tween, BadTextsLeaveAClearedTween)
{
    const char* bad[] = {
        "TWEEN 2 1 0 NULL 0 1 LINEAR 0 0 0 0 0 1 0 1 []",
        "TWEEN 1 2 0 NULL 0 1 LINEAR 0 0 0 0 0 1 0 1 []",
        "TWEEN 1 1 0 abc 0 1 LINEAR 0 0 0 0 0 1 0 1 []",
        "TWEEN 1 1 0 5 0 1 LINEAR 0 0 0 0 0 1 0",
        "TWEEN 1 1 0 5 x 1 LINEAR 0 0 0 0 0 1 0 1 []",
        "NOTWEEN 1 1 0 5 0 1 LINEAR 0 0 0 0 0 1 0 1 []",
    };
    for (const char* text : bad) {
        Tween tween;
        double target = -7;
        EXPECT_FALSE(tween.Deserialize(&target, text)) << text;
        EXPECT_FALSE(tween.IsMoving());
        // GetValue falls back on m_value only when there is no target, so getting 42 here shows
        // that the failed call kept none.
        tween.m_value = 42;
        EXPECT_EQ(tween.GetValue(), 42) << "no target after " << text;
    }
    // A value already read stays in the target.
    Tween tween;
    double target = -7;
    EXPECT_FALSE(tween.Deserialize(&target, "TWEEN 1 1 0 5 x 1 LINEAR"));
    EXPECT_EQ(target, 5);

    EXPECT_FALSE(tween.Deserialize(nullptr, "TWEEN"));
    EXPECT_TRUE(tween.Deserialize(&target, ""));
    EXPECT_FALSE(tween.IsMoving());

    // Unknown names restore as LINEAR, flags take leading zeros.
    ASSERT_TRUE(tween.Deserialize(&target, "tween 1 001 0 NULL 0 1 WOBBLE 0 0 0 0 0 1 0 1 []"));
    EXPECT_EQ(tween.m_easing, TWEEN_LINEAR);
    EXPECT_TRUE(tween.m_activeFlag);
}

TEST(Tween, NamesAndCurveTexts)
{
    EXPECT_EQ(GetTweenTypeFromName("outbounce"), TWEEN_OUTBOUNCE);
    EXPECT_EQ(GetTweenTypeFromName(""), TWEEN_LINEAR);
    EXPECT_EQ(GetTweenTypeFromName(nullptr), TWEEN_LINEAR);
    EXPECT_STREQ(GetTweenTypeName(41), "BEZIER");
    EXPECT_STREQ(GetTweenTypeName(42), "(ERROR: UNKNOWN TWEEN TYPE)");
    EXPECT_STREQ(GetTweenTypeName(-1), "(ERROR: UNKNOWN TWEEN TYPE)");

    Tween tween;
    const struct {
        const char* text;
        bool ok;
        int points;
    } cases[] = {
        {"", false, 0},           {"[]", false, 0},        {"[1,2,3,4,5,6]", true, 3},
        {"[1,2,3,4,5]", false, 0}, {"[12.5, 1, 1, 1, 1]", true, 3}, {"[-1, 2, 3, 4, 5, 6]", true, 3},
        {"[., 1, 2, 3, 4, 5]", false, 0},
    };
    for (const auto& c : cases) {
        // One tween serves all cases, so a failed text must also clear the points of the one
        // before: the five numbers that follow the six have to leave 0 points.
        EXPECT_EQ(ParseBezierStringIntoVertexList(tween, c.text), c.ok) << c.text;
        EXPECT_EQ(tween.GetVertexList().count, c.points) << c.text;
    }
    // Here 12.5 is read as 12 and .5, so five written numbers make the six that three points need.
    // The 1.2 further down is read whole.
    ParseBezierStringIntoVertexList(tween, "[12.5, 1, 1, 1, 1]");
    EXPECT_EQ(tween.GetVertexList().data[0].x, 12);
    EXPECT_EQ(tween.GetVertexList().data[0].y, 0.5);
    // A second decimal point starts the next number.
    EXPECT_TRUE(ParseBezierStringIntoVertexList(tween, "[1.2.3, 4, 5, 6, 7]"));
    EXPECT_EQ(tween.GetVertexList().data[0].x, 1.2);
    EXPECT_EQ(tween.GetVertexList().data[0].y, 0.3);

    // A whole number of any length is one number, read without running out of stack.
    const std::string digits(1 << 20, '1');
    EXPECT_FALSE(ParseBezierStringIntoVertexList(tween, digits));
    // As the sixth number it completes the third point. So many digits overflow to infinity in
    // strtod, and two infinities compare equal.
    EXPECT_TRUE(ParseBezierStringIntoVertexList(tween, "1 2 3 4 5 " + digits));
    EXPECT_EQ(tween.GetVertexList().data[2].y, std::strtod(digits.c_str(), nullptr));
}

TEST(Tween, CopiesHaveNoTarget)
{
    Tween tween;
    double target = 0;
    start(tween, &target, 0, 10, 2, TWEEN_LINEAR);
    Tween copy = tween;
    // The copy takes over the motion but not the target, so its progress shows only through
    // GetValue.
    copy.Update(1);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(copy.GetValue(), 5);
}

TEST(Tween, LerpPointInSinglePrecision)
{
    const Point2d mid = lerpPoint(0, 0, 0.1, 0.3, 0.5);
    // Rounded to float, 0.05 differs from the double 0.05, so a calculation in double precision
    // would fail this exact comparison.
    EXPECT_EQ(mid.x, double(float(0.05)));
    EXPECT_EQ(mid.y, double(float(0.15)));
}
