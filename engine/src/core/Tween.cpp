/*
 * Computes eased values and runs the life of a tween. Start or Deserialize fills the state, and
 * Update adds the time step, turns the accumulated time into a position on the curve and writes
 * the result of EasedValue through Out(), which is the target or, without one, m_value. EasedValue
 * splits the easing number into a family and a variant for curve(). Stop, Complete and Revert
 * share End. Serialize and Deserialize must keep the same field order, because the line carries no
 * field names.
 */
#include "Tween.h"

#include "core/math/exactMath.h"
#include "core/tokens.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Indexed by TWEEN_TYPE, so the order must match the enum. Serialize writes these names, and a
// renamed entry would make earlier lines load as LINEAR.
const char* const TWEEN_NAMES[TWEEN_TYPE_COUNT] = {
    "LINEAR",
    "INQUAD", "OUTQUAD", "INOUTQUAD", "OUTINQUAD",
    "INCUBIC", "OUTCUBIC", "INOUTCUBIC", "OUTINCUBIC",
    "INQUART", "OUTQUART", "INOUTQUART", "OUTINQUART",
    "INQUINT", "OUTQUINT", "INOUTQUINT", "OUTINQUINT",
    "INSINE", "OUTSINE", "INOUTSINE", "OUTINSINE",
    "INEXPO", "OUTEXPO", "INOUTEXPO", "OUTINEXPO",
    "INCIRC", "OUTCIRC", "INOUTCIRC", "OUTINCIRC",
    "INELASTIC", "OUTELASTIC", "INOUTELASTIC", "OUTINELASTIC",
    "INBACK", "OUTBACK", "INOUTBACK", "OUTINBACK",
    "INBOUNCE", "OUTBOUNCE", "INOUTBOUNCE", "OUTINBOUNCE",
    "BEZIER",
};

constexpr double HALF_PI = 1.5707963267948966;
constexpr double TWO_PI = 6.283185307179586;
// Closeness at which EXPO and ELASTIC return the exact end values. EXPO compares it with time,
// ELASTIC partly with fractions of the duration.
constexpr double EDGE = 0.0001;

// EasedValue casts numbers to these two enums, so both must follow the order of TWEEN_TYPE:
// families in sequence, each with its four variants.
enum Family { QUAD, CUBIC, QUART, QUINT, SINE, EXPO, CIRC, ELASTIC, BACK, BOUNCE };
enum Variant { IN, OUT, INOUT, OUTIN };

// Compares with the exact marker value, so 0 counts as a given parameter.
bool given(double parameter)
{
    return parameter != TWEEN_DEFAULT_PARAMETER;
}

struct Parameters {
    double amplitude, overshoot, period;
};

// Four parabolas for w from 0 to 1, meeting at height 1. The first is the fall and ignores a; the
// others dip to 1 - a/4, 1 - a/16 and 1 - a/64. With a = 1 the second starts at 8/11 - 4/11 =
// 4/11, where 7.5625 * (2/11)^2 = 0.25 cancels the dip.
double bounce(double w, double a)
{
    if (w < 0.36363636363636365)
        return 7.5625 * w * w;
    if (w < 0.7272727272727273) {
        w -= 0.5454545454545454;
        return 7.5625 * a * w * w + 1 - 0.25 * a;
    }
    if (w < 0.9090909090909091) {
        w -= 0.8181818181818182;
        return 7.5625 * a * w * w + 1 - 0.0625 * a;
    }
    w -= 0.9545454545454546;
    return 7.5625 * a * w * w + 1 - 0.015625 * a;
}

// One family's curve over the whole duration D: position x, start s, change c.
double curve(Family family, Variant variant, double x, double s, double c, double D, const Parameters& p)
{
    // v runs from 0 to 1 over the duration and h from 0 to 2, so h < 1 marks the first half of an
    // INOUT curve. D must not be 0; Update stops such a tween before it gets here.
    const double v = x / D;
    const double h = x / (D / 2);
    switch (family) {
    case QUAD:
        if (variant == IN) return c * v * v + s;
        if (variant == OUT) return -c * v * (v - 2) + s;
        // Both halves give c / 2 + s at h = 1. With s = 0, c = 10, D = 4 and x = 3, h is 1.5 and
        // the result is -5 * (0.5 * -1.5 - 1) = 8.75.
        return h < 1 ? c / 2 * h * h + s : -c / 2 * ((h - 1) * (h - 3) - 1) + s;
    case CUBIC:
        if (variant == IN) return c * v * v * v + s;
        if (variant == OUT) return c * (exactPow(v - 1, 3) + 1) + s;
        return h < 1 ? c / 2 * h * h * h + s : c / 2 * (exactPow(h - 2, 3) + 2) + s;
    case QUART:
        if (variant == IN) return c * exactPow(v, 4) + s;
        if (variant == OUT) return -c * (exactPow(v - 1, 4) - 1) + s;
        return h < 1 ? c / 2 * exactPow(h, 4) + s : -c / 2 * (exactPow(h - 2, 4) - 2) + s;
    case QUINT:
        if (variant == IN) return c * exactPow(v, 5) + s;
        if (variant == OUT) return c * (exactPow(v - 1, 5) + 1) + s;
        return h < 1 ? c / 2 * exactPow(h, 5) + s : c / 2 * (exactPow(h - 2, 5) + 2) + s;
    case SINE:
        if (variant == IN) return -c * exactCos(v * HALF_PI) + c + s;
        if (variant == OUT) return c * exactSin(v * HALF_PI) + s;
        return -c / 2 * (exactCos(M_PI * x / D) - 1) + s;
    case EXPO:
        // The power never reaches 0: at v = 0 it is still 2^-10, about 0.001 of the change. The
        // edge tests pin the ends to exactly s and s + c.
        if (variant == IN) return x <= EDGE ? s : c * exactPow(2, 10 * (v - 1)) + s;
        if (variant == OUT) return D - x <= EDGE ? s + c : c * (1 - exactPow(2, -10 * v)) + s;
        if (x <= EDGE) return s;
        if (D - x <= EDGE) return s + c;
        return h < 1 ? c / 2 * exactPow(2, 10 * (h - 1)) + s : c / 2 * (2 - exactPow(2, -10 * (h - 1))) + s;
    case CIRC:
        // The roots need v within 0 to 1, or h within 0 to 2; beyond that they would be NaN.
        if (variant == IN) return -c * (std::sqrt(1 - v * v) - 1) + s;
        if (variant == OUT) return c * std::sqrt(1 - (v - 1) * (v - 1)) + s;
        return h < 1 ? -c / 2 * (std::sqrt(1 - h * h) - 1) + s : c / 2 * (std::sqrt(1 - (h - 2) * (h - 2)) + 1) + s;
    case ELASTIC: {
        const double period = given(p.period) ? p.period : 0.3 * D;
        const double A = given(p.amplitude) ? p.amplitude : c;
        // For this family the overshoot parameter is the phase shift of the wave. A quarter period
        // puts the sine at -1 where the swing is largest, so with the default amplitude c the
        // curve meets its end value.
        const double q = given(p.overshoot) ? p.overshoot : period / 4;
        if (x <= EDGE)
            return s;
        if (variant == IN)
            return 1 - v <= EDGE ? s + c : -A * exactPow(2, 10 * (v - 1)) * exactSin((D * (v - 1) - q) * TWO_PI / period) + s;
        if (variant == OUT)
            return 1 - v <= EDGE ? s + c : A * exactPow(2, -10 * v) * exactSin((D * v - q) * TWO_PI / period) + c + s;
        if (2 - h <= EDGE)
            return s + c;
        // Both halves share this wave. At h = 1 with the defaults it is -1, and each half then
        // gives c / 2 + s.
        const double wave = exactSin((D * (h - 1) - q) * TWO_PI / period);
        return h < 1 ? -A / 2 * exactPow(2, 10 * (h - 1)) * wave + s : A / 2 * exactPow(2, -10 * (h - 1)) * wave + c + s;
    }
    case BACK: {
        // IN first moves away from the end value: the last factor is negative while v < k / (k +
        // 1), about 0.63 for the default.
        const double k = given(p.overshoot) ? p.overshoot : 1.70158;
        if (variant == IN) return c * v * v * ((k + 1) * v - k) + s;
        if (variant == OUT) return c * ((v - 1) * (v - 1) * ((k + 1) * (v - 1) + k) + 1) + s;
        // The default is 1.70158 * 1.525, the same scaling a given overshoot gets.
        const double k2 = given(p.overshoot) ? p.overshoot * 1.525 : 2.5949095;
        if (h < 1)
            return c / 2 * h * h * ((k2 + 1) * h - k2) + s;
        return c / 2 * ((h - 2) * (h - 2) * ((k2 + 1) * (h - 2) + k2) + 2) + s;
    }
    case BOUNCE: {
        const double a = given(p.amplitude) ? p.amplitude : 1;
        // IN is OUT mirrored in time and value. INOUT below plays IN and then OUT, each at double
        // speed over half of the change.
        if (variant == IN) return c - c * bounce((D - x) / D, a) + s;
        if (variant == OUT) return c * bounce(v, a) + s;
        if (x < D / 2)
            return (c - c * bounce((D - 2 * x) / D, a)) / 2 + s;
        return c / 2 * bounce((2 * x - D) / D, a) + c / 2 + s;
    }
    }
    // Reached only by a family value outside the enum; it falls back to a straight line.
    return c * v + s;
}

// Seventeen significant digits bring a finite double back unchanged when readNumber parses it.
std::string formatNumber(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", 17, value);
    return text;
}

// The whole token must be used up, so "1x" fails. strtod also accepts "inf" and "nan", which is
// why a restored duration is checked again in Update.
bool readNumber(const char* token, double* out)
{
    if (!*token)
        return false;
    char* end = nullptr;
    *out = std::strtod(token, &end);
    return *end == '\0';
}

// A whole number written in decimal digits alone (leading zeros allowed).
bool readDigits(const char* token, long* out)
{
    // Eighteen digits fit a 64-bit long, so strtol cannot overflow there. Signs are refused
    // because they are not digits.
    if (!*token || std::strspn(token, "0123456789") != std::strlen(token) || std::strlen(token) > 18)
        return false;
    *out = std::strtol(token, nullptr, 10);
    return true;
}

// "0", "1" and "01" pass, "2" fails. The output is written only on success.
bool readFlag(const char* token, bool* out)
{
    long value = 0;
    if (!readDigits(token, &value) || value > 1)
        return false;
    *out = value == 1;
    return true;
}

} // namespace

Tween::Tween(const Tween& other)
{
    *this = other;
}

Tween& Tween::operator=(const Tween& other)
{
    // Without this test, assigning a tween to itself would drop its target.
    if (&other == this)
        return *this;
    m_activeFlag = other.m_activeFlag;
    m_pausedFlag = other.m_pausedFlag;
    m_value = other.m_value;
    m_startValue = other.m_startValue;
    m_endValue = other.m_endValue;
    m_easing = other.m_easing;
    m_loopFlag = other.m_loopFlag;
    m_bounceFlag = other.m_bounceFlag;
    m_amplitude = other.m_amplitude;
    m_overshoot = other.m_overshoot;
    m_period = other.m_period;
    m_bezierCurveString = other.m_bezierCurveString;
    m_timeDuration = other.m_timeDuration;
    m_timeAccumulator = other.m_timeAccumulator;
    m_timeDirection = other.m_timeDirection;
    m_vertexList.Assign(other.m_vertexList);
    // Two tweens must not drive the same number, so the copy falls back to its own m_value, which
    // is the source's field and not the number its target held.
    m_target = nullptr;
    return *this;
}

// The point storage is kept and only its count drops to 0; Release gives the storage back.
void Tween::Clear()
{
    const double value = m_value;
    m_activeFlag = m_pausedFlag = m_loopFlag = m_bounceFlag = false;
    m_target = nullptr;
    m_startValue = m_endValue = m_amplitude = m_overshoot = m_period = 0;
    m_easing = TWEEN_LINEAR;
    m_bezierCurveString.clear();
    m_vertexList.count = 0;
    m_timeDuration = m_timeAccumulator = m_timeDirection = 0;
    m_value = value;
}

void Tween::Release()
{
    Clear();
    // clear() may keep the capacity, while swapping with an empty temporary hands the block over
    // to be freed.
    std::string().swap(m_bezierCurveString);
    m_vertexList.Free();
}

// Release runs first, so a refused duration leaves an inactive tween without target. bezierCurve
// must not refer to this tween's own m_bezierCurveString, which is emptied before it is read.
void Tween::Start(double* target, double endValue, double duration, TWEEN_TYPE easing, bool loop, bool bounce,
                  double amplitude, double overshoot, double period, const std::string& bezierCurve)
{
    Release();
    // Written as a negation so that NaN is refused too.
    if (!(duration > 0))
        return;
    m_activeFlag = true;
    m_pausedFlag = false;
    m_target = target;
    // Must follow the target assignment, since Out() depends on it. Without a target the start is
    // the m_value that Release left untouched.
    m_startValue = *Out();
    m_endValue = endValue;
    m_easing = easing;
    m_loopFlag = loop;
    m_bounceFlag = bounce;
    m_amplitude = amplitude;
    m_overshoot = overshoot;
    m_period = period;
    // The text is kept only if it parsed, so text and points stay in step.
    if (easing == TWEEN_BEZIER && ParseBezierStringIntoVertexList(*this, bezierCurve))
        m_bezierCurveString = bezierCurve;
    m_timeDuration = duration;
    m_timeAccumulator = 0;
    m_timeDirection = 1;
}

void Tween::Update(double dt)
{
    // A NaN or infinite step would spoil the accumulator for every later update.
    if (!m_activeFlag || m_pausedFlag || !std::isfinite(dt))
        return;
    const double D = m_timeDuration;
    // A restored tween may carry a duration that cannot run.
    if (!(D > 0) || !std::isfinite(D)) {
        m_activeFlag = false;
        return;
    }
    // The accumulator counts time within the current pass in either direction; a backward pass
    // measures its position from D.
    m_timeAccumulator += dt;
    const bool forwards = m_timeDirection > 0;
    double t;
    if (m_timeAccumulator < D) {
        t = forwards ? m_timeAccumulator : D - m_timeAccumulator;
    } else if (!m_loopFlag) {
        // Clamped so that a finished tween reports no time left and a complete fraction of 1.
        m_timeAccumulator = D;
        m_activeFlag = false;
        t = forwards ? D : 0;
    } else {
        // Every whole pass past an end restarts (or, bouncing, turns back); a large step may
        // pass several ends at once.
        const double passes = std::floor(m_timeAccumulator / D);
        m_timeAccumulator = std::fmod(m_timeAccumulator, D);
        const double r = m_timeAccumulator;
        if (m_bounceFlag) {
            // Computed in double, as the number of passes may exceed an integer's range.
            const bool oddPasses = std::fmod(passes, 2) == 1;
            // Direction of the last pass completed; the new pass starts from the end that one
            // reached. With D = 2 and 5 accumulated going forwards, passes is 2 and r is 1: the
            // last full pass ran backwards, so t = 1 and the direction stays. With 3 accumulated,
            // one pass is done, t = 2 - 1 = 1 and the direction flips.
            const bool lastForwards = oddPasses ? forwards : !forwards;
            t = lastForwards ? D - r : r;
            if (oddPasses)
                m_timeDirection = -m_timeDirection;
        } else {
            // Landing exactly on D gives r = 0, so a forward loop shows the start value, not the
            // end value.
            t = forwards ? r : D - r;
        }
    }
    *Out() = EasedValue(t);
}

// t is a position from 0 to the duration, already turned round by Update for a backward pass.
double Tween::EasedValue(double t) const
{
    const double B = m_startValue;
    const double C = m_endValue - B;
    const double D = m_timeDuration;
    // LINEAR and BEZIER both take the straight line, which leaves 1 to 40 for the split below.
    if (m_easing <= TWEEN_LINEAR || m_easing >= TWEEN_BEZIER)
        return C * (t / D) + B;
    // OUTCUBIC is 6: (6 - 1) / 4 = 1 is CUBIC and (6 - 1) % 4 = 1 is OUT.
    const Family family = Family((m_easing - 1) / 4);
    const Variant variant = Variant((m_easing - 1) % 4);
    const Parameters parameters = {m_amplitude, m_overshoot, m_period};
    if (variant != OUTIN)
        return curve(family, variant, t, B, C, D, parameters);
    // OUTIN is built from two full curves at double speed, each over half of the change. At t = D
    // / 2 the second starts at B + C / 2, where the first ends.
    if (t < D / 2)
        return curve(family, OUT, 2 * t, B, C / 2, D, parameters);
    return curve(family, IN, 2 * t - D, B + C / 2, C / 2, D, parameters);
}

// Resetting the accumulator makes GetPercentComplete return 0 after Stop, Complete or Revert,
// unlike a tween that ran out in Update. The target stays attached.
void Tween::End(double value)
{
    m_activeFlag = false;
    *Out() = value;
    m_timeAccumulator = 0;
    m_timeDirection = 1;
}

void Tween::Stop()
{
    End(GetValue());
}

void Tween::Complete()
{
    End(m_endValue);
}

void Tween::Revert()
{
    End(m_startValue);
}

// Measures the current pass, so it starts again from 0 with each loop.
double Tween::GetPercentComplete() const
{
    return m_timeDuration > 0 ? m_timeAccumulator / m_timeDuration : 0;
}

std::string Tween::Serialize() const
{
    std::string line = "TWEEN 1";
    line += m_activeFlag ? " 1" : " 0";
    line += m_pausedFlag ? " 1" : " 0";
    // Only a target's number is saved; without a target m_value is not written and "NULL" takes
    // its place.
    line += " " + (m_target ? formatNumber(*m_target) : std::string("NULL"));
    for (double number : {m_startValue, m_endValue})
        line += " " + formatNumber(number);
    line += std::string(" ") + GetTweenTypeName(m_easing);
    line += m_loopFlag ? " 1" : " 0";
    line += m_bounceFlag ? " 1" : " 0";
    for (double number : {m_amplitude, m_overshoot, m_period, m_timeDuration, m_timeAccumulator, m_timeDirection})
        line += " " + formatNumber(number);
    // Goes last because curve text may contain spaces, and the reader takes all that remains of
    // the line.
    line += " " + (m_easing == TWEEN_BEZIER ? m_bezierCurveString : std::string("[]"));
    return line;
}

bool Tween::Deserialize(double* target, const std::string& text)
{
    Release();
    if (!target)
        return false;
    m_target = target;
    // Empty text is valid: the tween stays inactive but bound to the target.
    if (text.empty())
        return true;

    constexpr int TOKEN_SIZE = 1024;
    char token[TOKEN_SIZE];
    const char* p = text.c_str();
    // Each call overwrites token and moves p on, so the calls must stay in field order; the ||
    // chains keep it by evaluating from left to right.
    auto next = [&]() -> const char* {
        p = getDelimitedToken(' ', p, token, -1, nullptr, TOKEN_SIZE);
        return token;
    };
    auto fail = [this] {
        Release();
        return false;
    };

    long version = 0;
    double value = 0;
    if (strcasecmp(next(), "TWEEN") != 0 || !readDigits(next(), &version) || version != 1)
        return fail();
    if (!readFlag(next(), &m_activeFlag) || !readFlag(next(), &m_pausedFlag))
        return fail();
    // "NULL" leaves the target's number as it was.
    if (strcasecmp(next(), "NULL") != 0) {
        if (!readNumber(token, &value))
            return fail();
        *target = value;
    }
    // The last test only asks for a non-empty kind name; an unknown one becomes LINEAR.
    if (!readNumber(next(), &m_startValue) || !readNumber(next(), &m_endValue) || !*next())
        return fail();
    m_easing = GetTweenTypeFromName(token);
    if (!readFlag(next(), &m_loopFlag) || !readFlag(next(), &m_bounceFlag))
        return fail();
    for (double* number : {&m_amplitude, &m_overshoot, &m_period, &m_timeDuration, &m_timeAccumulator, &m_timeDirection})
        if (!readNumber(next(), number))
            return fail();

    const std::string rest = skipSpaces(p);
    // A curve that does not parse, such as "[]", is no failure: the tween is restored with no
    // points and empty text.
    if (ParseBezierStringIntoVertexList(*this, rest))
        m_bezierCurveString = rest;
    return true;
}

const char* GetTweenTypeName(int kind)
{
    if (kind < 0 || kind >= TWEEN_TYPE_COUNT)
        return "(ERROR: UNKNOWN TWEEN TYPE)";
    return TWEEN_NAMES[kind];
}

TWEEN_TYPE GetTweenTypeFromName(const char* name)
{
    if (!name)
        return TWEEN_LINEAR;
    for (int kind = 0; kind < TWEEN_TYPE_COUNT; ++kind)
        if (strcasecmp(name, TWEEN_NAMES[kind]) == 0)
            return TWEEN_TYPE(kind);
    return TWEEN_LINEAR;
}

bool ParseBezierStringIntoVertexList(Tween& tween, const std::string& text)
{
    DynArray16& list = tween.m_vertexList;
    // Emptied first, so every early return leaves no points behind.
    list.count = 0;
    if (text.empty() || strcasecmp(text.c_str(), "[]") == 0)
        return false;

    // A number is an optional digit, an optional decimal point and any digits, taken from the
    // left; every other character only separates numbers. Scanned by hand: a regular expression
    // recurses once per character, and a long text would overflow the stack.
    const auto isDigit = [&text](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::vector<double> numbers;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        if (isDigit(i))
            ++i;
        if (i < text.size() && text[i] == '.')
            ++i;
        while (isDigit(i))
            ++i;
        // Nothing matched, so the separator is stepped over; without this the loop would never
        // advance.
        if (i == start) {
            ++i;
            continue;
        }
        const std::string match = text.substr(start, i - start);
        // A lone decimal point is no number: the curve text is rejected.
        if (match == ".")
            return false;
        numbers.push_back(std::strtod(match.c_str(), nullptr));
    }
    // Six numbers make three points, the unit a curve text is built from; 12 numbers give 6
    // points.
    if (numbers.empty() || numbers.size() % 6 != 0)
        return false;
    list.Resize(int32_t(numbers.size() / 2));
    for (size_t i = 0; i < numbers.size() / 2; ++i)
        list.data[i] = {numbers[2 * i], numbers[2 * i + 1]};
    return true;
}

// t is not clamped: from 0 to 10, a t of 1.5 gives 15.
Point2d lerpPoint(double x0, double y0, double x1, double y1, double t)
{
    // Kept in memory: g++ 12 at -O2 vectorises the pair and drops the rounding to float.
    volatile float x = float(x0 + (x1 - x0) * t);
    volatile float y = float(y0 + (y1 - y0) * t);
    return {x, y};
}
