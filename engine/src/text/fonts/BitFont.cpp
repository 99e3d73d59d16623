#include "BitFont.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned char byteAt(const char* p)
{
    return static_cast<unsigned char>(*p);
}

// Calls visit(c, escape) for every character of the text, or once per colour escape (c is the
// code) when colour codes are on; a '^' at the very end ends the text.
template <typename Visit>
void walkBytes(const char* text, bool colorCodes, Visit visit)
{
    for (const char* p = text; p && *p; ++p) {
        if (colorCodes && *p == '^') {
            if (!p[1])
                return;
            visit(byteAt(++p), true);
            continue;
        }
        visit(byteAt(p), false);
    }
}

// The clip rectangle kept inside a surface of the size.
ClipRect within(const ClipRect& clip, int width, int height)
{
    return {std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, width - 1), std::min(clip.y2, height - 1)};
}

} // namespace

// The 256 bevelled-letter records and the 256 SVG glyph images are made when first needed:
// most fonts never use either, and a font's worth of each is a third of a megabyte.
BitFont::BitFont()
{
    Clear();
}

BitFont::~BitFont()
{
    Free();
}

void BitFont::Clear()
{
    AFont::Clear();
    std::fill(std::begin(glyphs), std::end(glyphs), nullptr);
    spaceWidth = characterSpacing = 0;
    maxCharacterWidth = maxCharacterHeight = 0;
    std::fill(std::begin(codePalettes), std::end(codePalettes), nullptr);
    outlinePalette = nullptr;
    blitOpacity = 0;
    destinationPixels = nullptr;
    destinationPitch = destinationWidth = destinationHeight = 0;
    destinationFormat = nullptr;
    currentPalette = nullptr;
    destinationMask = nullptr;
    bevelled = false;
    svgMetrics = 0;
    scale = 0;
    ownsSvgImages = false;
}

void BitFont::Free()
{
    if (bevelled && bevelledLetters)
        for (int i = 0; i < 256; ++i)
            bevelledLetters[i].Free();
    if (ownsSvgImages && svgImages)
        for (int i = 0; i < 256; ++i)
            svgImages[i].Free();
    Clear();
}

void BitFont::InitDefaults()
{
    spaceWidth = 4;
    characterSpacing = 1;
    blitOpacity = 255;
    svgMetrics = 0;
    scale = 1.0;
    setDefaultDrawState();
}

bool BitFont::LoadFromBank(const BankFile* bank, const char* prefix)
{
    Free();
    InitDefaults();
    if (!bank || !prefix)
        return false;
    const std::vector<Image*>& images = bank->GetImages();
    const size_t length = std::strlen(prefix);
    size_t first = 0;
    while (first < images.size() && !(images[first] && images[first]->name[0] == prefix[0]))
        ++first;
    bool any = false;
    for (size_t i = first; i < images.size(); ++i) {
        Image* image = images[i];
        if (!image || std::strncmp(image->name, prefix, length) != 0)
            continue;
        const int code = std::atoi(image->name + length);
        if (code < 0 || code > 255)
            continue; // no glyph slot for it
        glyphs[code] = image;
        maxCharacterWidth = std::max(maxCharacterWidth, image->xOffset + image->width);
        maxCharacterHeight = std::max(maxCharacterHeight, image->yOffset + image->height);
        any = true;
    }
    return any;
}

bool BitFont::LoadSVG(const char* directory, const char* prefix, SpriteSheet* sheet, bool scaleToDesign,
                      double rasterScale)
{
    Free();
    InitDefaults();
    ownsSvgImages = true;
    if (!svgImages)
        svgImages = std::make_unique<Image[]>(256);
    for (int code = 0; code < 256; ++code) {
        char file[1024];
        std::snprintf(file, sizeof file, "%s%s%03d.svg", directory ? directory : "", prefix ? prefix : "", code);
        Image& image = svgImages[code];
        if (!image.LoadSVG(file, rasterScale))
            continue;
        image.Trim();
        glyphs[code] = &image;
        maxCharacterWidth = std::max(maxCharacterWidth, image.xOffset + image.width);
        maxCharacterHeight = std::max(maxCharacterHeight, image.yOffset + image.height);
    }
    if (sheet)
        PackGlyphs(sheet, scaleToDesign);
    ResetDrawState();
    return true;
}

bool BitFont::PackGlyphs(SpriteSheet* sheet, bool scaleToDesign)
{
    int order[256];
    int64_t area[256];
    for (int c = 0; c < 256; ++c) {
        order[c] = c;
        area[c] = 0;
        if (glyphs[c] && sheet) {
            const IntPoint size = sheet->GetPackedSize(glyphs[c]->width, glyphs[c]->height, scaleToDesign);
            area[c] = int64_t(size.x) * size.y;
        }
    }
    // Largest first; of equally large glyphs the earliest.
    for (int k = 0; k < 256; ++k) {
        int best = k;
        for (int j = k + 1; j < 256; ++j)
            if (area[order[j]] > area[order[best]])
                best = j;
        std::swap(order[k], order[best]);
    }
    for (int c : order) {
        if (!glyphs[c])
            continue;
        cp_checkGraphicsLost();
        glyphs[c]->AddToSpriteSheet(sheet, scaleToDesign);
    }
    return true;
}

void BitFont::SetSVGMetrics(int mode)
{
    svgMetrics = mode;
    if (mode == 1)
        for (Image* glyph : glyphs)
            if (glyph)
                glyph->ComputeOpaqueBounds();
}

Image* BitFont::GetLetterImage(int c)
{
    return c >= 0 && c <= 255 ? glyphs[c] : nullptr;
}

BevelledLetter* BitFont::GetBevelledLetterImage(int c)
{
    if (c < 0 || c > 255)
        return nullptr;
    if (!bevelledLetters)
        bevelledLetters = std::make_unique<BevelledLetter[]>(256);
    return &bevelledLetters[c];
}

void BitFont::ResetDrawState()
{
    clipping = false;
    currentPalette = outlinePalette = nullptr;
    destinationMask = nullptr;
    justification = 0;
    red = green = blue = 1;
    angle = 0;
    xScale = yScale = 1;
    alpha = 1;
    virtualCoordinates = 1;
    textureDrawing = false;
    if (bevelled && bevelledLetters)
        for (int c = 0; c < 256; ++c)
            if (glyphs[c])
                bevelledLetters[c].SetHighlightColor(1, 1, 1);
}

void BitFont::SelectColorCode(int c)
{
    AFont::SelectColorCode(c);
    // A code without a palette of its own keeps the current one.
    if (codePalettes[c & 0xFF])
        currentPalette = codePalettes[c & 0xFF];
}

void BitFont::SetOutlineIndex(int c)
{
    outlinePalette = codePalettes[c & 0xFF];
}

void BitFont::SetDestinationSurface(void* pixels, int pitch, int width, int height)
{
    SetDestinationSurface(pixels, pitch, nullptr, width, height);
}

void BitFont::SetDestinationSurface(void* pixels, int pitch, const PixelFormat* format, int width, int height)
{
    destinationPixels = pixels;
    destinationPitch = pitch;
    destinationFormat = format;
    destinationWidth = width;
    destinationHeight = height;
    clipRect = {0, 0, width - 1, height - 1};
}

double BitFont::glyphWidth(const Image& glyph) const
{
    return svgMetrics == 1 ? glyph.opaqueWidth : glyph.fullWidth;
}

double BitFont::glyphHeight(const Image& glyph) const
{
    return svgMetrics == 1 ? glyph.opaqueHeight : glyph.fullHeight;
}

double BitFont::advance(int c) const
{
    if (c == ' ')
        return spaceWidth + characterSpacing;
    const Image* glyph = c >= 0 && c <= 255 ? glyphs[c] : nullptr;
    return glyph ? glyphWidth(*glyph) + characterSpacing : 0;
}

double BitFont::convert(double measure, bool horizontal)
{
    const SpriteSheet* sheet = GetSpriteSheet();
    if (!sheet)
        return measure;
    if (!IsSpriteSheetReady())
        return measure / sheet->GetContentScale();
    if (virtualCoordinates == 1)
        return horizontal ? sheet->UnscaleX(measure) : sheet->UnscaleY(measure);
    return measure;
}

double BitFont::StringWidth(const char* text)
{
    double width = 0;
    walkBytes(text, colorCodes, [&](int c, bool escape) {
        if (!escape)
            width += scale * advance(c);
    });
    return convert(width, true) * xScale;
}

double BitFont::StringWidthW(const uint32_t* text)
{
    std::string bytes;
    for (const uint32_t* p = text; p && *p; ++p)
        bytes += char(*p < 256 ? *p : ' ');
    return StringWidth(bytes.c_str());
}

double BitFont::StringHeight(const char* text)
{
    double height = 0;
    walkBytes(text, colorCodes, [&](int c, bool escape) {
        if (!escape && glyphs[c])
            height = std::max(height, glyphHeight(*glyphs[c]));
    });
    return convert(height * scale, false) * yScale;
}

double BitFont::CharacterWidth(int c)
{
    const Image* glyph = GetLetterImage(c);
    const double width = glyph ? glyphWidth(*glyph) : c == ' ' ? spaceWidth : 0;
    return convert(scale * width, true) * xScale;
}

double BitFont::CharacterSpaceWidth(int c)
{
    const Image* glyph = GetLetterImage(c);
    double width = 0;
    if (glyph)
        width = glyphWidth(*glyph) + characterSpacing;
    else if (c == ' ')
        width = spaceWidth + characterSpacing;
    return convert(scale * width, true) * xScale;
}

double BitFont::MaxCharacterWidth(bool raw)
{
    if (raw || !GetSpriteSheet())
        return maxCharacterWidth;
    return int(convert(int(xScale * maxCharacterWidth * scale), true));
}

double BitFont::MaxCharacterHeight(bool raw)
{
    if (raw || !GetSpriteSheet())
        return maxCharacterHeight;
    return int(convert(int(yScale * maxCharacterHeight * scale), false));
}

bool BitFont::IsSpriteSheetReady()
{
    for (int c = 33; c < 256; ++c)
        if (glyphs[c])
            return glyphs[c]->sheet && !glyphs[c]->sheet->IsSpriteScaled(glyphs[c]->spriteIndex);
    return false;
}

SpriteSheet* BitFont::GetSpriteSheet()
{
    for (int c = 0; c < 255; ++c)
        if (glyphs[c] && glyphs[c]->sheet)
            return glyphs[c]->sheet;
    return nullptr;
}

ClipRect BitFont::Draw(int x, int y, const char* text)
{
    SpriteSheet* sheet = GetSpriteSheet();
    if (!sheet)
        return kNoArea;
    const bool sheetTransform = sheet->IsTransformEnabled();
    const int wasVirtual = virtualCoordinates;
    virtualCoordinates = 0;
    const double width = StringWidth(text);
    virtualCoordinates = wasVirtual;
    const bool virtualSpace = wasVirtual == 1;
    const int filter = cp_3d_getTextureFilter();
    const bool ready = IsSpriteSheetReady();
    double px = x, py = y, divisor = 1;
    if (ready) {
        cp_3d_setTextureFilter(scale == std::floor(scale) ? 1 : 0);
        if (virtualSpace) {
            px = sheet->ToScreenX(x);
            py = sheet->ToScreenY(y);
        }
        sheet->SetTransformEnabled(false);
    } else {
        cp_3d_setTextureFilter(0);
        divisor = sheet->GetContentScale();
    }
    if (clipping) {
        cp_3d_enableClipping(true);
        ClipRect r = clipRect;
        if (virtualSpace)
            r = {int(sheet->ToScreenX(r.x1) + 0.5), int(sheet->ToScreenY(r.y1) + 0.5), int(sheet->ToScreenX(r.x2) + 0.5),
                 int(sheet->ToScreenY(r.y2) + 0.5)};
        cp_3d_setClipRect(r.x1, r.y1, r.x2, r.y2);
    }
    double pen = std::ceil(justification == 1 ? px - width : justification == 2 ? px - width / 2 : px);
    const double top = std::ceil(py);
    const double kx = scale * xScale / divisor, ky = scale * yScale / divisor;
    const bool unscaled = scale * xScale == 1 && scale * yScale == 1 && angle == 0;
    ClipRect area = kNoArea;
    bool any = false;
    walkBytes(text, colorCodes, [&](int c, bool escape) {
        if (escape) {
            SelectColorCode(c);
            return;
        }
        const Image* glyph = glyphs[c];
        if (glyph && c != ' ') {
            const double cx = pen + kx * glyph->width / 2 + (svgMetrics == 1 ? 0 : kx * glyph->xOffset);
            const double cy = top + ky * glyph->height / 2 + ky * glyph->yOffset;
            if (!bevelled && textureDrawing) {
                if (unscaled)
                    glyph->BatchDraw(cx, cy, red, green, blue, alpha);
                else
                    glyph->BatchDrawRotated(cx, cy, angle, scale * xScale, scale * yScale, red, green, blue, alpha);
            } else if (!bevelled) {
                glyph->Draw(cx, cy, angle, scale * xScale, scale * yScale, red, green, blue, alpha);
            } else if (!textureDrawing && bevelledLetters) {
                bevelledLetters[c].Draw(cx, cy, angle, scale * xScale, scale * yScale, red, green, blue, alpha);
            }
            const ClipRect box = {int(pen + 0.5), int(top), int(pen + 0.5) + int(std::lround(kx * glyph->width)) - 1,
                                  int(top) + int(std::lround(ky * glyph->height)) - 1};
            area = any ? ClipRect{std::min(area.x1, box.x1), std::min(area.y1, box.y1), std::max(area.x2, box.x2),
                                  std::max(area.y2, box.y2)}
                       : box;
            any = true;
        }
        pen += kx * advance(c);
    });
    sheet->SetTransformEnabled(sheetTransform);
    if (textureDrawing)
        sheet->EndBatch();
    if (clipping)
        cp_3d_enableClipping(false);
    cp_3d_setTextureFilter(filter);
    if (ready && virtualSpace)
        return sheet->ToDesignRect(area);
    if (!ready && !virtualSpace)
        return sheet->ToScreenRect(area);
    return area;
}

ClipRect BitFont::DrawW(int x, int y, const uint32_t* text)
{
    char bytes[kTextBufferSize];
    size_t n = 0;
    for (const uint32_t* p = text; p && *p && n + 1 < sizeof bytes; ++p)
        bytes[n++] = char(*p < 256 ? *p : ' ');
    bytes[n] = 0;
    return Draw(x, y, bytes);
}

ClipRect BitFont::printPass(int x, int y, const char* text, bool outline)
{
    const double width = StringWidth(text);
    int pen = justification == 1 ? x - int(width) : justification == 2 ? x - int(width) / 2 : x;
    // Glyphs are always kept inside the surface, also when clipping is off.
    const ClipRect surface = {0, 0, destinationWidth - 1, destinationHeight - 1};
    const ClipRect clip = clipping ? within(clipRect, destinationWidth, destinationHeight) : surface;
    ClipRect area = kNoArea;
    bool any = false;
    walkBytes(text, colorCodes, [&](int c, bool escape) {
        if (escape) {
            if (!outline)
                SelectColorCode(c);
            return;
        }
        Image* glyph = glyphs[c];
        if (glyph && c != ' ') {
            glyph->SetPalette(currentPalette);
            const int depth = destinationFormat ? destinationFormat->bitsPerPixel : glyph->format.bitsPerPixel;
            if (glyph->alphaImage && depth > 8) {
                Image* source = glyph;
                if (outline) {
                    source = glyph->alphaImage;
                    source->SetPalette(currentPalette);
                }
                source->BlitBlendedClipped(destinationPixels, destinationPitch, destinationFormat, clip, pen, y,
                                           blitOpacity);
                if (destinationMask) {
                    const int gx = pen + glyph->xOffset - glyph->handleX, gy = y + glyph->yOffset - glyph->handleY;
                    if (clipping)
                        glyph->AddMaskClipped(destinationMask->pixels, destinationMask->pitch,
                                              &destinationMask->format, clip, pen, y);
                    else if (gx >= 0 && gy >= 0 && gx + glyph->width <= destinationMask->width &&
                             gy + glyph->height <= destinationMask->height)
                        glyph->AddMask(destinationMask->pixels, destinationMask->pitch, &destinationMask->format, pen,
                                       y);
                }
            } else {
                glyph->BlitTo32(destinationPixels, destinationPitch, destinationFormat, clip, pen, y);
            }
            const int gx = pen + glyph->xOffset - glyph->handleX, gy = y + glyph->yOffset - glyph->handleY;
            const ClipRect box = {gx, gy, gx + glyph->width - 1, gy + glyph->height - 1};
            area = any ? ClipRect{std::min(area.x1, box.x1), std::min(area.y1, box.y1), std::max(area.x2, box.x2),
                                  std::max(area.y2, box.y2)}
                       : box;
            any = true;
        }
        pen += int(advance(c));
    });
    if (!any)
        return kNoArea;
    if (clipping) {
        area = {std::max(area.x1, clipRect.x1), std::max(area.y1, clipRect.y1), std::min(area.x2, clipRect.x2),
                std::min(area.y2, clipRect.y2)};
        if (area.x1 > area.x2 || area.y1 > area.y2)
            return kNoArea;
    }
    return area;
}

ClipRect BitFont::Print(int x, int y, const char* text)
{
    if (!text || !*text || !destinationPixels)
        return kNoArea;
    const bool outlined = outlinePalette != nullptr;
    if (outlined) {
        Palette* saved = currentPalette;
        currentPalette = outlinePalette;
        printPass(x, y - 1, text, true);
        printPass(x, y + 1, text, true);
        printPass(x - 1, y, text, true);
        printPass(x + 1, y, text, true);
        currentPalette = saved;
    }
    ClipRect area = printPass(x, y, text, false);
    if (outlined && area.x1 != -1)
        area = {area.x1 - 1, area.y1 - 1, area.x2 + 1, area.y2 + 1};
    return area;
}
