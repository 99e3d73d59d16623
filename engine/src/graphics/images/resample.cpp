/*
 * Rescales a rectangle of pixels with a chosen filter kernel. The entry points turn inclusive
 * corners into sizes, settle equal sizes by copying or converting, and leave very small sources
 * alone. Otherwise filterSeparable does the work: contributions lists which source pixels feed a
 * destination position and with what weight, and the callers' lambdas read, settle and write
 * pixels. resampleRect32 treats the four bytes as channels, while resampleFormats takes channels
 * from the masks of the source format.
 */
#include "resample.h"

#include "graphics/images/pixelAccess.h"
#include "graphics/images/pixelChannels.h"
#include "graphics/images/pixelConvert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// One source pixel's share in a destination pixel. A weight of 65535 stands for 1.0, and it can be
// negative, because Lanczos3 and Mitchell dip below zero.
struct Contribution {
    int index;
    int32_t weight; // 16-bit fixed point
};

// The value function is 0 beyond support on either side, so contributions need not look further
// than that from the centre.
struct Kernel {
    double (*value)(double t);
    double support;
};

double box(double t)
{
    // Open at -0.5 and closed at 0.5, so a sample exactly halfway between two boxes counts in one
    // of them, not both.
    return t > -0.5 && t <= 0.5 ? 1.0 : 0.0;
}

double triangle(double t)
{
    t = std::fabs(t);
    return t < 1 ? 1 - t : 0;
}

double bell(double t)
{
    t = std::fabs(t);
    // The two pieces meet: at t = 0.5 both give 0.5, and the outer one reaches 0 at 1.5.
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
        return 0.5 * (t - 1.5) * (t - 1.5);
    return 0;
}

double bSpline(double t)
{
    t = std::fabs(t);
    // Both pieces give 1/6 at t = 1, so the curve has no step there; the outer one falls to 0 at
    // 2.
    if (t < 1)
        return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2)
        return (2 - t) * (2 - t) * (2 - t) / 6;
    return 0;
}

double hermite(double t)
{
    t = std::fabs(t);
    // Falls smoothly from 1 at the centre through 0.5 at t = 0.5 to 0 at t = 1, and never goes
    // negative.
    return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
}

double sinc(double x)
{
    // The rounded value of pi is part of the kernel's exact results.
    const double pi = 3.14159265359;
    // Without this case the centre sample would be 0 / 0, and the NaN would spread through the
    // weights.
    if (x == 0)
        return 1;
    x *= pi;
    return std::sin(x) / x;
}

double lanczos3(double t)
{
    // A sinc faded out by a second one three times as wide. It is negative between 1 and 2, about
    // -0.135 at 1.5, which sharpens edges and can push sums outside 0 to 255.
    return std::fabs(t) < 3 ? sinc(t) * sinc(t / 3) : 0;
}

double mitchell(double t)
{
    t = std::fabs(t);
    // The pieces agree at t = 1, where both give 1/18. The outer one is slightly negative towards
    // t = 2, about -0.035 at 1.5.
    if (t < 1)
        return (7 * t * t * t - 12 * t * t + 16.0 / 3.0) / 6;
    if (t < 2)
        return (-7.0 / 3.0 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3.0) / 6;
    return 0;
}

Kernel kernelOf(int number)
{
    switch (number) {
    case 1:
        return {triangle, 1.0};
    case 2:
        return {bell, 1.5};
    case 3:
        return {bSpline, 2.0};
    case 4:
        return {hermite, 1.0};
    case 5:
        return {lanczos3, 3.0};
    case 6:
        return {mitchell, 2.0};
    default:
        return {box, 0.5};
    }
}

// The source index that position k reads: mirrored at pixel 0 below, between N - 1 and N above.
// Windows wider than the source can still fall outside; they read the nearest edge pixel.
int reflect(int k, int n)
{
    // With n = 4, position -1 reads 1, so pixel 0 is not repeated, while 4 reads 3 and 5 reads 2,
    // so the last pixel is. The result may still lie outside the source, and callers must clamp
    // it.
    if (k < 0)
        k = -k;
    else if (k > n - 1)
        k = 2 * n - 1 - k;
    return k;
}

// Lists the source pixels that make up destination position j along one axis of n pixels, where
// scale is destination size over source size. The same function serves columns and rows.
std::vector<Contribution> contributions(int j, double scale, int n, const Kernel& kernel)
{
    std::vector<Contribution> list;
    const double centre = j / scale;
    if (scale < 1) {
        // Shrinking stretches the kernel so that it covers every source pixel merged into one
        // destination pixel. Going from 100 to 50 with the triangle, j = 10 has its centre at 20,
        // a width of 2 and the window 18 to 22.
        const double width = kernel.support / scale;
        const int left = int(std::ceil(centre - width));
        const int right = int(std::floor(centre + width));
        std::vector<double> w(size_t(right - left + 1));
        double sum = 0;
        // The stretched samples no longer add up to 1, so their sum is kept to divide by. In the
        // example they are 0, 0.5, 1, 0.5, 0 with sum 2, giving weights 0, 16383, 32767, 16383, 0.
        for (int k = left; k <= right; ++k)
            sum += w[size_t(k - left)] = kernel.value(scale * (centre - k));
        for (int k = left; k <= right; ++k) {
            const int index = reflect(k, n);
            if (index > n)
                continue; // left out, though its weight counts in the sum
            const int32_t weight = sum != 0 ? int32_t(w[size_t(k - left)] / sum * 65535) : 0;
            list.push_back({std::clamp(index, 0, n - 1), weight});
        }
    } else {
        // When enlarging, the kernel keeps its own width and its values are used as they are,
        // without dividing by their sum.
        const int left = int(std::ceil(centre - kernel.support));
        const int right = int(std::floor(centre + kernel.support));
        for (int k = left; k <= right; ++k)
            list.push_back({std::clamp(reflect(k, n), 0, n - 1), int32_t(kernel.value(centre - k) * 65535)});
    }
    return list;
}

using Channels = std::array<int32_t, 4>;

// A filtered channel: the sum of value x 16-bit weight, back to the value's scale.
int32_t filtered(int64_t accumulator)
{
    // Truncated weights can add up to a little less than 65535; the start value of 0x7fff, about
    // half a unit, makes up for it. A flat 200 under weights totalling 65533 gives 200 instead of
    // 199. The clamp catches overshoot from negative weights.
    return int32_t(std::clamp<int64_t>(accumulator / 65535, 0, 255));
}

// The separable filter both resamplers share: for every destination column, each source row
// filtered horizontally into a column buffer, then the column filtered vertically. Sums start
// at 0x7fff; read(x, y) gives a source pixel's four channels, settleColumn(sum, channel) what
// the column buffer keeps, settle(sum) a destination channel, write(x, y, channels) stores it.
template <class Read, class SettleColumn, class Settle, class Write>
void filterSeparable(int D, int E, int S, int T, const Kernel& kernel, Read read, SettleColumn settleColumn,
                     Settle settle, Write write)
{
    // Destination columns are written while later ones still have to read the source, so the two
    // areas must not overlap.
    const double xscale = double(D) / S;
    const double yscale = double(E) / T;
    std::vector<Channels> column(static_cast<size_t>(T));
    std::vector<std::vector<Contribution>> rows(static_cast<size_t>(E));
    // The vertical weights are the same for every column, so they are worked out once; the
    // horizontal ones are needed just for the current column.
    for (int i = 0; i < E; ++i)
        rows[size_t(i)] = contributions(i, yscale, T, kernel);

    for (int c = 0; c < D; ++c) {
        const std::vector<Contribution> across = contributions(c, xscale, S, kernel);
        for (int r = 0; r < T; ++r) {
            // The sums are 64-bit, so that many products of a channel and a 16-bit weight cannot
            // overflow.
            int64_t acc[4] = {0x7fff, 0x7fff, 0x7fff, 0x7fff};
            for (const Contribution& k : across) {
                const Channels p = read(k.index, r);
                for (size_t ch = 0; ch < 4; ++ch)
                    acc[ch] += int64_t(p[ch]) * k.weight;
            }
            for (size_t ch = 0; ch < 4; ++ch)
                column[size_t(r)][ch] = settleColumn(acc[ch], ch);
        }
        // Reads only the column buffer, which must therefore hold all T filtered rows before this
        // loop starts.
        for (int i = 0; i < E; ++i) {
            int64_t acc[4] = {0x7fff, 0x7fff, 0x7fff, 0x7fff};
            for (const Contribution& k : rows[size_t(i)])
                for (size_t ch = 0; ch < 4; ++ch)
                    acc[ch] += int64_t(column[size_t(k.index)][ch]) * k.weight;
            write(c, i, Channels{settle(acc[0]), settle(acc[1]), settle(acc[2]), settle(acc[3])});
        }
    }
}

} // namespace

void resampleRect32(void* dst, int dstPitch, int dx1, int dy1, int dx2, int dy2, const void* src, int srcPitch,
                    int sx1, int sy1, int sx2, int sy2, int kernelNumber)
{
    if (!dst || !src || dx2 < dx1 || dy2 < dy1 || sx2 < sx1 || sy2 < sy1)
        return;
    // Corners are inclusive, so 0 to 9 is 10 pixels and equal corners are one pixel.
    const int D = dx2 - dx1 + 1, E = dy2 - dy1 + 1;
    const int S = sx2 - sx1 + 1, T = sy2 - sy1 + 1;
    auto* out = static_cast<uint8_t*>(dst);
    const auto* in = static_cast<const uint8_t*>(src);
    auto dstPixel = [&](int x, int y) { return out + ptrdiff_t(y) * dstPitch + ptrdiff_t(x) * 4; };
    auto srcPixel = [&](int x, int y) { return in + ptrdiff_t(y) * srcPitch + ptrdiff_t(x) * 4; };

    // At equal sizes the kernel is not applied and the pixels stay exact. memmove allows the two
    // ranges of a row to overlap.
    if (S == D && T == E) {
        for (int y = 0; y < E; ++y)
            std::memmove(dstPixel(dx1, dy1 + y), srcPixel(sx1, sy1 + y), size_t(D) * 4);
        return;
    }
    // The destination keeps what it held before.
    if ((S <= 2 && T <= 2) || S == 1 || T == 1)
        return;

    // Each byte is a channel.
    filterSeparable(
        D, E, S, T, kernelOf(kernelNumber),
        [&](int x, int y) {
            // The bytes are taken apart and put together in the same order, so it does not matter
            // which of them is red or alpha.
            const uint32_t p = loadPixel<4>(srcPixel(sx1 + x, sy1 + y));
            return Channels{int32_t(p & 0xFF), int32_t(p >> 8 & 0xFF), int32_t(p >> 16 & 0xFF), int32_t(p >> 24)};
        },
        [&](int64_t sum, size_t) { return filtered(sum); }, filtered,
        [&](int x, int y, const Channels& c) {
            const uint32_t p = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
            storePixel<4>(dstPixel(dx1 + x, dy1 + y), p);
        });
}

namespace {

struct Channel {
    uint32_t mask;
    int shift;
    uint32_t fieldMax; // the field's value with every bit set
};

std::array<Channel, 4> channelsOf(const PixelFormat& f)
{
    std::array<Channel, 4> out;
    // Masks are stored signed; the cast to unsigned below keeps an alpha mask of 0xff000000
    // shifted by 24 at 255 instead of smearing its sign bit.
    const int32_t masks[4] = {f.redMask, f.greenMask, f.blueMask, f.alphaMask};
    const int32_t shifts[4] = {f.redShift, f.greenShift, f.blueShift, f.alphaShift};
    for (size_t c = 0; c < 4; ++c) {
        // Shifting a 32-bit value by 32 or more, or by a negative amount, is undefined, so such a
        // shift becomes 0. For a mask of 0xf800 and a shift of 11, fieldMax is 31; an empty mask
        // gives 0, so a missing channel stays 0.
        const int shift = shifts[c] >= 0 && shifts[c] < 32 ? shifts[c] : 0;
        out[c] = {uint32_t(masks[c]), shift, uint32_t(masks[c]) >> shift};
    }
    return out;
}

template <int SrcBytes, int DstBytes>
void resampleFormats(uint8_t* out, int dstPitch, const PixelFormat& df, int dx1, int dy1, int D, int E,
                     const uint8_t* in, int srcPitch, const PixelFormat& sf, int sx1, int sy1, int S, int T,
                     const Kernel& kernel)
{
    const std::array<Channel, 4> channels = channelsOf(sf);
    filterSeparable(
        D, E, S, T, kernel,
        [&](int x, int y) {
            const uint32_t p = loadPixel<SrcBytes>(pixelAddress(in, srcPitch, sx1 + x, sy1 + y, SrcBytes));
            Channels c;
            for (size_t ch = 0; ch < 4; ++ch)
                c[ch] = int32_t((p & channels[ch].mask) >> channels[ch].shift);
            return c;
        },
        // Kept as the source format would hold it.
        [&](int64_t sum, size_t ch) { return int32_t(uint32_t(filtered(sum)) & channels[ch].fieldMax); }, filtered,
        [&](int x, int y, const Channels& c) {
            storePixel<DstBytes>(pixelAddress(out, dstPitch, dx1 + x, dy1 + y, DstBytes),
                                 packColor(df, uint32_t(c[0]), uint32_t(c[1]), uint32_t(c[2]), uint32_t(c[3])));
        });
}

bool sameMasks(const PixelFormat& a, const PixelFormat& b)
{
    // Equal depth and masks mean each field sits on the same bits, so the bytes can be copied;
    // shifts and losses are not compared.
    return a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

} // namespace

void resample(void* dst, int dstPitch, const PixelFormat& dstFormat, int dx1, int dy1, int dx2, int dy2,
              const void* src, int srcPitch, const PixelFormat& srcFormat, int sx1, int sy1, int sx2, int sy2,
              int kernelNumber)
{
    if (!dst || !src || dx2 < dx1 || dy2 < dy1 || sx2 < sx1 || sy2 < sy1)
        return;
    const int D = dx2 - dx1 + 1, E = dy2 - dy1 + 1;
    const int S = sx2 - sx1 + 1, T = sy2 - sy1 + 1;
    if (D == S && E == T) {
        if (sameMasks(dstFormat, srcFormat)) {
            const int bytes = dstFormat.bitsPerPixel / 8;
            for (int y = 0; y < E; ++y)
                std::memmove(pixelAddress(dst, dstPitch, dx1, dy1 + y, bytes),
                             pixelAddress(src, srcPitch, sx1, sy1 + y, bytes), size_t(D) * size_t(bytes));
        } else {
            // No palette is passed, so an 8-bit source is not converted here.
            convertPixels(dstFormat, dst, dstPitch, dx1, dy1, srcFormat, nullptr, src, srcPitch, sx1, sy1, D, E);
        }
        return;
    }
    if (PixelFormat::Equals(dstFormat, srcFormat) && dstFormat.bitsPerPixel == 32) {
        resampleRect32(dst, dstPitch, dx1, dy1, dx2, dy2, src, srcPitch, sx1, sy1, sx2, sy2, kernelNumber);
        return;
    }
    if ((S <= 2 && T <= 2) || S == 1 || T == 1)
        return;
    const Kernel kernel = kernelOf(kernelNumber);
    // Both depths have to be 16, 24 or 32 for the filter to run; otherwise the destination is left
    // as it is.
    byDepth(srcFormat.bitsPerPixel, [&]<int SrcBytes>() {
        byDepth(dstFormat.bitsPerPixel, [&]<int DstBytes>() {
            resampleFormats<SrcBytes, DstBytes>(static_cast<uint8_t*>(dst), dstPitch, dstFormat, dx1, dy1, D, E,
                                                static_cast<const uint8_t*>(src), srcPitch, srcFormat, sx1, sy1, S,
                                                T, kernel);
        });
    });
}
