// The engine's own picture codecs, working on whole files in memory: the Windows BMP reader
// and writer and the Targa reader. Every size, offset, palette count and run is checked
// against the bytes present, and the size against the largest picture any reader decodes
// (cp_pictureLimits.h), before anything is allocated; a file that does not hold what its
// header promises is refused with a log line naming it, and the image is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Image;
struct Palette;

// 1-, 4- and 8-bit files become 8-bit palette images (the palette, 256 entries of red, green,
// blue and a fourth byte, zero beyond the file's entries, goes to paletteOut when given);
// 15/16-bit files 16-bit images, 24- and 32-bit files images of their depth, with the default
// or the file's bit-field masks and no alpha.
bool decodeBMP(const uint8_t* data, size_t size, const char* name, Image& image, uint8_t* paletteOut);
// Uncompressed (type 2) and run-length (type 10) true-colour files of 16, 24 or 32 bits, rows
// in either order.
bool decodeTGA(const uint8_t* data, size_t size, const char* name, Image& image);
// The size a BMP or Targa header gives, nothing decoded: false when the bytes are too short to
// begin such a file. For a caller that decides whether it can afford the picture.
bool bmpHeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height);
bool tgaHeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height);
// A whole BMP file of the image: palette images with 256 entries (the palette given, else a
// grey ramp), deeper images in the BMP channel layout of their depth, rows bottom-up. Empty
// when the image cannot be written.
std::vector<uint8_t> encodeBMP(const Image& image, const Palette* palette);
