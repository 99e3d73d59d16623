// The files the sound tool writes: WAVE (integer or float samples) and Ogg Vorbis, from one
// mono signal copied into every channel.
#pragma once

#include "SoundFormat.h"

#include <string>
#include <vector>

// Writes a WAVE file, or an Ogg Vorbis file when the path ends ".ogg". False when the file
// cannot be written or the format cannot hold the sound.
bool writeSoundFile(const std::string& path, const SoundFormat& format, const std::vector<float>& signal);
