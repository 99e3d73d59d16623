/*
 * Makes Tween available to scripts as a class they can construct, drive and inspect. Most entries
 * forward straight to the C++ member; the lambdas cover calls whose C++ form takes a pointer or
 * another type. A tween started or deserialized from a script animates its own m_value, as a
 * script has no variable whose address it could give.
 */
#include "tweenScripting.h"

#include "core/Tween.h"

#include "lua/LuaClass.h"

#include <optional>
#include <string>

// Call it once per state, since the bindings refuse a type or name that is already registered.
// GetTweenName and SetByTweenName leave the tween untouched: they only convert between a kind's
// number and its name, and the number can be passed to Start.
void registerTweenScripting(lua_State* L)
{
    // A script can keep any number of tweens, each with a curve text of its own.
    kvlua::Class<Tween>(L, "Tween")
        .constructor<>()
        .countsHeldBytes<&Tween::HeldBytes, &Tween::Release>()
        .method("Clear", &Tween::Clear)
        .method("Release", &Tween::Release)
        .method("Start",
                [](Tween& t, double start, double end, double duration, std::optional<int> kind,
                   std::optional<bool> loop, std::optional<bool> bounce, std::optional<double> amplitude,
                   std::optional<double> overshoot, std::optional<double> period, std::optional<std::string> curve) {
                    // Start receives the address of m_value but no start value, so the value has
                    // to be in place before the call.
                    t.m_value = start;
                    // Left-out arguments get defaults: Start(0, 10, 2) is a linear tween from 0 to
                    // 10 without loop or bounce. Arguments go by position, so a script that gives
                    // only a curve passes nil for those before it.
                    t.Start(&t.m_value, end, duration, TWEEN_TYPE(kind.value_or(TWEEN_LINEAR)), loop.value_or(false),
                            bounce.value_or(false), amplitude.value_or(TWEEN_DEFAULT_PARAMETER),
                            overshoot.value_or(TWEEN_DEFAULT_PARAMETER), period.value_or(TWEEN_DEFAULT_PARAMETER),
                            curve.value_or(""));
                })
        .method("GetValue", &Tween::GetValue)
        .method("Update", &Tween::Update)
        .method("Pause", &Tween::Pause)
        .method("Resume", &Tween::Resume)
        .method("Revert", &Tween::Revert)
        .method("Stop", &Tween::Stop)
        .method("Complete", &Tween::Complete)
        .method("IsMoving", &Tween::IsMoving)
        .method("IsFinished", &Tween::IsFinished)
        .method("IsPaused", &Tween::IsPaused)
        .method("GetTimeLeft", &Tween::GetTimeLeft)
        .method("GetPercentComplete", &Tween::GetPercentComplete)
        .method("Serialize", &Tween::Serialize)
        .method("Deserialize", [](Tween& t, const std::string& text) { return t.Deserialize(&t.m_value, text); })
        .method("GetTweenName", [](Tween&, int kind) { return std::string(GetTweenTypeName(kind)); })
        .method("SetByTweenName", [](Tween&, const std::string& name) { return int(GetTweenTypeFromName(name.c_str())); })
        .property("m_activeFlag", &Tween::m_activeFlag)
        .property("m_pausedFlag", &Tween::m_pausedFlag)
        .property("m_value", &Tween::m_value)
        .property("m_startValue", &Tween::m_startValue)
        .property("m_endValue", &Tween::m_endValue)
        .property("m_easing", &Tween::m_easing)
        .property("m_loopFlag", &Tween::m_loopFlag)
        .property("m_bounceFlag", &Tween::m_bounceFlag)
        .property("m_amplitude", &Tween::m_amplitude)
        .property("m_overshoot", &Tween::m_overshoot)
        .property("m_period", &Tween::m_period)
        .property("m_bezierCurveString", &Tween::m_bezierCurveString)
        .property("m_timeDuration", &Tween::m_timeDuration)
        .property("m_timeAccumulator", &Tween::m_timeAccumulator)
        .property("m_timeDirection", &Tween::m_timeDirection);
}
