// A convolution filter for 8-bit images. The kernel holds (2 * (size / 2) + 1) squared signed
// values row by row. A sample outside the region wraps around the whole source image when bit
// 0 of the flags is set and is left out of the sum otherwise (borders darken). The source must
// not be the destination: filtering in place needs a copy as the source.
#pragma once

#include <cstdint>

class Image;

void convolve8(const Image& src, Image& dst, const int32_t* kernel, int kernelSize, int divisor, int bias, int flags,
               int x, int y, int width, int height);
void convolveImage8(const Image& src, Image& dst, const int32_t* kernel, int kernelSize, int divisor, int bias,
                    int flags);
