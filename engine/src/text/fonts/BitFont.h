// A font of ready-made glyph images, one per character code 0..255 (each byte of a text is one
// character): images of an image bank named with a prefix and the decimal code ("c64font_65"),
// or SVG files rasterised at load time ("chisel_svg_065.svg"). The glyphs are drawn through a
// sprite sheet (Draw) or blitted into a software surface with palettes, a one-pixel outline
// and a coverage mask (Print).
//
// A character without a glyph draws nothing and advances by nothing, except the space, which
// advances by the space width. Every advance adds the character spacing. With SVG metrics on,
// advances and heights come from the glyphs' opaque bounds instead of their untrimmed cells.
#pragma once

#include "AFont.h"

#include "BevelledLetter.h"

#include <memory>

class BankFile;

class BitFont : public AFont {
public:
    BitFont();
    ~BitFont() override;

    // Glyphs from the bank's images whose names are the prefix and a decimal code; they stay
    // the bank's. False for no bank or no such image.
    bool LoadFromBank(const BankFile* bank, const char* prefix);
    // Glyphs from the files directory + prefix + three-digit code + ".svg", rasterised at the
    // scale and trimmed to their opaque box; codes without a readable file have no glyph.
    // With a sheet the glyphs are packed onto it.
    bool LoadSVG(const char* directory, const char* prefix, SpriteSheet* sheet, bool scaleToDesign,
                 double rasterScale);
    // Puts every glyph on the sheet, the largest packed area first.
    bool PackGlyphs(SpriteSheet* sheet, bool scaleToDesign);
    void SetSVGMetrics(int mode);
    void SetSpaceWidth(int pixels) { spaceWidth = pixels; }
    void SetScale(double factor) { scale = factor; }
    // The defaults every load starts from.
    void InitDefaults();

    // AFont
    void Clear() override;
    void Free() override;
    void SetCharacterSpacing(int pixels) override { characterSpacing = pixels; }
    int GetCharacterSpacing() const override { return characterSpacing; }
    Image* GetLetterImage(int c) override;
    BevelledLetter* GetBevelledLetterImage(int c) override;
    void ResetDrawState() override;
    void SelectColorCode(int c) override;
    ClipRect Draw(int x, int y, const char* text) override;
    ClipRect DrawW(int x, int y, const uint32_t* text) override;
    bool HasCharacter(int c) override { return GetLetterImage(c) != nullptr; }
    double StringWidth(const char* text) override;
    double StringHeight(const char* text) override;
    double CharacterWidth(int c) override;
    double CharacterSpaceWidth(int c) override;
    double MaxCharacterWidth(bool raw) override;
    double MaxCharacterHeight(bool raw) override;
    double StringWidthW(const uint32_t* text) override;
    void SetTPal(Palette* palette) override { currentPalette = palette; }
    void SetOutlineTPal(Palette* palette) override { outlinePalette = palette; }
    void SetOutlineIndex(int c) override;
    void SetDestinationSurface(void* pixels, int pitch, int width, int height) override;
    void SetDestinationSurface(void* pixels, int pitch, const PixelFormat* format, int width, int height) override;
    void SetDestinationMask(Image* mask) override { destinationMask = mask; }
    ClipRect Print(int x, int y, const char* text) override;
    double GetScale() const override { return scale; }
    bool IsSpriteSheetReady() override;
    SpriteSheet* GetSpriteSheet() override;
    bool HasBevelledLetters() const override { return bevelled; }

private:
    // The glyph's untrimmed width or height, or its opaque one with SVG metrics.
    double glyphWidth(const Image& glyph) const;
    double glyphHeight(const Image& glyph) const;
    // Pen movement after c, in the glyphs' own pixels.
    double advance(int c) const;
    // A measure in the glyphs' pixels in the space Draw uses.
    double convert(double measure, bool horizontal);
    ClipRect printPass(int x, int y, const char* text, bool outline);

    Image* glyphs[256] = {};
    int spaceWidth = 0;
    int characterSpacing = 0;
    int maxCharacterWidth = 0;
    int maxCharacterHeight = 0;
    Palette* codePalettes[256] = {};
    Palette* outlinePalette = nullptr;
    int blitOpacity = 0;
    void* destinationPixels = nullptr;
    int destinationPitch = 0;
    int destinationWidth = 0, destinationHeight = 0;
    const PixelFormat* destinationFormat = nullptr;
    Palette* currentPalette = nullptr;
    Image* destinationMask = nullptr;
    bool bevelled = false;
    std::unique_ptr<BevelledLetter[]> bevelledLetters;
    int svgMetrics = 0;
    double scale = 0;
    bool ownsSvgImages = false;
    std::unique_ptr<Image[]> svgImages;
};
