// TrueType font files (the interface faces, the fallback face) and the text measured and laid
// out in them. An input is one byte (the low five bits pick the size, 6 to 37 points at 72
// dpi; bit 7 gives a sheet that places the glyphs, else one that refuses them, having no
// display format), a UTF-8 text up to the first zero byte (malformed sequences welcome), then
// the font file; a tiny real font for the seeds comes from support/tinyFont.py. Properties: a file that does not load leaves
// an empty font that measures nothing; a loaded font gives finite measures, its glyphs fit
// the sprite sheet, and laying the text out writes exactly the vertices counted for it,
// each at a finite place.
#include "graphics/banks/SpriteSheet.h"
#include "text/fonts/TTFont.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

bool finite(const Point2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void checkLayout(TTFont& font, const char* text)
{
    const int count = font.CountStringVertices(text);
    fuzzRequire(count >= 0 && count % 6 == 0, "six vertices per glyph piece");
    std::vector<int32_t> textures(size_t(count) + 1);
    std::vector<Point2d> texCoords(size_t(count) + 1), positions(size_t(count) + 1);
    std::vector<uint8_t> colors(4 * (size_t(count) + 1));
    const int written = font.BuildStringTriangles(text, nullptr, textures.data(), texCoords.data(),
                                                  positions.data(), colors.data(), count);
    fuzzRequire(written == count, "the layout writes the vertices it counted");
    for (int i = 0; i < written; ++i)
        fuzzRequire(finite(positions[size_t(i)]) && finite(texCoords[size_t(i)]), "vertices are finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int points = 6 + (data[0] & 31);
    const bool placed = (data[0] & 0x80) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = std::min(rest.find('\0'), rest.size());
    const std::string text = rest.substr(0, split);
    const std::string file = fuzzFolders().Data("font.ttf");
    writeFuzzFile(file, split < rest.size() ? rest.substr(split + 1) : std::string());

    SpriteSheet sheet;
    sheet.Create(256, 256, 256);
    sheet.SetLayoutOnly(placed);
    TTFont font;
    if (!font.Load(file.c_str(), points, 72, nullptr, nullptr)) {
        fuzzRequire(font.StringWidth("AB") == 0 && font.StringWidth(text.c_str()) == 0,
                    "a font that did not load measures nothing");
        return 0;
    }
    font.AttachSpriteSheet(&sheet, false);
    font.SetVirtualCoordinates(0);
    for (const char* sample : {text.c_str(), "AB ^2A\xE2\x82\xAC"}) {
        font.CacheString(sample, false);
        fuzzRequire(std::isfinite(font.StringWidth(sample)) && std::isfinite(font.StringHeight(sample)),
                    "measures are finite");
        checkLayout(font, sample);
    }
    fuzzRequire(std::isfinite(font.MaxCharacterWidth(false)) && std::isfinite(font.MaxCharacterHeight(false)),
                "the maxima are finite");
    // A text that is too long for one line is still laid out whole.
    const std::string wide(3000, 'A');
    checkLayout(font, wide.c_str());
    return 0;
}
