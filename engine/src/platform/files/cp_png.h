// PNG files in and out.
#pragma once

#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <functional>
#include <vector>

// Where the decoded rows go: asked once the size and the format are known and the file's
// header has passed its checks, before any row is decoded. Returns the first row and sets the
// pitch (at least a row's bytes), or null to refuse the image.
using PngDestination = std::function<uint8_t*(int width, int height, const PixelFormat& format, int& pitch)>;

// Decodes the file into 8-bit grey (alpha mask 0xFF), 16-bit grey and alpha (alpha mask
// 0xFFFF) or 32-bit RGBA (bytes R, G, B, A in memory), straight into the destination's rows.
// False on failure: a damaged file, an image above 16384 pixels a side or 256 MiB, a header
// that claims more rows than the file can hold, or a refused destination (the rows may then
// hold part of the image).
bool cp_loadPNG(const char* path, const PngDestination& destination);
// The same into a buffer of its own; nothing filled on failure.
bool cp_loadPNG(const char* path, int& width, int& height, int& pitch, PixelFormat& format,
                std::vector<uint8_t>& pixels);

// The size the file's header gives, without decoding anything: for a caller that decides
// whether it can afford the picture. False when the file does not begin as a PNG.
bool cp_readPNGSize(const char* path, int& width, int& height);

// Writes a 15/16/24/32-bit buffer as an RGB PNG (no alpha), atomically. 8-bit and
// palette sources are refused with a log line.
bool cp_savePNG(const char* path, int width, int height, int pitch, const PixelFormat& format,
                const void* pixels, const void* palette);
