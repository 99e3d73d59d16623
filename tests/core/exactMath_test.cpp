/*
 * Holds the exact math functions to three measures: reference values with a bound on the error,
 * the C library over random samples, and fixed results that must come out bit for bit. Bounds are
 * counted by ulps() in units of the last place, so one small number serves for results of any
 * size. Special inputs go through same() or close() instead of ==, because == takes 0.0 and -0.0
 * for equal and NaN for unequal to itself.
 */
#include "core/math/exactMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// This is the double nearest to pi, about 1.22e-16 below it. Multiples such as 3 * PI / 4 are
// rounded again, which is why the tables that use them compare with close() and not same().
constexpr double PI = 3.141592653589793;

// Distance in units of the last place: adjacent doubles are 1 apart, across zero too.
int64_t ulps(double a, double b)
{
    // A double is stored as sign and magnitude, so the bits of negative numbers, read as an
    // integer, rise as the value falls. Subtracting them from the minimum turns that order round:
    // -0.0 becomes 0, the same as 0.0, and the negative number nearest to zero becomes -1.
    auto ordered = [](double d) {
        int64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
    };
    return std::llabs(ordered(a) - ordered(b));
}

// Copying the bytes is the defined way to read a double's bits; a cast pointer would break the
// aliasing rules.
uint64_t bitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The same value, with the sign of a zero and NaN for NaN.
::testing::AssertionResult same(double got, double expected)
{
    // NaN is asked for by isnan because many bit patterns are NaN, and a different one is no error
    // here.
    if ((std::isnan(got) && std::isnan(expected)) || bitsOf(got) == bitsOf(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << " (" << std::hexfloat << got << std::defaultfloat
                                         << "), expected " << expected;
}

// Zeros, infinities and NaN exactly; other values within two units and of the same sign.
::testing::AssertionResult close(double got, double expected)
{
    // An expected zero must be met exactly. Counted in units, the smallest subnormal would be only
    // 1 away from it and would pass.
    if (expected == 0 || !std::isfinite(expected) || got == expected)
        return same(got, expected);
    // The sign is checked as well because the distance runs across zero: the smallest positive and
    // the smallest negative number are just 2 units apart.
    if (std::signbit(got) == std::signbit(expected) && ulps(got, expected) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << std::hexfloat << got << ", expected " << expected;
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

} // namespace

// The true values, worked out to 200 bits by a multiple-precision library and rounded once.
TEST(ExactMath, StaysWithinTwoUnitsOfTheTrueValue)
{
    // The hexadecimal literals give the bits of each result with no decimal rounding. Each truth
    // belongs to the double that x becomes, not to the decimal number written: sin of
    // 3.141592653589793 is about 1.22e-16 and not 0, since that double falls short of pi by as
    // much.
    const struct {
        Unary f;
        double x;
        double truth;
    } unary[] = {
        {exactSin, 0.5, 0x1.eaee8744b05f0p-2},
        {exactSin, -2.5, -0x1.326af0dcfcab1p-1},
        {exactSin, 1.5707963267948966, 0x1.p+0},
        // Next to multiples of pi the result is the small remainder of the reduction.
        {exactSin, 3.141592653589793, 0x1.1a62633145c07p-53},
        {exactSin, 355.0, -0x1.f9bd0307d1de3p-16},
        {exactSin, 100000.0, 0x1.24daa9c527e96p-5},
        {exactSin, 1234567.0, 0x1.7532f36eacad5p-2},
        {exactSin, 0x1p-30, 0x1.p-30},
        {exactSin, 1.7453292777777778, 0x1.f838b8a19c2e4p-1},
        {exactCos, 0.5, 0x1.c1528065b7d50p-1},
        {exactCos, -2.5, -0x1.9a2f7ef858b7dp-1},
        {exactCos, 1.5707963267948966, 0x1.1a62633145c07p-54},
        {exactCos, 3.141592653589793, -0x1.p+0},
        {exactCos, 355.0, -0x1.fffffffc18e4cp-1},
        {exactCos, 100000.0, -0x1.ffac3841b3da7p-1},
        {exactCos, 1234567.0, -0x1.dcc924dc7eea8p-1},
        {exactCos, 0x1p-30, 0x1.p+0},
        {exactCos, 4.71238898038469, -0x1.a79394c9e8a0ap-53},
        {exactTan, 0.5, 0x1.17b4f5bf3474ap-1},
        {exactTan, -1.2, -0x1.493c43acb164dp+1},
        {exactTan, 1.5, 0x1.c33ed50b88777p+3},
        {exactTan, 3.0, -0x1.23ef71254b86fp-3},
        {exactTan, 0.7853981633974483, 0x1.fffffffffffffp-1},
        // On both sides of tan(pi/12), where the reduction of the argument starts.
        {exactAtan, 0.1, 0x1.983e282e2cc4dp-4},
        {exactAtan, 0.2679, 0x1.0c091b5de2eccp-2},
        {exactAtan, 0.5, 0x1.dac670561bb4fp-2},
        {exactAtan, 1.0, 0x1.921fb54442d18p-1},
        {exactAtan, -1.7, -0x1.0a00a3bce369fp+0},
        {exactAtan, 40.0, 0x1.8bb9a63718f45p+0},
        {exactAtan, 10000000000.0, 0x1.921fb543d4de0p+0},
        {exactAsin, 0.1, 0x1.9a49276037884p-4},
        {exactAsin, -0.5, -0x1.0c152382d7366p-1},
        {exactAsin, 0.99, 0x1.6de3c6f33d51dp+0},
        {exactAsin, 1.0, 0x1.921fb54442d18p+0},
        {exactAcos, 0.1, 0x1.787b22ce3f590p+0},
        {exactAcos, -0.5, 0x1.0c152382d7366p+1},
        {exactAcos, 0.99, 0x1.21df72882bfd8p-3},
        {exactAcos, -1.0, 0x1.921fb54442d18p+1},
        {exactExp, 1.0, 0x1.5bf0a8b145769p+1},
        {exactExp, -1.0, 0x1.78b56362cef38p-2},
        {exactExp, 0.34, 0x1.67aaa532108bdp+0},
        {exactExp, 10.5, 0x1.1bb7015e84d3bp+15},
        {exactExp, -20.25, 0x1.b93de1e27ca3bp-30},
        {exactExp, 700.0, 0x1.d945df4f8ec8ep+1009},
        {exactExp, -740.0, 4.2e-322},
        {exactLog, 2.0, 0x1.62e42fefa39efp-1},
        {exactLog, 0.5, -0x1.62e42fefa39efp-1},
        {exactLog, 10.0, 0x1.26bb1bbb55516p+1},
        {exactLog, 1.0000001, 0x1.ad7f2847b6492p-24},
        {exactLog, 0.7071, -0x1.62e6b3842a25ep-2},
        {exactLog, 1e-300, -0x1.5963447f87fb5p+9},
        {exactLog, 1e+300, 0x1.5963447f87fb5p+9},
    };
    // Two units are a tiny relative error for ordinary results but not for subnormal ones.
    // exp(-740) is only 85 steps above zero, so there they allow more than two percent.
    for (const auto& c : unary)
        EXPECT_LE(ulps(c.f(c.x), c.truth), 2) << c.x << ": " << std::hexfloat << c.f(c.x) << " for " << c.truth;

    // The bound stands in each row because a power is less exact the larger its exponent of e. exp
    // turns an absolute error of its argument into a relative error of the result, and doubles
    // near 21 lie four times as far apart as those near 4.
    const struct {
        Binary f;
        double a, b;
        double truth;
        int64_t allowed;
    } binary[] = {
        {exactAtan2, 1.0, 2.0, 0x1.dac670561bb4fp-2, 2},
        {exactAtan2, 3.0, -4.0, 0x1.3fc176b7a8560p+1, 2},
        {exactAtan2, -3.0, -4.0, -0x1.3fc176b7a8560p+1, 2},
        {exactAtan2, -0.001, 5.0, -0x1.a36e2e53f1004p-13, 2},
        {exactAtan2, 7.0, 1e-09, 0x1.921fb543a5bedp+0, 2},
        // exp(y log x): the error grows with |y log x| (here 4, 1.7, 6 and 21).
        {exactPow, 1.007, 612.5, 0x1.1ed222a8ae9b6p+6, 4},
        {exactPow, 2.0, 0.5, 0x1.6a09e667f3bcdp+0, 2},
        {exactPow, 10.0, -2.5, 0x1.9e7c6e43390b7p-9, 12},
        {exactPow, 0.3, 17.3, 0x1.eebaac5c09a9cp-31, 24},
    };
    for (const auto& c : binary)
        EXPECT_LE(ulps(c.f(c.a, c.b), c.truth), c.allowed) << c.a << ", " << c.b;
}

// The C library (within one unit of the true value on this machine) as a second, independent
// measure over whole ranges.
TEST(ExactMath, AgreesWithTheCLibraryAcrossWholeRanges)
{
    // The lambdas select the double overload and, capturing nothing, convert to plain function
    // pointers. A bound has to cover the error of both sides. Narrow ranges stand beside the wide
    // ones because an even draw from -1e6 to 1e6 falls between -8 and 8 only once in 125,000
    // times. The tangent stops at 1.5, short of its pole near 1.5708.
    const struct {
        Unary exact;
        Unary library;
        double low, high;
        int64_t allowed;
    } ranges[] = {
        {exactSin, [](double x) { return std::sin(x); }, -8, 8, 2},
        {exactCos, [](double x) { return std::cos(x); }, -8, 8, 2},
        {exactSin, [](double x) { return std::sin(x); }, -1e6, 1e6, 3},
        {exactCos, [](double x) { return std::cos(x); }, -1e6, 1e6, 3},
        {exactTan, [](double x) { return std::tan(x); }, -1.5, 1.5, 4},
        {exactAtan, [](double x) { return std::atan(x); }, -4, 4, 3},
        {exactAtan, [](double x) { return std::atan(x); }, -1e6, 1e6, 3},
        {exactAsin, [](double x) { return std::asin(x); }, -1, 1, 4},
        {exactAcos, [](double x) { return std::acos(x); }, -1, 1, 4},
        {exactExp, [](double x) { return std::exp(x); }, -3, 3, 2},
        {exactExp, [](double x) { return std::exp(x); }, -700, 700, 2},
        {exactLog, [](double x) { return std::log(x); }, 0.25, 4, 2},
        {exactLog, [](double x) { return std::log(x); }, 1e-300, 1e300, 2},
    };
    // The fixed seed makes a failure repeatable with the same standard library. One generator
    // serves all the ranges in turn, so adding or moving a row changes the samples of those after
    // it.
    std::mt19937_64 random(35);
    for (const auto& r : ranges) {
        std::uniform_real_distribution<double> pick(r.low, r.high);
        // Only the worst sample is kept, with its argument, so a bad range gives one message that
        // names a place to look and not thousands.
        int64_t worst = 0;
        double worstAt = 0;
        for (int i = 0; i < 100000; ++i) {
            const double x = pick(random);
            const int64_t d = ulps(r.exact(x), r.library(x));
            if (d > worst) {
                worst = d;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, r.allowed) << "in [" << r.low << ", " << r.high << "] at " << worstAt;
    }

    // Both coordinates take either sign, so all four quadrants are sampled. exactAtan2 and
    // exactHypot share one worst value, and a failure here does not tell which of them caused it.
    std::uniform_real_distribution<double> coordinate(-100, 100);
    int64_t worst = 0;
    for (int i = 0; i < 100000; ++i) {
        const double y = coordinate(random), x = coordinate(random);
        worst = std::max(worst, ulps(exactAtan2(y, x), std::atan2(y, x)));
        worst = std::max(worst, ulps(exactHypot(y, x), std::hypot(y, x)));
    }
    EXPECT_LE(worst, 3);
}

TEST(ExactMath, Atan2ByQuadrantZeroAndInfinity)
{
    // The sign of y chooses the upper or lower half, even when y is zero, and the sign of a zero x
    // chooses between 0 and pi: (0.0, 0.0) gives 0.0 but (0.0, -0.0) gives PI. Negative zeros need
    // their decimal point, since -0 is an integer and has no sign to keep.
    const struct {
        double y, x, expected;
    } cases[] = {
        {1, 1, PI / 4},        {1, -1, 3 * PI / 4},   {-1, -1, -3 * PI / 4}, {-1, 1, -PI / 4},
        {0.0, 1, 0.0},         {-0.0, 1, -0.0},       {0.0, -1, PI},         {-0.0, -1, -PI},
        {0.0, 0.0, 0.0},       {-0.0, 0.0, -0.0},     {0.0, -0.0, PI},       {-0.0, -0.0, -PI},
        {1, 0.0, PI / 2},      {1, -0.0, PI / 2},     {-1, 0.0, -PI / 2},    {-1, -0.0, -PI / 2},
        {INF, 5, PI / 2},      {-INF, -5, -PI / 2},   {3, INF, 0.0},         {-3, INF, -0.0},
        {3, -INF, PI},         {-3, -INF, -PI},       {INF, INF, PI / 4},    {-INF, -INF, -3 * PI / 4},
        // A quotient that overflows or vanishes still lands in the right quadrant.
        {1e300, -1e-300, PI / 2}, {-1e-300, -1e300, -PI},
        {NaN, 1, NaN},         {1, NaN, NaN},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(close(exactAtan2(c.y, c.x), c.expected)) << "atan2(" << c.y << ", " << c.x << ")";
}

TEST(ExactMath, EdgesOfTheOtherFunctions)
{
    // Several arguments sit just past a limit. 1.0000000000000002 is the next double above 1. The
    // largest double has a logarithm of about 709.78, so exp(710) overflows, while exp(-746) is
    // less than half the smallest subnormal and rounds to 0. An infinite side makes the hypotenuse
    // infinite even when the other is NaN.
    const struct {
        const char* what;
        double got, expected;
    } cases[] = {
        {"sin -0", exactSin(-0.0), -0.0},
        {"tan -0", exactTan(-0.0), -0.0},
        {"cos 0", exactCos(0.0), 1.0},
        {"sin inf", exactSin(INF), NaN},
        {"cos -inf", exactCos(-INF), NaN},
        {"tan nan", exactTan(NaN), NaN},
        {"atan -0", exactAtan(-0.0), -0.0},
        {"atan inf", exactAtan(INF), PI / 2},
        {"atan -inf", exactAtan(-INF), -PI / 2},
        {"asin -0", exactAsin(-0.0), -0.0},
        {"asin above 1", exactAsin(1.0000000000000002), NaN},
        {"acos 1", exactAcos(1.0), 0.0},
        {"acos below -1", exactAcos(-1.5), NaN},
        {"exp 0", exactExp(0.0), 1.0},
        {"exp -0", exactExp(-0.0), 1.0},
        {"exp overflow", exactExp(710.0), INF},
        {"exp inf", exactExp(INF), INF},
        {"exp -inf", exactExp(-INF), 0.0},
        {"exp underflow", exactExp(-746.0), 0.0},
        {"log 1", exactLog(1.0), 0.0},
        {"log 0", exactLog(0.0), -INF},
        {"log -0", exactLog(-0.0), -INF},
        {"log below 0", exactLog(-1.0), NaN},
        {"log inf", exactLog(INF), INF},
        {"log of the smallest subnormal", exactLog(0x1p-1074), -0x1.74385446d71c3p+9},
        {"hypot 3 4", exactHypot(3, -4), 5.0},
        {"hypot 0 0", exactHypot(-0.0, 0.0), 0.0},
        {"hypot inf nan", exactHypot(NaN, -INF), INF},
        {"hypot nan", exactHypot(NaN, 1), NaN},
        // Squares that would overflow or vanish.
        {"hypot huge", exactHypot(3e300, 4e300), 5e300},
        {"hypot tiny", exactHypot(3e-300, 4e-300), 5e-300},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(close(c.got, c.expected)) << c.what;

    // Angles beyond a million turns are reduced through an exact remainder: not the true sine
    // any more, but a sine and cosine of one angle, in range.
    for (double x : {1e7, -3e15, 1e22, 1.7e308}) {
        // The squares add up to 1 only if both functions reduce x to the same angle, so a change
        // to the reduction of one must be made in the other.
        const double s = exactSin(x), c = exactCos(x);
        EXPECT_LE(std::fabs(s), 1.0) << x;
        EXPECT_NEAR(s * s + c * c, 1.0, 1e-15) << x;
    }
}

TEST(ExactMath, PowersFollowTheCLibrarysSpecialCases)
{
    // A power of 0 gives 1 even for NaN, and so does a base of 1 with any exponent listed. A
    // negative base keeps its sign only under an odd whole exponent: 1e10 + 1 is still exact as a
    // double and odd, so -2 to that power is -INF. 1e22 is the largest power of ten that a double
    // holds exactly.
    const struct {
        double x, y, expected;
    } cases[] = {
        {NaN, 0.0, 1},          {1, NaN, 1},           {1, INF, 1},            {NaN, 2, NaN},
        {2, NaN, NaN},          {-1, INF, 1},          {0.5, INF, 0},          {0.5, -INF, INF},
        {2, INF, INF},          {2, -INF, 0},          {0.0, 3, 0.0},          {-0.0, 3, -0.0},
        {-0.0, 2, 0.0},         {-0.0, -3, -INF},      {0.0, -2, INF},         {-0.0, 0.5, 0.0},
        {INF, 2, INF},          {-INF, 3, -INF},       {-INF, 2, INF},         {-INF, -3, -0.0},
        {INF, -0.5, 0.0},       {-2, 0.5, NaN},        {-2, 3, -8},            {-2, -2, 0.25},
        // Whole exponents multiply out, exactly where the power is representable.
        {2, 10, 1024},          {2, -1022, 0x1p-1022}, {1.5, 2, 2.25},         {-3, 5, -243},
        {10, 22, 1e22},         {2, 1e10, INF},        {-2, 1e10 + 1, -INF},   {0.5, 1e10, 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same(exactPow(c.x, c.y), c.expected)) << "pow(" << c.x << ", " << c.y << ")";
}

// The builds of both compilers at every optimisation level run this suite: where one of them
// computes another bit, the match would part between two devices.
TEST(ExactMath, TheSameBitsInEveryBuild)
{
    // These are the functions' own results, not the true values: exactSin(-2.5) is one unit away
    // from its truth in the first table, and exactPow(0.3, 17.3) ten. Even a change that makes a
    // function more accurate will therefore fail here, and it alters results that every build has
    // to share.
    const struct {
        double got, expected;
    } cases[] = {
        {exactSin(1e22), 0x1.bf809b25497f6p-1},
        {exactSin(-2.5), -0x1.326af0dcfcabp-1},
        {exactCos(1234567.0), -0x1.dcc924dc7eea8p-1},
        {exactTan(1.2), 0x1.493c43acb164cp+1},
        {exactAtan2(-3.0, -4.0), -0x1.3fc176b7a856p+1},
        {exactAsin(0.45690347682430033), 0x1.e5e63246b7bccp-2},
        {exactExp(54.43583306493349), 0x1.72c03b668bcecp+78},
        {exactLog(1.5527917191115173), 0x1.c29da039278f9p-2},
        {exactPow(0.3, 17.3), 0x1.eebaac5c09a92p-31},
        {exactPow(1.007, 612.5), 0x1.1ed222a8ae9b8p+6},
        {exactHypot(3e-320, 4e-320), 5e-320},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(same(cases[i].got, cases[i].expected)) << "case " << i;
}
