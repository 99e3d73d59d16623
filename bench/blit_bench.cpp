// Software blit and blend throughput on a 1024 x 1024 surface per pixel depth, beside a plain
// memcpy of the same bytes. Counters are in megapixels per second.
#include "graphics/raster/blit.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 1024;

// The channel masks per depth: 5-6-5 for 16 bits, red in the top byte for 24, and red in the
// lowest byte with alpha in the highest for 32. Any other depth falls through to the 32-bit
// layout, so a new depth needs its own case.
PixelFormat formatOf(int bits)
{
    switch (bits) {
    case 16:
        return PixelFormat::Make(16, 0xF800, 0x07E0, 0x001F, 0);
    case 24:
        return PixelFormat::Make(24, 0xFF0000, 0xFF00, 0xFF, 0);
    default:
        return PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    }
}

struct Surfaces {
    // Members initialise in this order, and the vectors are sized from pitch, so pitch must stay
    // declared before them. Rows are unpadded: 2048, 3072 or 4096 bytes for 16, 24 or 32 bits.
    int bits, pitch;
    PixelFormat format;
    std::vector<uint8_t> dst, src, mask;
    explicit Surfaces(int b)
        : bits(b), pitch(kSide * b / 8), format(formatOf(b)), dst(size_t(pitch) * kSide, 0x40),
          src(size_t(pitch) * kSide), mask(size_t(kSide) * kSide)
    {
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = uint8_t(i * 7);
        // A sprite-like mask: transparent border, soft edge, opaque middle.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Distance to the nearest side picks the mask value: 63 gives 0, 80 gives (80 -
                // 64) * 8 = 128, 95 gives 248, and from 96 on it is 255.
                const int edge = std::min(std::min(x, kSide - 1 - x), std::min(y, kSide - 1 - y));
                mask[size_t(y * kSide + x)] = uint8_t(edge < 64 ? 0 : edge < 96 ? (edge - 64) * 8 : 255);
            }
    }
};

// Called after the timed loop, when the iteration count is final. One iteration is 1024 * 1024 /
// 1e6, about 1.05 megapixels, and kIsRate divides the total by the measured time.
void megapixels(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * kSide * kSide / 1e6, benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state)
{
    Surfaces s(int(state.range(0)));
    for (auto _ : state) {
        std::memcpy(s.dst.data(), s.src.data(), s.dst.size());
        benchmark::ClobberMemory();
    }
    megapixels(state);
}

void BM_BlitCopy(benchmark::State& state)
{
    Surfaces s(int(state.range(0)));
    for (auto _ : state) {
        blitCopy(s.dst.data(), s.pitch, s.format, 0, 0, s.src.data(), s.pitch, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    megapixels(state);
}

void BM_BlitMaskAlpha(benchmark::State& state)
{
    Surfaces s(int(state.range(0)));
    for (auto _ : state) {
        blitMaskAlpha(s.dst.data(), s.pitch, s.format, 0, 0, s.src.data(), s.pitch, 0, 0, s.mask.data(), kSide, 0, 0,
                      kSide, kSide);
        benchmark::ClobberMemory();
    }
    megapixels(state);
}

void BM_BlitMaskBlend(benchmark::State& state)
{
    Surfaces s(int(state.range(0)));
    for (auto _ : state) {
        // The destination is not refilled between iterations, so each pass blends onto the result
        // of the one before.
        blitMaskBlend(s.dst.data(), s.pitch, s.format, 0, 0, s.src.data(), s.pitch, 0, 0, s.mask.data(), kSide, 0, 0,
                      kSide, kSide, 128);
        benchmark::ClobberMemory();
    }
    megapixels(state);
}

} // namespace

BENCHMARK(BM_Memcpy)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitCopy)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitMaskAlpha)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitMaskBlend)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
