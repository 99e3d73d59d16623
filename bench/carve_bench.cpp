// Carving filled circles into the terrain's two surfaces, an 8-bit mask (solid fill) and a
// 32-bit colour image (blended fill), for a fixed seeded list of radii 10..100, beside memcpy
// of the same number of touched bytes per circle. Counters are nanoseconds per touched pixel.
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives8.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 1024;

struct Circle {
    int x, y, radius;
    size_t touched; // pixels the circle covers
};

const std::vector<Circle>& circles()
{
    static const std::vector<Circle> list = [] {
        std::mt19937 random(7);
        std::vector<Circle> out;
        std::vector<uint8_t> scratch(size_t(kSide) * kSide);
        for (int i = 0; i < 64; ++i) {
            const int radius = 10 + int(random() % 91);
            Circle c = {radius + int(random() % uint32_t(kSide - 2 * radius - 2)),
                        radius + int(random() % uint32_t(kSide - 2 * radius - 2)), radius, 0};
            std::memset(scratch.data(), 0, scratch.size());
            fillCircle8(scratch.data(), kSide, {0, 0, kSide - 1, kSide - 1}, c.x, c.y, c.radius, 1);
            for (uint8_t b : scratch)
                c.touched += b;
            out.push_back(c);
        }
        return out;
    }();
    return list;
}

size_t touchedPerPass()
{
    size_t total = 0;
    for (const Circle& c : circles())
        total += c.touched;
    return total;
}

// Elapsed time over touched pixels, counted in billions so the quotient reads in ns.
void perPixel(benchmark::State& state)
{
    state.counters["ns/px"] = benchmark::Counter(double(state.iterations()) * double(touchedPerPass()) * 1e-9,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CarveMask(benchmark::State& state)
{
    std::vector<uint8_t> mask(size_t(kSide) * kSide, 255);
    setDrawingBuffer(mask.data(), kSide, kSide, kSide, nullptr);
    for (auto _ : state) {
        for (const Circle& c : circles())
            fillCircle8OnSurface(c.x, c.y, c.radius, 0);
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

void BM_CarveColour(benchmark::State& state)
{
    const PixelFormat format = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    std::vector<uint8_t> image(size_t(kSide) * kSide * 4, 0x80);
    setDrawingBuffer(image.data(), kSide * 4, kSide, kSide, &format);
    for (auto _ : state) {
        for (const Circle& c : circles())
            blendFillCircleOnSurface(c.x, c.y, c.radius, 40, 30, 20, 96);
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

// memcpy of each circle's touched bytes, one block per circle.
void BM_MemcpyTouched(benchmark::State& state)
{
    const size_t bytesPerPixel = size_t(state.range(0));
    std::vector<uint8_t> src(size_t(kSide) * kSide * bytesPerPixel, 1), dst(src.size());
    for (auto _ : state) {
        size_t at = 0;
        for (const Circle& c : circles()) {
            const size_t n = c.touched * bytesPerPixel;
            std::memcpy(dst.data() + at, src.data() + at, n);
            at = (at + n) % (src.size() / 2);
        }
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

} // namespace

BENCHMARK(BM_CarveMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyTouched)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarveColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyTouched)->Arg(4)->Unit(benchmark::kMicrosecond);
