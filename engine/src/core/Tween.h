// Animates one number from a start value to an end value over a duration along one of 42
// easing curves, optionally looping and bouncing. The owner advances it with each frame's
// time step; every advance writes the eased value into the target.
#pragma once

#include "core/containers/DynArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

enum TWEEN_TYPE : int32_t {
    TWEEN_LINEAR = 0,
    TWEEN_INQUAD, TWEEN_OUTQUAD, TWEEN_INOUTQUAD, TWEEN_OUTINQUAD,
    TWEEN_INCUBIC, TWEEN_OUTCUBIC, TWEEN_INOUTCUBIC, TWEEN_OUTINCUBIC,
    TWEEN_INQUART, TWEEN_OUTQUART, TWEEN_INOUTQUART, TWEEN_OUTINQUART,
    TWEEN_INQUINT, TWEEN_OUTQUINT, TWEEN_INOUTQUINT, TWEEN_OUTINQUINT,
    TWEEN_INSINE, TWEEN_OUTSINE, TWEEN_INOUTSINE, TWEEN_OUTINSINE,
    TWEEN_INEXPO, TWEEN_OUTEXPO, TWEEN_INOUTEXPO, TWEEN_OUTINEXPO,
    TWEEN_INCIRC, TWEEN_OUTCIRC, TWEEN_INOUTCIRC, TWEEN_OUTINCIRC,
    TWEEN_INELASTIC, TWEEN_OUTELASTIC, TWEEN_INOUTELASTIC, TWEEN_OUTINELASTIC,
    TWEEN_INBACK, TWEEN_OUTBACK, TWEEN_INOUTBACK, TWEEN_OUTINBACK,
    TWEEN_INBOUNCE, TWEEN_OUTBOUNCE, TWEEN_INOUTBOUNCE, TWEEN_OUTINBOUNCE,
    TWEEN_BEZIER,
    TWEEN_TYPE_COUNT
};

// An easing parameter that was not given: the curve uses its default.
constexpr double TWEEN_DEFAULT_PARAMETER = -999999;

class Tween {
public:
    Tween() = default;
    // A copy has every field and the curve, but no target until it is started or restored.
    Tween(const Tween& other);
    Tween& operator=(const Tween& other);

    void Clear();   // everything but m_value
    void Release(); // as Clear, and the curve's storage is freed

    // A null target animates m_value. A duration not above 0 leaves the tween cleared.
    void Start(double* target, double endValue, double duration, TWEEN_TYPE easing, bool loop, bool bounce,
               double amplitude, double overshoot, double period, const std::string& bezierCurve);
    void Update(double dt);

    void Pause() { m_pausedFlag = true; }
    void Resume() { m_pausedFlag = false; }
    void Stop();     // the target stays where it is
    void Complete(); // the target jumps to the end value
    void Revert();   // the target jumps back to the start value

    bool IsMoving() const { return m_activeFlag; }
    bool IsFinished() const { return !m_activeFlag; }
    bool IsPaused() const { return m_pausedFlag; }
    double GetValue() const { return m_target ? *m_target : m_value; }
    double GetTimeLeft() const { return m_timeDuration - m_timeAccumulator; }
    double GetPercentComplete() const; // 0 to 1

    // One line of text: "TWEEN 1 active paused value start end KIND loop bounce amplitude
    // overshoot period duration accumulator direction curve".
    std::string Serialize() const;
    // True when the text was read; false leaves a cleared tween without target.
    bool Deserialize(double* target, const std::string& text);

    const DynArray16& GetVertexList() const { return m_vertexList; }
    // The bytes the tween keeps besides itself: the curve's text and its points. A short text
    // lives inside the string itself.
    size_t HeldBytes() const
    {
        const size_t text = m_bezierCurveString.capacity();
        return (text > std::string().capacity() ? text : 0) + size_t(std::max(m_vertexList.byteSize, 0));
    }

    bool m_activeFlag = false;
    bool m_pausedFlag = false;
    double m_value = 0;
    double m_startValue = 0;
    double m_endValue = 0;
    TWEEN_TYPE m_easing = TWEEN_LINEAR;
    bool m_loopFlag = false;
    bool m_bounceFlag = false;
    double m_amplitude = 0;
    double m_overshoot = 0;
    double m_period = 0;
    std::string m_bezierCurveString;
    double m_timeDuration = 0;
    double m_timeAccumulator = 0;
    double m_timeDirection = 0;

private:
    friend bool ParseBezierStringIntoVertexList(Tween& tween, const std::string& text);

    double* Out() { return m_target ? m_target : &m_value; }
    void End(double value);
    double EasedValue(double t) const;

    double* m_target = nullptr;
    DynArray16 m_vertexList;
};

// "(ERROR: UNKNOWN TWEEN TYPE)" outside 0 to 41.
const char* GetTweenTypeName(int kind);
// Compared without regard to case; LINEAR for a name not in the table.
TWEEN_TYPE GetTweenTypeFromName(const char* name);

// Reads the numbers of a curve text ("[x0, y0, x1, y1, ...]") into the tween's vertex list in
// (x, y) pairs. True when their count is a positive multiple of 6; otherwise the list is
// emptied and the result is false.
bool ParseBezierStringIntoVertexList(Tween& tween, const std::string& text);

// The point a fraction t of the way from (x0, y0) to (x1, y1), in single precision.
Point2d lerpPoint(double x0, double y0, double x1, double y1, double t);
