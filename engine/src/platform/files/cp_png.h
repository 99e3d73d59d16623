// PNG files in and out.
#pragma once

#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <vector>

// Decodes the file into 8-bit grey (alpha mask 0xFF), 16-bit grey and alpha (alpha mask
// 0xFFFF) or 32-bit RGBA (bytes R, G, B, A in memory). False with nothing filled on failure:
// a damaged file, an image above 16384 pixels a side or 256 MiB, a header that claims more
// rows than the file can hold, or too little memory.
bool cp_loadPNG(const char* path, int& width, int& height, int& pitch, PixelFormat& format,
                std::vector<uint8_t>& pixels);

// Writes a 15/16/24/32-bit buffer as an RGB PNG (no alpha), atomically. 8-bit and
// palette sources are refused with a log line.
bool cp_savePNG(const char* path, int width, int height, int pitch, const PixelFormat& format,
                const void* pixels, const void* palette);
