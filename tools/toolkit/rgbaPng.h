// PNG files with an alpha channel, for the content tools. The engine's own PNG writer keeps
// only red, green and blue (it writes screenshots); generated art and pictures taken out of a
// bank need their transparency.
#pragma once

#include <cstdint>

// Writes 32-bit pixels, bytes red, green, blue, alpha in memory, rows `pitch` bytes apart.
bool saveRgbaPng(const char* path, int width, int height, int pitch, const uint8_t* pixels);
