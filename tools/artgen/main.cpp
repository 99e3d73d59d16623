// Draws the game's generated art: frame series turned from one SVG picture, the rock
// pictures of the strata, gradients, pixel pictures and the game's palette.
//
//   artgen rotate SOURCE.svg FOLDER PREFIX COUNT STEP PIVOTX PIVOTY [SCALE]
//       COUNT frames PREFIX0001.png ... in FOLDER, frame k turned by k x STEP degrees
//       (clockwise) about the pivot, in document pixels; rasterised at SCALE (1)
//   artgen strata OUT.bmp STYLE SEED WIDTH HEIGHT
//       an 8-bit grey rock picture (styles: grass, pebbles, sediment, cobbles, bedrock)
//   artgen gradient OUT.png WIDTH HEIGHT vertical|horizontal RRGGBB@POSITION ...
//       colours at positions 0..1 along the axis, blended between
//   artgen pixels SOURCE.txt OUT.png
//       a pixel picture written as text (see PixelArt.h)
//   artgen palette OUT.bmp
//       the game's 256 colours as a 16 x 16 8-bit picture whose pixel i is colour i
//   artgen heat OUT.bmp WIDTH HEIGHT PEAK LIFT SEED
//       an 8-bit heat spot that flames and clouds stamp into the plasma layers
//   artgen rock MASK.bmp COLOUR.png WIDTH HEIGHT RRGGBB SEED
//       a lump of rock for debris: its 8-bit dirt mask and its colour picture
//   artgen lettering OUT.png FONT.ttf PIXELS TEXT WIDTH HEIGHT DOWN TOP BOTTOM OUTLINE OUTLINEWIDTH [PLATE BORDER]
//       TEXT in the face at PIXELS, centred on a WIDTH x HEIGHT canvas (0 0: the text's size) and moved
//       DOWN pixels, filled with a gradient from TOP to BOTTOM (RRGGBB), outlined; on a rounded plate
//       when its colours are given
//   artgen balls FOLDER PREFIX GROUPS FRAMES NEAR FAR
//       PREFIX0001.png ...: GROUPS depth groups (nearest first, NEAR down to FAR pixels across) of
//       FRAMES animation phases each
//   artgen globe GLOBE.png STENCIL.png LETTERS.png FONT.ttf PIXELS TEXT WIDTH HEIGHT
//       the intro's planet with TEXT cut into its band: the planet, the planet with the letters
//       cut out, the letters' rims
//   artgen bumper OUT.png WIDTH HEIGHT FONT.ttf TITLE LINE
//       the start-up picture: TITLE in gold across most of the width above the middle, LINE
//       small below it, over a starry night sky
#include "PixelArt.h"
#include "StrataTexture.h"
#include "menuArt.h"
#include "svgFrames.h"
#include "weaponArt.h"

#include "rgbaPng.h"
#include "textFiles.h"

#include "graphics/images/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const PixelFormat kRgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);
const PixelFormat kIndexed = PixelFormat::Make(8, 0, 0, 0, 0);

int usage()
{
    std::fprintf(stderr, "usage: artgen rotate SOURCE.svg FOLDER PREFIX COUNT STEP PIVOTX PIVOTY [SCALE]\n"
                         "       artgen strata OUT.bmp STYLE SEED WIDTH HEIGHT\n"
                         "       artgen gradient OUT.png WIDTH HEIGHT vertical|horizontal RRGGBB@POSITION ...\n"
                         "       artgen pixels SOURCE.txt OUT.png\n"
                         "       artgen palette OUT.bmp\n"
                         "       artgen heat OUT.bmp WIDTH HEIGHT PEAK LIFT SEED\n"
                         "       artgen bumper OUT.png WIDTH HEIGHT FONT.ttf TITLE LINE\n"
                         "       artgen rock MASK.bmp COLOUR.png WIDTH HEIGHT RRGGBB SEED\n"
                         "       artgen lettering OUT.png FONT.ttf PIXELS TEXT WIDTH HEIGHT DOWN TOP BOTTOM OUTLINE "
                         "OUTLINEWIDTH [PLATE BORDER]\n"
                         "       artgen balls FOLDER PREFIX GROUPS FRAMES NEAR FAR\n"
                         "       artgen globe GLOBE.png STENCIL.png LETTERS.png FONT.ttf PIXELS TEXT WIDTH HEIGHT\n");
    return 2;
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "artgen: %s\n", why.c_str());
    return 1;
}

bool savePng(const Image& image, const char* path)
{
    return saveRgbaPng(path, image.width, image.height, image.pitch, image.pixels);
}

bool number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return *text && *end == '\0' && std::isfinite(value);
}

int rotate(int argc, char** argv)
{
    double count = 0, step = 0, pivotX = 0, pivotY = 0, scale = 1;
    if (argc < 9 || argc > 10 || !number(argv[5], count) || !number(argv[6], step) || !number(argv[7], pivotX) ||
        !number(argv[8], pivotY) || (argc == 10 && !number(argv[9], scale)) || count < 1 || count > 9999 ||
        scale <= 0)
        return usage();
    std::string text, why;
    SvgDocument source;
    if (!readSourceText(argv[2], text) || !parseSvg(text.data(), text.size(), source, &why))
        return fail(std::string("cannot read ") + argv[2] + (why.empty() ? "" : ": " + why));
    for (int k = 0; k < int(count); ++k) {
        SvgDocument frame = source;
        rotateSvgDocument(frame, k * step, pivotX, pivotY);
        Image image;
        char path[4096];
        std::snprintf(path, sizeof path, "%s/%s%04d.png", argv[3], argv[4], k + 1);
        if (!renderSvgDocument(frame, scale, image) || !savePng(image, path))
            return fail(std::string("cannot write ") + path);
    }
    return 0;
}

int strata(int argc, char** argv)
{
    double seed = 0, width = 0, height = 0;
    if (argc != 7 || !number(argv[4], seed) || !number(argv[5], width) || !number(argv[6], height) || seed < 0)
        return usage();
    StrataTexture rock;
    if (!rock.Generate(argv[3], uint32_t(seed), int(width), int(height)))
        return fail(std::string("no strata style \"") + argv[3] + "\" at that size");
    Image image;
    if (!image.CreateFromPixels(rock.Pixels().data(), rock.Width(), rock.Width(), rock.Height(), kIndexed) ||
        !image.SaveBMP(argv[2]))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}

struct ColourStop {
    double position;
    double rgb[3];
};

int gradient(int argc, char** argv)
{
    double width = 0, height = 0;
    const bool vertical = argc > 5 && std::strcmp(argv[5], "vertical") == 0;
    if (argc < 8 || !number(argv[3], width) || !number(argv[4], height) || width < 1 || height < 1 ||
        width > 4096 || height > 4096 || (!vertical && std::strcmp(argv[5], "horizontal") != 0))
        return usage();
    std::vector<ColourStop> stops;
    for (int i = 6; i < argc; ++i) {
        const char* at = std::strchr(argv[i], '@');
        ColourStop stop{};
        if (!at || at - argv[i] != 6 || !number(at + 1, stop.position))
            return fail(std::string("bad colour stop \"") + argv[i] + "\"");
        const unsigned long value = std::strtoul(std::string(argv[i], 6).c_str(), nullptr, 16);
        for (int c = 0; c < 3; ++c)
            stop.rgb[c] = double((value >> (16 - 8 * c)) & 0xff);
        stops.push_back(stop);
    }
    std::sort(stops.begin(), stops.end(), [](const ColourStop& a, const ColourStop& b) { return a.position < b.position; });
    Image image;
    if (!image.Create(int32_t(width), int32_t(height), &kRgba))
        return fail("no memory");
    const int along = int(vertical ? height : width);
    for (int i = 0; i < along; ++i) {
        const double t = along > 1 ? double(i) / (along - 1) : 0;
        size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].position <= t)
            ++k;
        const ColourStop& a = stops[k];
        const ColourStop& b = stops[std::min(k + 1, stops.size() - 1)];
        const double span = b.position - a.position;
        const double f = span > 0 ? std::clamp((t - a.position) / span, 0.0, 1.0) : 0;
        uint8_t rgba[4] = {0, 0, 0, 255};
        for (int c = 0; c < 3; ++c)
            rgba[c] = uint8_t(std::lround(a.rgb[c] + (b.rgb[c] - a.rgb[c]) * f));
        for (int j = 0; j < int(vertical ? width : height); ++j) {
            const int x = vertical ? j : i, y = vertical ? i : j;
            std::memcpy(image.pixels + size_t(y) * size_t(image.pitch) + size_t(x) * 4, rgba, 4);
        }
    }
    if (!savePng(image, argv[2]))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}

int pixels(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    std::string text, why;
    PixelArt art;
    if (!readSourceText(argv[2], text))
        return fail(std::string("cannot read ") + argv[2]);
    if (!art.Parse(text, why))
        return fail(std::string(argv[2]) + ", " + why);
    Image image;
    if (!image.CreateFromPixels(art.Pixels().data(), art.Width() * 4, art.Width(), art.Height(), kRgba) ||
        !savePng(image, argv[3]))
        return fail(std::string("cannot write ") + argv[3]);
    return 0;
}

// A cube of six levels of red, green and blue (index 36 r + 6 g + b), then forty greys from
// black to white.
int palette(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    Palette colours;
    for (int i = 0; i < 216; ++i)
        colours.colors[i] = {uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51), 0};
    for (int i = 0; i < 40; ++i) {
        const auto grey = uint8_t(std::lround(i * 255.0 / 39));
        colours.colors[216 + i] = {grey, grey, grey, 0};
    }
    uint8_t index[256];
    for (int i = 0; i < 256; ++i)
        index[i] = uint8_t(i);
    Image image;
    if (!image.CreateFromPixels(index, 16, 16, 16, kIndexed) || !image.SaveBMP(argv[2], &colours))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}

bool pictureSize(const char* w, const char* h, double& width, double& height)
{
    return number(w, width) && number(h, height) && width >= 1 && height >= 1 && width <= 1024 && height <= 1024;
}

int heat(int argc, char** argv)
{
    double width = 0, height = 0, peak = 0, lift = 0, seed = 0;
    if (argc != 8 || !pictureSize(argv[3], argv[4], width, height) || !number(argv[5], peak) ||
        !number(argv[6], lift) || !number(argv[7], seed) || peak < 0 || peak > 255 || seed < 0)
        return usage();
    const std::vector<uint8_t> spot = drawHeatSpot(int(width), int(height), int(peak), lift, uint32_t(seed));
    Image image;
    if (!image.CreateFromPixels(spot.data(), int(width), int(width), int(height), kIndexed) ||
        !image.SaveBMP(argv[2]))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}

int rock(int argc, char** argv)
{
    double width = 0, height = 0, seed = 0;
    if (argc != 8 || !pictureSize(argv[4], argv[5], width, height) || std::strlen(argv[6]) != 6 ||
        !number(argv[7], seed) || seed < 0)
        return usage();
    const auto rgb = uint32_t(std::strtoul(argv[6], nullptr, 16));
    const RockPicture picture = drawRock(int(width), int(height), rgb, uint32_t(seed));
    Image mask, colour;
    if (!mask.CreateFromPixels(picture.mask.data(), picture.width, picture.width, picture.height, kIndexed) ||
        !mask.SaveBMP(argv[2]))
        return fail(std::string("cannot write ") + argv[2]);
    if (!colour.CreateFromPixels(picture.rgba.data(), picture.width * 4, picture.width, picture.height, kRgba) ||
        !savePng(colour, argv[3]))
        return fail(std::string("cannot write ") + argv[3]);
    return 0;
}

bool colour(const char* text, uint32_t& rgb)
{
    if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6)
        return false;
    rgb = uint32_t(std::strtoul(text, nullptr, 16));
    return true;
}

bool savePicture(const RgbaPicture& picture, const std::string& path)
{
    return saveRgbaPng(path.c_str(), picture.width, picture.height, picture.width * 4, picture.pixels.data());
}

// A canvas of up to 4096 x 4096 pixels; 0 x 0 lets the picture take its own size.
bool canvasSize(const char* w, const char* h, double& width, double& height)
{
    return number(w, width) && number(h, height) && width >= 0 && height >= 0 && width <= 4096 && height <= 4096 &&
           (width == 0) == (height == 0);
}

int lettering(int argc, char** argv)
{
    double pixels = 0, width = 0, height = 0, down = 0, outlineWidth = 0;
    LetteringStyle style;
    if ((argc != 13 && argc != 15) || !number(argv[4], pixels) || pixels < 4 || pixels > 1024 ||
        !canvasSize(argv[6], argv[7], width, height) || !number(argv[8], down) || std::fabs(down) > 4096 ||
        !colour(argv[9], style.top) || !colour(argv[10], style.bottom) || !colour(argv[11], style.outline) ||
        !number(argv[12], outlineWidth) || outlineWidth < 0 || outlineWidth > 64)
        return usage();
    style.outlineWidth = int(outlineWidth);
    style.down = int(down);
    if (argc == 15) {
        style.plate = true;
        if (!colour(argv[13], style.plateColour) || !colour(argv[14], style.plateBorder))
            return usage();
    }
    TextCoverage text;
    std::string why;
    if (!rasteriseText(argv[3], int(pixels), argv[5], text, why))
        return fail(why);
    if (!savePicture(drawLettering(text, int(width), int(height), style), argv[2]))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}

int balls(int argc, char** argv)
{
    double groups = 0, frames = 0, nearSize = 0, farSize = 0;
    if (argc != 8 || !number(argv[4], groups) || !number(argv[5], frames) || !number(argv[6], nearSize) ||
        !number(argv[7], farSize) || groups < 1 || groups > 100 || frames < 1 || frames > 100 || farSize < 2 ||
        nearSize < farSize || nearSize > 1024)
        return usage();
    int number = 1;
    for (int g = 0; g < int(groups); ++g) {
        // Sizes fall as one over the distance, from the nearest group to the farthest.
        const double t = groups > 1 ? g / (groups - 1) : 0;
        const double diameter = nearSize / (1 + t * (nearSize / farSize - 1));
        for (int f = 0; f < int(frames); ++f, ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "%04d.png", number);
            const std::string path = std::string(argv[2]) + "/" + argv[3] + name;
            if (!savePicture(drawBall(int(std::lround(diameter)), f / frames, 1 - 0.45 * t), path))
                return fail("cannot write " + path);
        }
    }
    return 0;
}

int globe(int argc, char** argv)
{
    double pixels = 0, width = 0, height = 0;
    if (argc != 10 || !number(argv[6], pixels) || pixels < 4 || pixels > 1024 ||
        !canvasSize(argv[8], argv[9], width, height) || width == 0)
        return usage();
    TextCoverage text;
    std::string why;
    if (!rasteriseText(argv[5], int(pixels), argv[7], text, why))
        return fail(why);
    const GlobePictures pictures = drawGlobe(int(width), int(height), text);
    for (const auto& [picture, path] : {std::pair{&pictures.globe, argv[2]}, std::pair{&pictures.stencil, argv[3]},
                                        std::pair{&pictures.letters, argv[4]}})
        if (!savePicture(*picture, path))
            return fail(std::string("cannot write ") + path);
    return 0;
}

// Lettering no wider than the width: from the pixel size down in steps of a tenth.
bool fittedLettering(const char* face, int pixels, const char* text, int width, const LetteringStyle& style,
                     RgbaPicture& out, std::string& why)
{
    for (; pixels >= 4; pixels = pixels * 9 / 10) {
        TextCoverage coverage;
        if (!rasteriseText(face, pixels, text, coverage, why))
            return false;
        out = drawLettering(coverage, 0, 0, style);
        if (out.width <= width)
            return true;
    }
    why = std::string("\"") + text + "\" does not fit";
    return false;
}

int bumper(int argc, char** argv)
{
    double width = 0, height = 0;
    if (argc != 8 || !canvasSize(argv[3], argv[4], width, height) || width < 64 || height < 64)
        return usage();
    LetteringStyle gold;
    gold.top = 0xffe27a;
    gold.bottom = 0xd98a00;
    gold.outline = 0x3a1d00;
    gold.outlineWidth = std::max(2, int(height) / 64);
    LetteringStyle pale;
    pale.top = 0xffffff;
    pale.bottom = 0xc9b8ff;
    pale.outline = 0x2a1a55;
    pale.outlineWidth = std::max(1, int(height) / 160);
    RgbaPicture title, line;
    std::string why;
    if (!fittedLettering(argv[5], int(height * 0.24), argv[6], int(width * 0.85), gold, title, why) ||
        !fittedLettering(argv[5], int(height * 0.07), argv[7], int(width * 0.9), pale, line, why))
        return fail(why);
    if (!savePicture(drawBumper(int(width), int(height), title, line), argv[2]))
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "rotate")
        return rotate(argc, argv);
    if (command == "strata")
        return strata(argc, argv);
    if (command == "gradient")
        return gradient(argc, argv);
    if (command == "pixels")
        return pixels(argc, argv);
    if (command == "palette")
        return palette(argc, argv);
    if (command == "heat")
        return heat(argc, argv);
    if (command == "rock")
        return rock(argc, argv);
    if (command == "lettering")
        return lettering(argc, argv);
    if (command == "balls")
        return balls(argc, argv);
    if (command == "globe")
        return globe(argc, argv);
    if (command == "bumper")
        return bumper(argc, argv);
    return usage();
}
