/*
 * Steps a speed by factors of two between fixed ends and words it for display; no state is held,
 * so the caller keeps the current speed.
 */
#include "playbackSpeed.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kSlowest = 0.25;
constexpr double kFastest = 4;

} // namespace

double slowerPlaybackSpeed(double speed)
{
    return std::max(speed * 0.5, kSlowest);
}

double fasterPlaybackSpeed(double speed)
{
    return std::min(speed * 2, kFastest);
}

std::string playbackSpeedLabel(double speed)
{
    if (speed < 0.5)
        return "1/4";
    if (speed < 1)
        return "1/2";
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f", speed);
    return text;
}
