// Painting the terrain's colour image in twelve bands of rock that follow the surface, each
// band darkening with depth. Painting draws no random number.
#include "Terrain.h"
#include "game/match/matchPhysics.h"

#include "core/math/exactMath.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/pixelFilters.h"
#include "graphics/raster/primitives.h"
#include "platform/display/Palette.h"

#include <algorithm>
#include <cmath>

struct Terrain::StrataLayer {
    const char* imageName;
    uint8_t red, green, blue;
    double thickness;
    std::vector<int32_t> tops; // the first row of the band in each column
};

namespace {

// The shade every band blends in, from nothing at the top row to 30 % at the bottom.
constexpr uint8_t SHADE_RED = 0, SHADE_GREEN = 0, SHADE_BLUE = 0;
constexpr double SHADE_FROM = 0.0;
constexpr double SHADE_TO = 0.3;
// The kernel's size for bands up to 499 pixels thick; thicker bands get a larger one.
constexpr int32_t KERNEL_SIZE = 1000;

} // namespace

void Terrain::PaintStrata()
{
    image.Free();
    if (!image.Create(width, height, &pixelFormat))
        return;
    image.SetAlphaImage(&dirtMask, 0, 0);

    // The thin bands of thickness 1 draw a one-pixel line between the thick ones.
    const double h = height;
    std::vector<StrataLayer> layers = {
        {"rock4", 0, 250, 0, 4, {}},  {"rock3", 0, 200, 0, 1, {}},  {"rock3", 0, 225, 0, 10, {}},
        {"rock1", 0, 175, 0, 1, {}},  {"rock1", 0, 200, 0, 15, {}}, {"rock2", 0, 150, 0, 1, {}},
        {"rock2", 0, 175, 0, 20, {}}, {"rock3", 0, 125, 0, 1, {}},  {"rock3", 0, 150, 0, 25, {}},
        {"rock6", 0, 100, 0, 1, {}},  {"rock6", 0, 125, 0, h, {}},  {"rock6", 0, 100, 0, 1, {}},
    };
    layers[0].tops.resize(size_t(width));
    for (int32_t i = 0; i < width; ++i)
        layers[0].tops[size_t(i)] = columns[size_t(i)].top;
    ComputeStrata(layers);
    DrawStrata(layers);
    if (pixelFormat.bitsPerPixel == 32)
        fillAlpha32(image.pixels, image.pitch, 0, 0, width, height, 255);
}

// Each boundary is the one above it pushed down by a half disc of the band's thickness, which
// keeps every band about equally thick across slopes.
void Terrain::ComputeStrata(std::vector<StrataLayer>& layers) const
{
    for (size_t n = 1; n < layers.size(); ++n) {
        const StrataLayer& above = layers[n - 1];
        StrataLayer& below = layers[n];
        const double t = above.thickness;
        const int32_t k = int32_t(2 * t) / 2;
        // A half disc of radius t whose centre sits at index k - 1; the entry at k widens its
        // peak by one.
        std::vector<int32_t> kernel(size_t(std::max(KERNEL_SIZE, 2 * k + 1)), 0);
        const int32_t size = int32_t(kernel.size());
        for (double a = 0; a <= PI; a += PI / (4 * t)) {
            const int32_t j = k - 1 + int32_t(t * exactCos(a));
            if (j >= 0 && j < size)
                kernel[size_t(j)] = std::max(kernel[size_t(j)], int32_t(t * exactSin(a)));
        }
        kernel[size_t(k)] = int32_t(t);

        below.tops.resize(size_t(width));
        for (int32_t j = 0; j < width; ++j) {
            int32_t top = above.tops[size_t(j)];
            const int32_t from = std::max(0, std::min(j - k, width - 1));
            const int32_t to = std::max(0, std::min(j + k, width - 1));
            for (int32_t m = from; m <= to; ++m)
                top = std::max(top, above.tops[size_t(m)] + kernel[size_t(m - j + k)]);
            below.tops[size_t(j)] = top;
        }
    }
}

void Terrain::DrawStrata(const std::vector<StrataLayer>& layers)
{
    // Each band shows from its boundary down; later bands overwrite the deeper part.
    for (const StrataLayer& layer : layers) {
        Image* rock = artBank ? artBank->GetImage(layer.imageName) : nullptr;
        if (!rock || rock->format.bitsPerPixel != 8)
            continue;
        // Black at index 0 up to nearly the band's colour at 255.
        Palette ramp;
        for (int k = 0; k < 256; ++k)
            ramp.colors[k] = {uint8_t(k * layer.red / 256), uint8_t(k * layer.green / 256),
                              uint8_t(k * layer.blue / 256), 0};
        convertPalette8(&ramp, pixelFormat, 0, 255);
        Palette* own = rock->palette;
        rock->SetPalette(&ramp);
        for (int32_t i = 0; i < width; ++i) {
            const int32_t top = std::max(layer.tops[size_t(i)], 0);
            if (top < height)
                rock->BlitToFormat(image.pixels, image.pitch, &pixelFormat, i, top, i, top, 1, height - top);
        }
        rock->SetPalette(own);
    }
    for (size_t n = 0; n + 1 < layers.size(); ++n) {
        const StrataLayer& band = layers[n];
        const StrataLayer& next = layers[n + 1];
        for (int32_t i = 0; i < width; ++i)
            for (int32_t j = std::max(band.tops[size_t(i)], 0); j < std::min(next.tops[size_t(i)], height); ++j) {
                const int alpha = int((SHADE_TO - SHADE_FROM) / height * j * 255) & 0xFF;
                blendPixel(image.pixels, image.pitch, pixelFormat, i, j, SHADE_RED, SHADE_GREEN, SHADE_BLUE,
                           uint8_t(alpha));
            }
    }
}
