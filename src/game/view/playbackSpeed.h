// The replay bar's playback speed: halved down to a quarter, doubled up to four, and its label.
#pragma once

#include <string>

double slowerPlaybackSpeed(double speed);
double fasterPlaybackSpeed(double speed);
// "1/4" below a half, "1/2" below one, else the whole speed ("1", "2", "4").
std::string playbackSpeedLabel(double speed);
