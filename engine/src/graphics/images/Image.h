// The software pixel surface: a block of pixels in one PixelFormat, with an optional 8-bit
// alpha-mask child, palettes, an origin (handle) and an offset inside a larger untrimmed
// picture, and a link to one sprite of a sprite sheet. Loaders, banks, blitters and the
// texture mirror read and write the fields directly, so the field list is part of the
// interface. The values below are those of a reset image (no pixels, 8 bits per pixel).
//
// Ownership: pixels (unless borrowed), maskSpans, fileName, autoMaskImage and an alpha child
// marked ownsAlphaImage belong to the image; palettes, defaultAlphaImage and the sheet are
// borrowed. pixels and fileName are malloc blocks. An image is not copyable: Copy duplicates
// the pixels explicitly.
#pragma once

#include "core/math/rects.h"
#include "graphics/raster/ClipRect.h"
#include "platform/display/Palette.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

struct MaskSpanTable;
struct PictureWork;
class SpriteSheet;
class Image;

// The fields of an Image, in order, with the values of a reset image.
struct ImageFields {
    uint8_t* pixels = nullptr; // owned unless borrowed
    int32_t width = 0, height = 0;
    int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0; // inclusive
    int32_t pitch = 0;
    int32_t fullWidth = 0, fullHeight = 0;
    int32_t xOffset = 0, yOffset = 0;
    int32_t dataSize = 0;
    int32_t handleX = 0, handleY = 0;
    PixelFormat format = PixelFormat::Make(8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    Palette* palette = nullptr;
    Palette* sourcePalette = nullptr;
    Palette* ownPalette = nullptr;
    uint8_t hasAlphaImage = 0;
    uint8_t ownsAlphaImage = 0;
    Image* alphaImage = nullptr;
    int32_t alphaOffsetX = 0, alphaOffsetY = 0;
    Image* defaultAlphaImage = nullptr;
    int32_t opaqueWidth = -1, opaqueHeight = -1, opaqueX1 = -1, opaqueY1 = -1, opaqueX2 = -1, opaqueY2 = -1;
    MaskSpanTable* maskSpans = nullptr;
    char name[56] = "None";
    SpriteSheet* sheet = nullptr;
    int32_t spriteIndex = -1;
    int32_t spriteWidth = -1, spriteHeight = -1;
    char* fileName = nullptr;
    uint8_t borrowed = 0;
    int32_t paletteNumber = 0;
    uint8_t isMask = 0;
    uint8_t notForSheet = 0;
    Image* autoMaskImage = nullptr;
    int32_t storedDataSize = 0, storedPitch = 0;
    PixelFormat storedFormat = PixelFormat::Make(8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
};

class Image : public ImageFields {
public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Releases what the image owns and resets every field; a borrowed image is left as it is.
    void Free();
    // A zero-filled image of the size in the format (the reset 8-bit format when none). Sizes
    // whose pixel bytes do not fit 32 bits, negative sizes and depths other than 8, 16, 24 and
    // 32 are refused with a log line, as is a failed allocation; the image is then empty. A
    // borrowed image is left alone (false). A zero-sized image has no pixels and is valid.
    bool Create(int32_t newWidth, int32_t newHeight, const PixelFormat* newFormat = nullptr);
    bool CreateDefault(int32_t newWidth, int32_t newHeight) { return Create(newWidth, newHeight, nullptr); }
    bool CreateFromPixels(const void* source, int32_t sourcePitch, int32_t newWidth, int32_t newHeight,
                          const PixelFormat& pixelFormat);
    // The other's pixels, size, untrimmed size, offsets, handle and palettes of origin; not its
    // current palette, alpha child, sheet link or file name.
    bool Copy(const Image& other);
    void SetFileName(const char* path);

    void SetCenterHandle();
    int32_t GetDrawX() const { return xOffset - handleX; }
    int32_t GetDrawY() const { return yOffset - handleY; }
    // (width x scale / 2, height x scale / 2), plus the scaled offsets when asked, each
    // rounded half up.
    IntPoint GetScaledCentre(bool useOffset, double scale) const;

    // Whether pixels formatted to `target` keep the alpha they were stored with (a 32-bit
    // picture stored in that very format): an automatic mask of them would only repeat it.
    bool KeepsStoredAlpha(const PixelFormat& target) const
    {
        return storedFormat.bitsPerPixel == 32 && PixelFormat::Equals(target, storedFormat);
    }

    void SetPalette(Palette* newPalette);
    // Attaches the mask (not owned), whose pixel (x + offsetX, y + offsetY) gives the
    // visibility of pixel (x, y); without a mask, the default mask. An owned child is freed
    // first. A mask that is not 8-bit or does not cover the image at the offsets is refused
    // with a log line and changes nothing.
    bool SetAlphaImage(Image* mask, int32_t offsetX = 0, int32_t offsetY = 0);
    void BuildMaskSpans();
    // The bounding box of the alpha child's non-zero bytes (the whole image without a child).
    // A mask with no such byte gives (0, 0)-(1, 1).
    void ComputeOpaqueBounds();
    // Crops to the opaque box of the alpha child, or of a 32-bit image's own alpha bytes; the
    // offsets keep the pixels' place in the untrimmed picture, the child is dropped.
    void Trim();
    // Converts the pixels to a 16-, 24- or 32-bit format (8-bit images through the palette
    // given, else their palette, their source palette or a grey ramp). The image owns the new
    // pixels. False, unchanged, for an 8-bit target, an unknown depth or no memory.
    bool Reformat(const PixelFormat& target, const Palette* withPalette = nullptr);

    // ---- files (paths in the engine's separators) ----
    // Each loader replaces the image and answers whether the file was read; a refused file
    // leaves the image as it was. Borrowed images are never loaded into.
    // Tries PNG, BMP, TGA and SVG (scale 1) in turn; the palette of a BMP goes to paletteOut.
    bool Load(const char* path, uint8_t* paletteOut = nullptr);
    // The same, each loader followed by a conversion to the format (16, 24 or 32 bits).
    bool LoadFormatted(const char* path, const PixelFormat& target);
    bool LoadPNG(const char* path);
    bool LoadBMP(const char* path, uint8_t* paletteOut = nullptr);
    bool LoadTGA(const char* path);
    // Rasterised at the scale: the document's size times the scale, rounded up. With a work
    // record, the pixels and the drawing are spent from it (pictureWork.h), and a picture past
    // its limit is refused before it is drawn.
    bool LoadSVG(const char* path, double scale, PictureWork* work = nullptr);
    bool LoadPNGFormatted(const char* path, const PixelFormat& target);
    // 8-bit files convert through their own palette; 32-bit results are made fully opaque.
    bool LoadBMPFormatted(const char* path, const PixelFormat& target);
    bool LoadTGAFormatted(const char* path, const PixelFormat& target);
    bool LoadSVGFormatted(const char* path, const PixelFormat& target, double scale, PictureWork* work = nullptr);
    // Loads the file it came from again, converted to the format.
    bool ReformatFromImageFile(const PixelFormat& target);
    bool SavePNG(const char* path, const Palette* withPalette = nullptr) const;
    // Palette images take the palette given, else a grey ramp.
    bool SaveBMP(const char* path, const Palette* withPalette = nullptr) const;

    // Puts the image (its clip rectangle) on the sheet as one sprite, in the display format
    // with its mask in the alpha bytes, and links it. Refused for images not meant for sheets.
    bool AddToSpriteSheet(SpriteSheet* target, bool scaleToDesign);
    // Through the linked sprite (x, y is where its centre goes); false when not on a sheet.
    bool Draw(double x, double y, double angle, double scaleX, double scaleY, double red, double green, double blue,
              double alpha) const;
    bool BatchDraw(double x, double y, double red, double green, double blue, double alpha) const;
    bool BatchDrawRotated(double x, double y, double angle, double scaleX, double scaleY, double red, double green,
                          double blue, double alpha) const;

    // Blits onto a destination buffer; a null destination format means the image's own. The
    // image's pixel (0, 0) lands at (x + xOffset - handleX, y + yOffset - handleY); the clipped
    // forms draw only inside the clip rectangle, which the caller keeps inside the buffer. Any
    // combination that cannot be drawn (a deep image onto an 8-bit buffer or one of another
    // depth, an 8-bit image without a palette onto a deep one, a mask that does not cover the
    // image) draws nothing.
    void BlitTo(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y) const;
    // The source rectangle, kept inside the image, at (dx, dy) as given.
    void BlitToFormat(void* dst, int dstPitch, const PixelFormat* dstFormat, int dx, int dy, int sx, int sy,
                      int areaWidth, int areaHeight) const;
    // Copies the visible pixels: those of non-zero mask bytes, or of non-zero indices of an
    // 8-bit image without mask.
    void BlitTo32(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y) const;
    void BlitTransparent(void* dst, int dstPitch, const PixelFormat* dstFormat, int x, int y) const;
    // Writes the packed colour through the mask (or an 8-bit image's own bytes).
    void BlitTo16(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                  uint32_t color) const;
    // Blends through the alpha child with mask byte x alpha / 256.
    void BlitBlended(void* dst, int dstPitch, const PixelFormat* dstFormat, int x, int y, int alpha) const;
    void BlitBlendedClipped(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                            int alpha) const;
    // 8-bit image onto an 8-bit buffer: the value where the image byte is 0 / differs from the
    // key / is neither 0 nor the key.
    void StampWhereClear(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                         uint8_t value) const;
    void StampUnlessKey(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                        uint8_t key, uint8_t value) const;
    void StampSetNotKey(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                        uint8_t key, uint8_t value) const;
    // Saturating add onto an 8-bit buffer of the alpha child's bytes (AddMask) or of the
    // image's own bytes at the alpha offsets (AddMaskClipped); nothing without an alpha child.
    void AddMask(void* dst, int dstPitch, const PixelFormat* dstFormat, int x, int y) const;
    void AddMaskClipped(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x,
                        int y) const;
    // Fills width x height at (dx, dy), as given, with the image repeated from (startX,
    // startY), wrapped; converts when the formats differ.
    void TileTo(void* dst, int dstPitch, const PixelFormat* dstFormat, int dx, int dy, int startX, int startY,
                int areaWidth, int areaHeight) const;

private:
    struct Area;
    bool placeClipped(const ClipRect& clip, int x, int y, Area& area) const;
    bool placeWhole(int x, int y, Area& area) const;
    const Image* attachedMask() const;
    bool maskCovers(const Area& area) const;
    bool spansUsable(const Area& area) const;
    void copyArea(void* dst, int dstPitch, const PixelFormat& dstFormat, const Area& area) const;
    void transparentArea(void* dst, int dstPitch, const PixelFormat& dstFormat, const Area& area) const;
    void blendArea(void* dst, int dstPitch, const PixelFormat& dstFormat, const Area& area, int alpha) const;
    using ByteStamp = void (*)(uint8_t*, int, int, int, const uint8_t*, int, int, int, int, int, uint8_t, uint8_t);
    void stamp(ByteStamp op, void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x,
               int y, uint8_t key, uint8_t value) const;
    void dropAlphaImage();
    void replacePixels(uint8_t* block, int32_t newPitch, int32_t newDataSize);
};
