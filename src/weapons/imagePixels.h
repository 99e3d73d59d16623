// One pixel of a software image as the weapon globals read and write it: the point is clamped
// into the image, the pixel is its bytes per pixel read into a number that starts at zero, and
// colours go through the image's pixel format. An image without pixels reads 0 and ignores
// writes.
#pragma once

#include "weaprecords.h"

#include <cstdint>

class Image;

uint32_t readImagePixel(const Image& image, int x, int y);
void writeImagePixel(Image& image, int x, int y, uint32_t value);
// A format without alpha reads an alpha of 0.
RGBA readImageRGBA(const Image& image, int x, int y);
void writeImageRGBA(Image& image, int x, int y, const RGBA& colour);
