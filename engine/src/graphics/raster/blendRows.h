// Blends of packed pixels, one at a time and in runs. Every blend moves each red, green and
// blue field of the destination d towards the source s by floor((s - d) x a / 256), with a
// from 0 to 255, and leaves 0 in every other bit (the alpha field): a = 0 keeps the colours,
// a = 255 stops one step short of the source. 24-bit pixels blend byte by byte without the
// format. The run and row forms use vector loops where the format allows (8-bit channels on
// byte boundaries for 32 bits, fields of at most 7 bits for 16 bits): 32-byte vectors on
// processors with AVX2, 16-byte ones elsewhere. The Reference forms are the plain loops they
// must match byte for byte, at every width.
#pragma once

#include "graphics/raster/Fields16.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

enum class BlendKernelWidth { Widest, Narrow, Wide };
// Chooses the vector width of the run forms (the widest the processor has, unless asked);
// false, changing nothing, when the processor or the build lacks it.
bool selectBlendKernels(BlendKernelWidth width);

uint32_t blendPacked(uint32_t d, uint32_t s, int a, const PixelFormat& f);
uint32_t blendBytes24(uint32_t d, uint32_t s, int a);

// A blend of runs of 16-, 24- or 32-bit pixels towards one packed colour by one alpha,
// prepared once for the many runs of a shape (its loop is chosen here, not per run). It keeps
// the format by pointer.
struct BlendRunPlan {
    uint32_t color;
    int alpha;
    int bytes;
    const PixelFormat* format;
    int (*vector32)(uint8_t*, int, uint32_t, int, uint32_t); // null: the plain loop
    int (*vector16)(uint8_t*, int, uint32_t, int, const Fields16&);
    uint32_t colourMask;
    Fields16 fields;
};
BlendRunPlan planBlendRun(uint32_t color, int a, const PixelFormat& f);
// n pixels from d onwards.
void blendRun(const BlendRunPlan& plan, uint8_t* d, int n);

// n source pixels through n mask bytes, as the masked blitters draw them. With an opacity of
// 255 or more, mask byte 255 copies the source pixel whole (alpha included) and other bytes
// blend by themselves; below 255 the alpha is opacity x mask byte / 256. Alpha 0 leaves the
// destination pixel as it is.
void blendMaskedRow16(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const PixelFormat& f);
void blendMaskedRow32(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const PixelFormat& f);

void blendRun16Reference(uint8_t* d, int n, uint32_t color, int a, const PixelFormat& f);
void blendRun32Reference(uint8_t* d, int n, uint32_t color, int a, const PixelFormat& f);
void blendMaskedRow16Reference(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity,
                               const PixelFormat& f);
void blendMaskedRow32Reference(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity,
                               const PixelFormat& f);
