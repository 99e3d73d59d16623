/*
 * Filters a rectangle of an 8-bit image by summing kernel-weighted neighbours of each pixel,
 * dividing the sum, adding a bias and clamping the result to a byte. The whole-image form passes
 * the source's full size to the region form, which cuts it to the destination. Arguments it cannot
 * use make it return with the destination unchanged.
 */
#include "convolve8.h"

#include "graphics/images/Image.h"

#include <algorithm>
#include <cstddef>

void convolve8(const Image& src, Image& dst, const int32_t* kernel, int kernelSize, int divisor, int bias, int flags,
               int x0, int y0, int w, int h)
{
    if (divisor == 0 || h < 1 || w < 1 || kernelSize < 1 || !kernel || !src.pixels || !dst.pixels ||
        src.format.bitsPerPixel != 8 || dst.format.bitsPerPixel != 8)
        return;
    // The region is kept inside both images, so no read or write leaves them.
    const int left = std::max(x0, 0), top = std::max(y0, 0);
    // Added in 64 bits, so a large offset plus width cannot overflow before it is cut to the
    // images.
    const int right = int(std::min<int64_t>({int64_t(x0) + w, src.width, dst.width}));
    const int bottom = int(std::min<int64_t>({int64_t(y0) + h, src.height, dst.height}));
    const int half = kernelSize / 2;
    // An even size is rounded up: 4 gives a side of 5, so the kernel must hold 25 values.
    const int side = 2 * half + 1;
    const bool wrap = flags & 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            int64_t sum = 0;
            for (int v = y - half; v <= y + half; ++v)
                for (int u = x - half; u <= x + half; ++u) {
                    int su = u, sv = v;
                    if (u < left || u >= right || v < top || v >= bottom) {
                        if (!wrap)
                            continue;
                        // The second remainder brings negative positions into range: -1 in a width
                        // of 10 becomes 9.
                        su = ((u % src.width) + src.width) % src.width;
                        sv = ((v % src.height) + src.height) % src.height;
                    }
                    const int32_t k = kernel[(v - y + half) * side + (u - x + half)];
                    sum += int64_t(k) * src.pixels[size_t(sv) * size_t(src.pitch) + size_t(su)];
                }
            const int64_t value = bias + sum / divisor;
            dst.pixels[size_t(y) * size_t(dst.pitch) + size_t(x)] = uint8_t(std::clamp<int64_t>(value, 0, 255));
        }
}

void convolveImage8(const Image& src, Image& dst, const int32_t* kernel, int kernelSize, int divisor, int bias,
                    int flags)
{
    convolve8(src, dst, kernel, kernelSize, divisor, bias, flags, 0, 0, src.width, src.height);
}
