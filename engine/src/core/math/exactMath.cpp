#include "exactMath.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// pi/2 in three pieces of 33 bits each and the rest: k times the first or the second is exact
// for k up to 2^20, so x - k pi/2 loses nothing to cancellation for |x| up to about 1.6 million,
// and an angle next to a multiple of pi/2 keeps its small sine or cosine.
constexpr double PIO2_1 = 0x1.921fb544p+0;
constexpr double PIO2_2 = 0x1.0b4611a6p-34;
constexpr double PIO2_3 = 0x1.3198a2ep-69;
constexpr double PIO2_4 = 0x1.b839a252049c1p-104;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double MOST_REDUCED = 0x1p20 * PIO2_1;
// Larger angles are first brought into one turn of this (exact) remainder: still the same bits
// everywhere, though no longer the true sine of so large an angle.
constexpr double TWO_PI = 0x1.921fb54442d18p+2;

// The nearest doubles to these angles, and what they leave out.
constexpr double PI_HI = 0x1.921fb54442d18p+1, PI_LO = 0x1.1a62633145c07p-53;
constexpr double PIO2_HI = 0x1.921fb54442d18p+0, PIO2_LO = 0x1.1a62633145c07p-54;
constexpr double PIO4 = 0x1.921fb54442d18p-1;
constexpr double THREE_PIO4 = 0x1.2d97c7f3321d2p+1;
constexpr double PIO6_HI = 0x1.0c152382d7366p-1, PIO6_LO = -0x1.ee6913347c2a6p-55;
constexpr double SQRT3 = 0x1.bb67ae8584caap+0;
constexpr double TAN_PI_12 = 0x1.126145e9ecd56p-2;

// ln 2 in a piece of 33 bits (k times it is exact for any exponent k of a double) and the rest.
constexpr double LN2_HI = 0x1.62e42fefp-1, LN2_LO = 0x1.473de6af278edp-34;
constexpr double INV_LN2 = 0x1.71547652b82fep+0;
constexpr double SQRT_HALF = 0x1.6a09e667f3bcdp-1;
// exp overflows above ln(largest double) and is below half the smallest subnormal here.
constexpr double EXP_OVERFLOW = 709.782712893384;
constexpr double EXP_UNDERFLOW = -745.1332191019412;

// p(z) = c[0] + c[1] z + ... by Horner's rule.
template <size_t N>
double polynomial(const double (&c)[N], double z)
{
    double p = c[N - 1];
    for (size_t i = N - 1; i-- > 0;)
        p = p * z + c[i];
    return p;
}

// The Taylor series on |r| <= pi/4, up to the first term below a twentieth of the last place.
// sin r = r + r z (-1/3! + z/5! - ...), z = r^2
constexpr double SIN_SERIES[] = {-1.0 / 6.0,
                                 1.0 / 120.0,
                                 -1.0 / 5040.0,
                                 1.0 / 362880.0,
                                 -1.0 / 39916800.0,
                                 1.0 / 6227020800.0,
                                 -1.0 / 1307674368000.0,
                                 1.0 / 355687428096000.0};
// cos r = 1 + z (-1/2! + z/4! - ...)
constexpr double COS_SERIES[] = {-1.0 / 2.0,
                                 1.0 / 24.0,
                                 -1.0 / 720.0,
                                 1.0 / 40320.0,
                                 -1.0 / 3628800.0,
                                 1.0 / 479001600.0,
                                 -1.0 / 87178291200.0,
                                 1.0 / 20922789888000.0,
                                 -1.0 / 6402373705728000.0};
// atan t = t + t z (-1/3 + z/5 - ...) on |t| <= tan(pi/12)
constexpr double ATAN_SERIES[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13, -1.0 / 15,
                                  1.0 / 17,  -1.0 / 19, 1.0 / 21, -1.0 / 23, 1.0 / 25, -1.0 / 27, 1.0 / 29};
// e^r = 1 + r + r^2/2! + ... on |r| <= ln(2)/2
constexpr double EXP_SERIES[] = {1.0,
                                 1.0,
                                 1.0 / 2.0,
                                 1.0 / 6.0,
                                 1.0 / 24.0,
                                 1.0 / 120.0,
                                 1.0 / 720.0,
                                 1.0 / 5040.0,
                                 1.0 / 40320.0,
                                 1.0 / 362880.0,
                                 1.0 / 3628800.0,
                                 1.0 / 39916800.0,
                                 1.0 / 479001600.0,
                                 1.0 / 6227020800.0,
                                 1.0 / 87178291200.0};
// ln((1 + s) / (1 - s)) = 2s + s z (2/3 + 2z/5 + ...) on |s| <= 3 - 2 sqrt(2)
constexpr double LOG_SERIES[] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11, 2.0 / 13,
                                 2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21, 2.0 / 23};

double sinKernel(double r)
{
    // Below this, sin r rounds to r (and -0 stays -0).
    if (std::fabs(r) < 0x1p-27)
        return r;
    const double z = r * r;
    return r + r * z * polynomial(SIN_SERIES, z);
}

double cosKernel(double r)
{
    const double z = r * r;
    return 1.0 + z * polynomial(COS_SERIES, z);
}

// x = k pi/2 + r with |r| at most about pi/4; answers k mod 4.
int reduceQuarterTurns(double x, double& r)
{
    if (std::fabs(x) <= PIO4) {
        r = x;
        return 0;
    }
    if (!(std::fabs(x) < MOST_REDUCED))
        x = std::fmod(x, TWO_PI);
    const double k = std::floor(x * TWO_OVER_PI + 0.5);
    r = (((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3) - k * PIO2_4;
    return int(int64_t(k) & 3);
}

// atan of a value in [0, 1].
double atanOfFraction(double t)
{
    if (t <= TAN_PI_12) {
        const double z = t * t;
        return t + t * z * polynomial(ATAN_SERIES, z);
    }
    // atan t = pi/6 + atan((t sqrt(3) - 1) / (t + sqrt(3))), whose argument is within tan(pi/12).
    const double u = (t * SQRT3 - 1.0) / (t + SQRT3);
    const double z = u * u;
    return PIO6_HI + (PIO6_LO + (u + u * z * polynomial(ATAN_SERIES, z)));
}

bool isWhole(double y)
{
    return std::floor(y) == y;
}

bool isOddWhole(double y)
{
    return isWhole(y) && std::fabs(y) < 0x1p53 && std::fmod(y, 2.0) != 0;
}

// Whole exponents of this size are multiplied out: exact where the powers are representable,
// and no worse than exp(y log x) where they are not.
constexpr double MOST_MULTIPLIED = 1024;

double multipliedPower(double x, uint64_t n)
{
    double result = 1.0;
    while (n) {
        if (n & 1)
            result *= x;
        n >>= 1;
        if (n)
            x *= x;
    }
    return result;
}

} // namespace

double exactSin(double x)
{
    if (!std::isfinite(x))
        return NOT_A_NUMBER;
    double r;
    switch (reduceQuarterTurns(x, r)) {
    case 0: return sinKernel(r);
    case 1: return cosKernel(r);
    case 2: return -sinKernel(r);
    default: return -cosKernel(r);
    }
}

double exactCos(double x)
{
    if (!std::isfinite(x))
        return NOT_A_NUMBER;
    double r;
    switch (reduceQuarterTurns(x, r)) {
    case 0: return cosKernel(r);
    case 1: return -sinKernel(r);
    case 2: return -cosKernel(r);
    default: return sinKernel(r);
    }
}

double exactTan(double x)
{
    if (!std::isfinite(x))
        return NOT_A_NUMBER;
    double r;
    const int quarter = reduceQuarterTurns(x, r);
    return quarter % 2 == 0 ? sinKernel(r) / cosKernel(r) : -cosKernel(r) / sinKernel(r);
}

double exactAsin(double x)
{
    if (!(std::fabs(x) <= 1))
        return NOT_A_NUMBER;
    return exactAtan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double exactAcos(double x)
{
    if (!(std::fabs(x) <= 1))
        return NOT_A_NUMBER;
    return exactAtan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double exactAtan(double x)
{
    if (std::isnan(x))
        return x;
    double a = std::fabs(x);
    double result;
    if (a > 0x1p60)
        result = PIO2_HI;
    else if (a > 1)
        result = PIO2_HI + (PIO2_LO - atanOfFraction(1.0 / a));
    else
        result = atanOfFraction(a);
    return std::signbit(x) ? -result : result;
}

double exactAtan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y))
        return NOT_A_NUMBER;
    double result;
    if (y == 0)
        result = std::signbit(x) ? PI_HI : 0.0;
    else if (x == 0)
        result = PIO2_HI;
    else if (std::isinf(x)) {
        if (std::isinf(y))
            result = x > 0 ? PIO4 : THREE_PIO4;
        else
            result = x > 0 ? 0.0 : PI_HI;
    } else if (std::isinf(y))
        result = PIO2_HI;
    else {
        // A quotient that overflows or underflows still gives the right angle.
        const double z = exactAtan(std::fabs(y / x));
        result = x > 0 ? z : PI_HI + (PI_LO - z);
    }
    return std::signbit(y) ? -result : result;
}

double exactExp(double x)
{
    if (std::isnan(x))
        return x;
    if (x > EXP_OVERFLOW)
        return INFINITE;
    if (x < EXP_UNDERFLOW)
        return 0.0;
    // e^x = 2^k e^r with |r| <= ln(2)/2.
    const double k = std::floor(x * INV_LN2 + 0.5);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    return std::ldexp(polynomial(EXP_SERIES, r), int(k));
}

double exactLog(double x)
{
    if (std::isnan(x) || x < 0)
        return NOT_A_NUMBER;
    if (x == 0)
        return -INFINITE;
    if (std::isinf(x))
        return x;
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)); ln m = ln((1 + s) / (1 - s)) with s = f / (2 + f).
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < SQRT_HALF) {
        m *= 2;
        --e;
    }
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double r = z * polynomial(LOG_SERIES, z);
    // 2s = f - s f, written so that the small terms are added last.
    const double logM = f - s * (f - r);
    return e * LN2_HI + (logM + e * LN2_LO);
}

double exactPow(double x, double y)
{
    if (y == 0 || x == 1)
        return 1.0;
    if (std::isnan(x) || std::isnan(y))
        return NOT_A_NUMBER;
    if (std::isinf(y)) {
        const double a = std::fabs(x);
        if (a == 1)
            return 1.0;
        return (a > 1) == (y > 0) ? INFINITE : 0.0;
    }
    const bool odd = isOddWhole(y);
    if (x == 0 || std::isinf(x)) {
        const double magnitude = (x == 0) == (y > 0) ? 0.0 : INFINITE;
        return odd && std::signbit(x) ? -magnitude : magnitude;
    }
    if (isWhole(y) && std::fabs(y) <= MOST_MULTIPLIED) {
        const double power = multipliedPower(x, uint64_t(std::fabs(y)));
        return y < 0 ? 1.0 / power : power;
    }
    if (x < 0 && !isWhole(y))
        return NOT_A_NUMBER;
    const double magnitude = exactExp(y * exactLog(std::fabs(x)));
    return x < 0 && odd ? -magnitude : magnitude;
}

double exactHypot(double x, double y)
{
    if (std::isinf(x) || std::isinf(y))
        return INFINITE;
    if (std::isnan(x) || std::isnan(y))
        return NOT_A_NUMBER;
    double a = std::fabs(x), b = std::fabs(y);
    if (a < b)
        std::swap(a, b);
    if (a < 0x1p500 && b > 0x1p-500)
        return std::sqrt(a * a + b * b);
    if (a == 0)
        return 0.0;
    // Far from 1 the squares would overflow or vanish.
    const double t = b / a;
    return a * std::sqrt(1.0 + t * t);
}
