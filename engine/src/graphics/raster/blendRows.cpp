/*
 * Blends runs and masked rows of packed pixels, choosing by format between vector loops and plain
 * ones. If the format's fields suit the vector lanes, a function from the current kernel set does
 * the row and answers how many pixels it did; the plain loop takes the remainder, which is the
 * whole row when no vector loop fits. The kernel set is shared state, chosen on first use or by
 * selectBlendKernels. Both kinds of loop must give the same bytes, so a change to the arithmetic
 * belongs in both.
 */
#include "blendRows.h"

#include "graphics/raster/blendKernels.h"
#include "graphics/images/pixelAccess.h"

#include <cstring>
#include <initializer_list>


namespace {

// The alpha a mask byte gives, and whether it copies the source whole.
int maskedAlpha(uint8_t m, int opacity)
{
    // At opacity 128 a mask byte of 255 gives 32640 >> 8 = 127. From 255 upwards the mask byte is
    // used as it is, since scaling by 255 would turn 255 into 254.
    return opacity >= 255 ? m : (opacity * m) >> 8;
}

template <int Bytes>
void blendMaskedReference(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const PixelFormat& f)
{
    for (int i = 0; i < n; ++i, d += Bytes, s += Bytes) {
        const int a = maskedAlpha(m[i], opacity);
        // Skipped, because a blend by 0 would still clear the bits outside the colour fields.
        if (a == 0)
            continue;
        const uint32_t source = loadPixel<Bytes>(s);
        storePixel<Bytes>(d, opacity >= 255 && a == 255 ? source : blendPacked(loadPixel<Bytes>(d), source, a, f));
    }
}

template <int Bytes>
void blendRunReference(uint8_t* d, int n, uint32_t color, int a, const PixelFormat& f)
{
    for (int i = 0; i < n; ++i, d += Bytes)
        storePixel<Bytes>(d, blendPacked(loadPixel<Bytes>(d), color, a, f));
}

// 32-bit formats whose red, green and blue masks are whole bytes blend byte by byte.
bool byteChannels(const PixelFormat& f)
{
    for (uint32_t m : {uint32_t(f.redMask), uint32_t(f.greenMask), uint32_t(f.blueMask)})
        if (m != 0 && m != 0xFFu && m != 0xFF00u && m != 0xFF0000u && m != 0xFF000000u)
            return false;
    return true;
}

uint32_t rgbMask(const PixelFormat& f)
{
    return uint32_t(f.redMask) | uint32_t(f.greenMask) | uint32_t(f.blueMask);
}

// 16-bit formats whose fields hold at most 7 bits blend in signed 16-bit lanes: (s - d) x a
// stays within 15 bits.
bool narrowFields(const PixelFormat& f)
{
    const int32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
    // The shift range is tested first, so that the shifts after it have a valid count. The largest
    // product is 127 x 255 = 32385, inside the signed limit of 32767; an 8-bit field is refused.
    for (int c = 0; c < 3; ++c)
        if (shifts[c] < 0 || shifts[c] > 15 || (uint32_t(masks[c]) & 0xFFFFu) >> shifts[c] > 0x7Fu ||
            (uint32_t(masks[c]) >> 16) != 0)
            return false;
    return true;
}

// Needs a format that narrowFields has accepted, as it shifts without checking. Mask 0xF800 with
// shift 11 becomes field 31.
Fields16 fieldsOf(const PixelFormat& f)
{
    const int32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
    Fields16 out;
    for (int c = 0; c < 3; ++c) {
        out.field[c] = uint16_t((uint32_t(masks[c]) & 0xFFFFu) >> shifts[c]);
        out.shift[c] = shifts[c];
    }
    // Fields of 5, 6 and 5 bits fill the pixel; three of 5 bits leave one over, and the row loop
    // must then put the old pixel back at alpha 0.
    out.filled = (rgbMask(f) & 0xFFFFu) == 0xFFFFu;
    return out;
}

// The widest vector loops the processor runs: AVX2 where present, else 16-byte vectors.
struct KernelSet {
    int (*run32)(uint8_t*, int, uint32_t, int, uint32_t);
    int (*run16)(uint8_t*, int, uint32_t, int, const Fields16&);
    int (*maskedRow32)(uint8_t*, const uint8_t*, const uint8_t*, int, int, uint32_t);
    int (*maskedRow16)(uint8_t*, const uint8_t*, const uint8_t*, int, int, const Fields16&);
};

constexpr KernelSet kNarrow = {BlendKernels<16>::run32, BlendKernels<16>::run16, BlendKernels<16>::maskedRow32,
                               BlendKernels<16>::maskedRow16};

const KernelSet* g_kernels = nullptr;

const KernelSet& kernels()
{
    // Widest is never refused, so the pointer is set after this call.
    if (!g_kernels)
        selectBlendKernels(BlendKernelWidth::Widest);
    return *g_kernels;
}

} // namespace

uint32_t blendPacked(uint32_t d, uint32_t s, int a, const PixelFormat& f)
{
    // Each field is computed in place, wide enough that the floor is exact wherever it lies.
    uint32_t out = 0;
    // With mask 0xF800, d = 0, s = 0xF800 and a = 128 the step is 0x7C00, which the mask cuts to
    // 0x7800: field value 15, the floor of 15.5. The 64-bit type is there for a mask in the top
    // byte, whose product with a does not fit 32 bits.
    for (uint32_t m : {uint32_t(f.redMask), uint32_t(f.greenMask), uint32_t(f.blueMask)}) {
        const int64_t dm = d & m;
        const int64_t sm = s & m;
        out |= uint32_t(dm + (((sm - dm) * a) >> 8)) & m;
    }
    return out;
}

uint32_t blendBytes24(uint32_t d, uint32_t s, int a)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int dc = int(d >> shift) & 0xFF;
        const int sc = int(s >> shift) & 0xFF;
        // The shift rounds a negative step down: from 1 towards 0 with a = 1 it is -1 >> 8 = -1,
        // so the byte becomes 0.
        out |= uint32_t(dc + (((sc - dc) * a) >> 8)) << shift;
    }
    return out;
}

namespace {

void blendRun24(uint8_t* d, int n, uint32_t color, int a)
{
    const uint8_t s[3] = {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)};
    // The same result as blendBytes24 without negative steps: the sum is at most 255 x 256 =
    // 65280, so the shifted value fits the byte.
    for (int i = 0; i < n; ++i, d += 3)
        for (int k = 0; k < 3; ++k)
            d[k] = uint8_t((d[k] * (256 - a) + s[k] * a) >> 8);
}

} // namespace

void blendRun16Reference(uint8_t* d, int n, uint32_t color, int a, const PixelFormat& f)
{
    blendRunReference<2>(d, n, color, a, f);
}

void blendRun32Reference(uint8_t* d, int n, uint32_t color, int a, const PixelFormat& f)
{
    blendRunReference<4>(d, n, color, a, f);
}

void blendMaskedRow16Reference(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity,
                               const PixelFormat& f)
{
    blendMaskedReference<2>(d, s, m, n, opacity, f);
}

void blendMaskedRow32Reference(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity,
                               const PixelFormat& f)
{
    blendMaskedReference<4>(d, s, m, n, opacity, f);
}

// Plans already made keep the loop they were given, while the masked rows look up the set on each
// call.
bool selectBlendKernels(BlendKernelWidth width)
{
#if defined(KV_BLEND_AVX2)
    // Static because g_kernels goes on pointing to it after the return.
    static const KernelSet wide = {blendRun32Avx2, blendRun16Avx2, blendMaskedRow32Avx2, blendMaskedRow16Avx2};
    const bool avx2 = __builtin_cpu_supports("avx2");
    if (width == BlendKernelWidth::Wide && !avx2)
        return false;
    g_kernels = width != BlendKernelWidth::Narrow && avx2 ? &wide : &kNarrow;
    return true;
#else
    if (width == BlendKernelWidth::Wide)
        return false;
    g_kernels = &kNarrow;
    return true;
#endif
}

BlendRunPlan planBlendRun(uint32_t color, int a, const PixelFormat& f)
{
    // The format must outlive the plan. Both loop pointers start null, and 24-bit plans leave them
    // so.
    BlendRunPlan plan = {color, a, f.bitsPerPixel / 8, &f, nullptr, nullptr, 0, {}};
    if (plan.bytes == 4 && byteChannels(f)) {
        plan.vector32 = kernels().run32;
        plan.colourMask = rgbMask(f);
    } else if (plan.bytes == 2 && narrowFields(f)) {
        plan.vector16 = kernels().run16;
        plan.fields = fieldsOf(f);
    }
    return plan;
}

void blendRun(const BlendRunPlan& plan, uint8_t* d, int n)
{
    switch (plan.bytes) {
    case 4: {
        const int done = plan.vector32 ? plan.vector32(d, n, plan.color, plan.alpha, plan.colourMask) : 0;
        blendRunReference<4>(d + 4 * done, n - done, plan.color, plan.alpha, *plan.format);
        break;
    }
    case 3:
        blendRun24(d, n, plan.color, plan.alpha);
        break;
    case 2: {
        const int done = plan.vector16 ? plan.vector16(d, n, plan.color, plan.alpha, plan.fields) : 0;
        blendRunReference<2>(d + 2 * done, n - done, plan.color, plan.alpha, *plan.format);
        break;
    }
    default:
        break;
    }
}

void blendMaskedRow32(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const PixelFormat& f)
{
    // The format is tested again for each row here, as no plan holds the answer.
    const int done = byteChannels(f) ? kernels().maskedRow32(d, s, m, n, opacity, rgbMask(f)) : 0;
    blendMaskedReference<4>(d + 4 * done, s + 4 * done, m + done, n - done, opacity, f);
}

void blendMaskedRow16(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const PixelFormat& f)
{
    const int done = narrowFields(f) ? kernels().maskedRow16(d, s, m, n, opacity, fieldsOf(f)) : 0;
    blendMaskedReference<2>(d + 2 * done, s + 2 * done, m + done, n - done, opacity, f);
}
