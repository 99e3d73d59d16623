/*
 * Runs the vector row blenders against their plain reference loops on random pixels and wants the
 * same bytes, then pins the rounding rule with small worked cases. The kernel width in use
 * outlives a call, so KernelWidth selects one for a scope and resets it at the end. Formats, row
 * lengths, opacities and alphas are crossed, and the pixels come from one generator with a fixed
 * seed, so a failure can be repeated.
 */
#include "graphics/raster/blendRows.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct NamedFormat {
    const char* name;
    PixelFormat format;
};

const NamedFormat kFormats32[] = {
    {"display", PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)},
    {"swapped, alpha low", PixelFormat::Make(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF)},
    {"no alpha", PixelFormat::Make(32, 0xFF0000, 0xFF00, 0xFF, 0)},
    {"10-bit fields", PixelFormat::Make(32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000)},
};

const NamedFormat kFormats16[] = {
    {"565", PixelFormat::Make(16, 0xF800, 0x07E0, 0x001F, 0)},
    {"555 with a spare bit", PixelFormat::Make(16, 0x7C00, 0x03E0, 0x001F, 0)},
    {"4444", PixelFormat::Make(16, 0xF000, 0x0F00, 0x00F0, 0x000F)},
    {"8-bit fields", PixelFormat::Make(16, 0xFF00, 0x00FF, 0, 0)},
};

// Switches the vector width for one scope and back to the widest afterwards.
struct KernelWidth {
    // False where the width could not be selected; the test then skips it. The destructor goes
    // back to the widest in either case, so the choice does not leak into later tests.
    bool available;
    explicit KernelWidth(BlendKernelWidth width) : available(selectBlendKernels(width)) {}
    ~KernelWidth() { selectBlendKernels(BlendKernelWidth::Widest); }
};

// Random bytes, with masks that hold long runs of 0 and 255 as sprite masks do.
std::vector<uint8_t> randomBytes(std::mt19937& random, size_t n)
{
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out)
        b = uint8_t(random());
    return out;
}

std::vector<uint8_t> randomMask(std::mt19937& random, size_t n)
{
    std::vector<uint8_t> out(n);
    size_t i = 0;
    while (i < n) {
        // Runs of 1 to 20 bytes, cut at n. The first two kinds are constant; the third draws a new
        // value for each byte.
        const size_t run = 1 + random() % 20;
        const int kind = int(random() % 3);
        for (size_t k = 0; k < run && i < n; ++k, ++i)
            out[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
    }
    return out;
}

TEST(BlendRows, VectorLoopsMatchThePlainLoopsAtEveryWidth)
{
    const BlendKernelWidth widths[] = {BlendKernelWidth::Narrow, BlendKernelWidth::Wide};
    // 300 lies above the 8-bit range; both versions have to treat it alike.
    const int opacities[] = {0, 1, 127, 128, 254, 255, 300};
    const int alphas[] = {0, 1, 128, 254, 255};
    std::mt19937 random(11);
    for (BlendKernelWidth width : widths) {
        KernelWidth chosen(width);
        if (!chosen.available)
            continue;
        SCOPED_TRACE(width == BlendKernelWidth::Narrow ? "narrow" : "wide");
        // Lengths around 4, 8, 16 and 32, so that whole vectors as well as leftover pixels are
        // met.
        for (int n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 70}) {
            // Both tables need the same number of entries, as the list holds pointers to arrays
            // and their type includes the length.
            for (const auto* formats : {&kFormats32, &kFormats16})
                for (const NamedFormat& f : *formats) {
                    SCOPED_TRACE(testing::Message() << f.name << ", " << n << " pixels");
                    const int bytes = f.format.bitsPerPixel / 8;
                    // The spare byte at the end is compared too, so a changed byte just past the
                    // row shows up, and it keeps the vectors from being empty when n is 0.
                    const std::vector<uint8_t> dst = randomBytes(random, size_t(n * bytes) + 1);
                    const std::vector<uint8_t> src = randomBytes(random, size_t(n * bytes) + 1);
                    const std::vector<uint8_t> mask = randomMask(random, size_t(n) + 1);
                    for (int opacity : opacities) {
                        std::vector<uint8_t> fast = dst, plain = dst;
                        if (bytes == 4) {
                            blendMaskedRow32(fast.data(), src.data(), mask.data(), n, opacity, f.format);
                            blendMaskedRow32Reference(plain.data(), src.data(), mask.data(), n, opacity, f.format);
                        } else {
                            blendMaskedRow16(fast.data(), src.data(), mask.data(), n, opacity, f.format);
                            blendMaskedRow16Reference(plain.data(), src.data(), mask.data(), n, opacity, f.format);
                        }
                        ASSERT_EQ(fast, plain) << "opacity " << opacity;
                    }
                    for (int a : alphas) {
                        const uint32_t color = uint32_t(random());
                        std::vector<uint8_t> fast = dst, plain = dst;
                        if (bytes == 4) {
                            blendRun(planBlendRun(color, a, f.format), fast.data(), n);
                            blendRun32Reference(plain.data(), n, color, a, f.format);
                        } else {
                            blendRun(planBlendRun(color, a, f.format), fast.data(), n);
                            blendRun16Reference(plain.data(), n, color, a, f.format);
                        }
                        ASSERT_EQ(fast, plain) << "alpha " << a;
                    }
                }
        }
    }
}

TEST(BlendRows, ChannelsMoveByTheFlooredFractionAndAlphaClears)
{
    const PixelFormat display = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    const PixelFormat k565 = PixelFormat::Make(16, 0xF800, 0x07E0, 0x001F, 0);
    EXPECT_EQ(blendPacked(0xFF000000, 0x00FFFFFF, 255, display), 0x00FEFEFEu); // 0 towards 255 stops at 254
    EXPECT_EQ(blendPacked(0x80336699, 0x00000000, 0, display), 0x00336699u);   // a = 0 keeps colours only
    EXPECT_EQ(blendPacked(0x0000, 0xFFFF, 255, k565), 0xF7DEu);               // 5 bits: 30, 6 bits: 62
    // Halves round down: 31 x 128 / 256 = 15.5 gives 15 and 63 x 128 / 256 = 31.5 gives 31.
    EXPECT_EQ(blendPacked(0x0000, 0xFFFF, 128, k565), 0x7BEFu);
    EXPECT_EQ(blendBytes24(0x000000, 0xFFFFFF, 255), 0xFEFEFEu);
    // The floor goes towards minus infinity: (0 - 16) x 1 / 256 = -0.06 becomes -1, so 0x10 drops
    // to 0x0F, while 255 / 256 becomes 0 and the low byte stays.
    EXPECT_EQ(blendBytes24(0x10FF00, 0x0000FF, 1), 0x0FFE00u); // down by one, up stays
    std::vector<uint8_t> run(13, 0);
    // Four 24-bit pixels take 12 bytes; the thirteenth is a marker that must survive.
    run[12] = 0x80;
    blendRun(planBlendRun(0xFFFFFF, 255, PixelFormat::Make(24, 0xFF0000, 0xFF00, 0xFF, 0)), run.data(), 4);
    EXPECT_EQ(run, (std::vector<uint8_t>{254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 0x80}));
}

} // namespace
