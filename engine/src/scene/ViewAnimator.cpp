/*
 * Each enabled channel keeps its start and delta, and Update recomputes its value from the share
 * of the duration played, so rounding does not build up from frame to frame. The usual order is
 * SetValue, SetTarget for each channel, then Start. Channels stay enabled after finishing, so
 * another Start replays them unless Reset came between.
 */
#include "ViewAnimator.h"

#include "core/math/trigTables.h"

#include <cmath>

namespace {

// From 10 with a delta of 100, at t = 0.5, linear and in-out give 60, sine-in about 39.3 and
// sine-out about 80.7.
double eased(int64_t easing, double start, double delta, double t)
{
    switch (easing) {
    case ViewAnimator::kLinear:
        return start + t * delta;
    case ViewAnimator::kSineIn:
        return start + delta - delta * std::cos(90 * t * DEG2RAD);
    case ViewAnimator::kSineOut:
        return start - delta * std::cos((90 + 90 * t) * DEG2RAD);
    case ViewAnimator::kSineInOut:
        return start + delta / 2 - delta / 2 * std::cos(180 * t * DEG2RAD);
    default:
        return 0;
    }
}

} // namespace

void ViewAnimator::Reset()
{
    running = false;
    duration = 0;
    elapsed = 0;
    for (Channel& c : channels)
        c = Channel{};
}

void ViewAnimator::SetValue(int channel, double value)
{
    if (valid(channel))
        values[channel] = value;
}

void ViewAnimator::SetTarget(int channel, int64_t easing, double target)
{
    if (!valid(channel))
        return;
    Channel& c = channels[channel];
    c.enabled = true;
    // The start is captured now, so a later SetValue does not move it.
    c.start = values[channel];
    c.target = target;
    c.delta = target - c.start;
    c.easing = easing;
}

void ViewAnimator::Start(double newDuration)
{
    duration = newDuration;
    elapsed = 0;
    running = true;
}

void ViewAnimator::Update(double dt)
{
    if (!running)
        return;
    elapsed += dt;
    // Written so that a duration of 0 or NaN finishes at once instead of dividing by it.
    if (!(elapsed < duration)) {
        Finish();
        return;
    }
    // Below 1 here, so the exact target is written by Finish alone, free of cosine rounding.
    const double t = elapsed / duration;
    for (int i = 0; i < kChannels; ++i)
        if (channels[i].enabled)
            values[i] = eased(channels[i].easing, channels[i].start, channels[i].delta, t);
}

void ViewAnimator::Finish()
{
    running = false;
    // Drops any overshoot of the last frame, so progress does not pass 1.
    elapsed = duration;
    for (int i = 0; i < kChannels; ++i)
        if (channels[i].enabled)
            values[i] = channels[i].target;
}

void ViewAnimator::Rebase(int channel, double start, double target)
{
    if (!valid(channel))
        return;
    Channel& c = channels[channel];
    c.start = start;
    c.target = target;
    c.delta = target - start;
    if (!c.enabled)
        values[channel] = start;
    else if (running && elapsed < duration)
        values[channel] = eased(c.easing, c.start, c.delta, elapsed / duration);
    else
        values[channel] = target;
}

double ViewAnimator::GetValue(int channel) const
{
    return valid(channel) ? values[channel] : 0;
}

double ViewAnimator::GetX() const
{
    // A radius of 0 leaves the plain position. With channel 0 at 100, angle 90 and radius 20, x
    // stays 100 and y gains 20.
    return values[0] + values[7] * std::cos(values[6] * DEG2RAD);
}

double ViewAnimator::GetY() const
{
    return values[1] + values[7] * std::sin(values[6] * DEG2RAD);
}
