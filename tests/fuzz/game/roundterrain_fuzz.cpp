// Mask files of stored rounds: an input is the whole file (the dirt mask's stream, then the
// colour image's alpha plane) read back into a small generated terrain with a colour image of
// its size. Properties: a refused file leaves the mask and the colour image as they were; a
// restored one holds the file's mask and the image's colours, and the terrain written out
// again and read back is the same terrain byte for byte.
#include "game/match/NetRandom.h"
#include "game/match/gameRandom.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/roundTerrainFile.h"
#include "graphics/images/Image.h"

#include "fuzz/fuzzing.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kRound = 3;

Terrain& terrain()
{
    static Terrain t;
    if (!t.Exists()) {
        getGameRandom().SetSeed(1);
        t.Generate(320, 40, TERRAIN_FLATS, PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    }
    return t;
}

// The picture read beside the mask file: the terrain's colours with an alpha of its own, so a
// plane that is not used shows.
const Image& roundImage()
{
    static const std::unique_ptr<Image> image = [] {
        auto made = std::make_unique<Image>();
        made->Copy(terrain().ColorImage());
        for (int32_t y = 0; y < made->height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(made->pixels + size_t(y) * size_t(made->pitch));
            for (int32_t x = 0; x < made->width; ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | uint32_t((x * 7 + y) & 0xFF) << 24;
        }
        return made;
    }();
    return *image;
}

std::vector<uint8_t> pixelBytes(const Image& image)
{
    return std::vector<uint8_t>(image.pixels, image.pixels + size_t(image.pitch) * size_t(image.height));
}

bool sameColours(const Image& a, const Image& b)
{
    for (int32_t y = 0; y < a.height; ++y) {
        const auto* rowA = reinterpret_cast<const uint32_t*>(a.pixels + size_t(y) * size_t(a.pitch));
        const auto* rowB = reinterpret_cast<const uint32_t*>(b.pixels + size_t(y) * size_t(b.pitch));
        for (int32_t x = 0; x < a.width; ++x)
            if ((rowA[x] & 0x00FFFFFFu) != (rowB[x] & 0x00FFFFFFu))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Terrain& t = terrain();
    const Image& image = roundImage();
    fuzzRequire(t.Exists() && image.pixels, "the terrain and its picture are made");
    const std::vector<char> file(data, data + size);
    const std::vector<uint8_t> maskBefore = pixelBytes(t.Mask()), colourBefore = pixelBytes(t.ColorImage());
    if (!restoreRoundTerrain(t, file, image, kRound)) {
        fuzzRequire(pixelBytes(t.Mask()) == maskBefore, "a refused file leaves the mask as it was");
        fuzzRequire(pixelBytes(t.ColorImage()) == colourBefore, "a refused file leaves the colours as they were");
        return 0;
    }
    const int32_t maskLength = roundMaskLength(t, file, kRound);
    fuzzRequire(maskLength > 0 && t.CompareSnapshot(data + 4, maskLength), "the terrain holds the file's mask");
    fuzzRequire(sameColours(t.ColorImage(), image), "the terrain holds the picture's colours");

    const std::vector<uint8_t> written = roundMaskFileBytes(t);
    fuzzRequire(!written.empty(), "a restored terrain writes its file");
    const std::vector<uint8_t> mask = pixelBytes(t.Mask()), colour = pixelBytes(t.ColorImage());
    fuzzRequire(restoreRoundTerrain(t, std::vector<char>(written.begin(), written.end()), image, kRound),
                "the written file reads back");
    fuzzRequire(pixelBytes(t.Mask()) == mask && pixelBytes(t.ColorImage()) == colour,
                "the written file reads back as the same terrain");
    return 0;
}
