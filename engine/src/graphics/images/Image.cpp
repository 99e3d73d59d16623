/*
 * Holds software pictures of 8, 16, 24 or 32 bits with an optional 8-bit mask, and draws them into
 * memory the caller supplies. Most blits get their rectangle from placeClipped or placeWhole;
 * copyArea, transparentArea or blendArea then picks a routine by source depth, target depth and
 * mask. A mask's span table, where it fits, is preferred to its bytes. A blit whose depths,
 * palette or mask do not suit draws nothing and reports nothing. Trim and Reformat build a new
 * pixel block and swap it in through replacePixels, which also drops the spans.
 */
#include "Image.h"

#include "graphics/raster/MaskSpanTable.h"
#include "graphics/raster/blit.h"
#include "graphics/raster/blit8.h"
#include "graphics/images/pixelConvert.h"
#include "graphics/images/pixelFilters.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

// A blit's rectangle: where it lands, where it starts in the image, its size, and whether it
// is the whole image.
struct Image::Area {
    int dx, dy, sx, sy, w, h;
    bool whole;
};

namespace {

const PixelFormat kMaskFormat = PixelFormat::Make(8, 0, 0, 0, 255);

bool knownDepth(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes per row rounded up to a multiple of 4, and the bytes of all rows; false when they do
// not fit 32 bits.
bool layoutOf(int32_t width, int32_t height, int bits, int32_t& pitch, int32_t& dataSize)
{
    if (width < 0 || height < 0 || !knownDepth(bits))
        return false;
    // Width 5 at 24 bits: 15 bytes, plus 3 is 18, and with the low two bits cleared 16.
    const int64_t row = (int64_t(width) * (bits / 8) + 3) & ~int64_t(3);
    const int64_t total = row * height;
    if (row > std::numeric_limits<int32_t>::max() || total > std::numeric_limits<int32_t>::max())
        return false;
    pitch = int32_t(row);
    dataSize = int32_t(total);
    return true;
}

// Zero-filled pixels; null for no bytes.
uint8_t* allocatePixels(int32_t dataSize)
{
    return dataSize > 0 ? static_cast<uint8_t*>(std::calloc(1, size_t(dataSize))) : nullptr;
}

const PaletteColor* greyRamp()
{
    static const auto ramp = [] {
        struct Ramp {
            PaletteColor colors[256];
        } r;
        for (int i = 0; i < 256; ++i)
            r.colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        return r;
    }();
    return ramp.colors;
}

bool isEightBit(const Image& image)
{
    return image.format.bitsPerPixel == 8;
}

// The box of the non-zero bytes of an 8-bit mask, scanned at its own size: (0, 0)-(1, 1)
// when there is none.
ClipRect opaqueBoxOf(const Image& mask)
{
    // A mask that cannot be read counts as 0 x 0, so all four scans are skipped and the default
    // box comes back.
    const bool readable = mask.pixels && isEightBit(mask) && mask.pitch >= mask.width;
    const int w = readable ? mask.width : 0, h = readable ? mask.height : 0;
    auto at = [&](int x, int y) { return mask.pixels[ptrdiff_t(y) * mask.pitch + x]; };
    auto rowSet = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (at(x, y))
                return true;
        return false;
    };
    auto columnSet = [&](int x) {
        for (int y = 0; y < h; ++y)
            if (at(x, y))
                return true;
        return false;
    };
    ClipRect box = {0, 0, 1, 1};
    // Four scans run inwards, one from each side, and stop at the first row or column with a set
    // byte. Corners are inclusive: set bytes at (3, 2) and (7, 5) alone give the box (3, 2)-(7,
    // 5).
    for (int y = 0; y < h; ++y)
        if (rowSet(y)) {
            box.y1 = y;
            break;
        }
    for (int y = h - 1; y >= 0; --y)
        if (rowSet(y)) {
            box.y2 = y;
            break;
        }
    for (int x = 0; x < w; ++x)
        if (columnSet(x)) {
            box.x1 = x;
            break;
        }
    for (int x = w - 1; x >= 0; --x)
        if (columnSet(x)) {
            box.x2 = x;
            break;
        }
    return box;
}

} // namespace

Image::~Image()
{
    // Both members are nulled after their release because Free, called below, releases them again.
    delete autoMaskImage;
    autoMaskImage = nullptr;
    MaskSpanTable::Release(maskSpans);
    maskSpans = nullptr;
    // For a borrowed image Free returns at once, so an owned alpha image is dropped here directly
    // and the pixels stay with their lender.
    if (!borrowed)
        Free();
    else
        dropAlphaImage();
}

void Image::Free()
{
    if (borrowed)
        return;
    MaskSpanTable::Release(maskSpans);
    std::free(pixels);
    std::free(fileName);
    dropAlphaImage();
    // The derived mask is owned: resetting the pointer without deleting it would lose it.
    delete autoMaskImage;
    // Runs last, since it puts the fields back to their defaults and with them the pointers
    // released above.
    static_cast<ImageFields&>(*this) = ImageFields();
}

void Image::dropAlphaImage()
{
    // An image may serve as its own mask (SetAlphaImage lets this through), and deleting it here
    // would destroy the object in mid-call.
    if (ownsAlphaImage && alphaImage && alphaImage != this)
        delete alphaImage;
    ownsAlphaImage = 0;
    alphaImage = nullptr;
    hasAlphaImage = 0;
}

// Takes over a block from the malloc family, as std::free will release it later. A borrowed block
// is left to its lender, and the image owns its pixels from then on. Size, clip window and format
// are the caller's to update.
void Image::replacePixels(uint8_t* block, int32_t newPitch, int32_t newDataSize)
{
    if (!borrowed)
        std::free(pixels);
    pixels = block;
    borrowed = 0;
    pitch = newPitch;
    dataSize = newDataSize;
    // A span table describes the old bytes.
    MaskSpanTable::Release(maskSpans);
    maskSpans = nullptr;
}

bool Image::Create(int32_t newWidth, int32_t newHeight, const PixelFormat* newFormat)
{
    if (borrowed)
        return false;
    Free();
    // Free has put format back to its default, which is what a null newFormat means here. For the
    // same reason newFormat must not point at this image's own format: it would be read after the
    // reset.
    if (newFormat)
        format = *newFormat;
    int32_t newPitch = 0, newDataSize = 0;
    if (!layoutOf(newWidth, newHeight, format.bitsPerPixel, newPitch, newDataSize)) {
        cp_log("Image: Refused a %i x %i @ %i BPP image\n", newWidth, newHeight, format.bitsPerPixel);
        Free();
        return false;
    }
    uint8_t* block = allocatePixels(newDataSize);
    // Null is also the answer for zero bytes, so only a null with bytes wanted is a failure; a 0 x
    // 20 image is created with no pixels.
    if (newDataSize > 0 && !block) {
        cp_log("Image: Failed to allocate memory for %i x %i @ %u BPP image\n", newWidth, newHeight,
               unsigned(format.bitsPerPixel));
        Free();
        return false;
    }
    pixels = block;
    width = fullWidth = newWidth;
    height = fullHeight = newHeight;
    clipX1 = clipY1 = 0;
    // The clip window is inclusive: width 64 gives 0..63, and width 0 gives 0..-1, which is empty.
    clipX2 = newWidth - 1;
    clipY2 = newHeight - 1;
    xOffset = yOffset = 0;
    pitch = newPitch;
    dataSize = newDataSize;
    return true;
}

// Create releases the old block before the copy, so source must not lie in this image's own
// pixels. A null source leaves the image zero-filled.
bool Image::CreateFromPixels(const void* source, int32_t sourcePitch, int32_t newWidth, int32_t newHeight,
                             const PixelFormat& pixelFormat)
{
    if (!Create(newWidth, newHeight, &pixelFormat))
        return false;
    if (source)
        blitCopy8(pixels, pitch, 0, 0, static_cast<const uint8_t*>(source), sourcePitch, 0, 0,
                  width * (format.bitsPerPixel / 8), height);
    return true;
}

// Copies pixels, full size, offsets and handles. The two palettes are shared as pointers, and the
// attached mask, span table and clip window are not carried over. If the new block cannot be
// allocated, the image is left empty rather than with its former picture.
bool Image::Copy(const Image& other)
{
    if (&other == this)
        return true;
    if (!CreateFromPixels(other.pixels, other.pitch, other.width, other.height, other.format))
        return false;
    fullWidth = other.fullWidth;
    fullHeight = other.fullHeight;
    xOffset = other.xOffset;
    yOffset = other.yOffset;
    handleX = other.handleX;
    handleY = other.handleY;
    sourcePalette = other.sourcePalette;
    ownPalette = other.ownPalette;
    return true;
}

void Image::SetFileName(const char* path)
{
    // Duplicated before the old name is freed, so path may be this image's own fileName.
    char* copy = path ? strdup(path) : nullptr;
    std::free(fileName);
    fileName = copy;
}

void Image::SetCenterHandle()
{
    // Half of the full size, which Trim keeps, so the centre refers to the untrimmed picture.
    handleX = fullWidth / 2;
    handleY = fullHeight / 2;
}

IntPoint Image::GetScaledCentre(bool useOffset, double scale) const
{
    auto rounded = [](double v) {
        if (!(v == v))
            return 0;
        // A half goes up: width 5 at scale 1 gives 2.5, plus 0.5 is 3. Whole values skip the
        // addition, and the clamp keeps the cast within int32_t.
        if (v != std::floor(v))
            v = std::trunc(v + 0.5);
        return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                                  double(std::numeric_limits<int32_t>::max())));
    };
    double x = width * scale / 2, y = height * scale / 2;
    if (useOffset) {
        x += scale * xOffset;
        y += scale * yOffset;
    }
    return {rounded(x), rounded(y)};
}

void Image::SetPalette(Palette* newPalette)
{
    palette = newPalette ? newPalette : ownPalette;
}

bool Image::SetAlphaImage(Image* mask, int32_t offsetX, int32_t offsetY)
{
    if (mask && mask != this) {
        // The sums are 64-bit so that a large offset cannot wrap and pass. The mask may be larger
        // than the image: one 64 wide at offset 32 covers an image up to 32 wide.
        const bool covers = isEightBit(*mask) && offsetX >= 0 && offsetY >= 0 &&
                            int64_t(offsetX) + width <= mask->width && int64_t(offsetY) + height <= mask->height &&
                            (mask->pixels || mask->width == 0 || mask->height == 0);
        if (!covers) {
            cp_log("Image: a mask of %i x %i at (%i, %i) does not cover the image %s of %i x %i\n", mask->width,
                   mask->height, offsetX, offsetY, name, width, height);
            return false;
        }
    }
    // Done only after the test, so a refused mask leaves the former one attached. The new one is
    // held without ownership and must outlive its use here. An alpha image this object owns must
    // not be passed in again, as it is deleted at this point.
    dropAlphaImage();
    if (mask) {
        alphaImage = mask;
        alphaOffsetX = offsetX;
        alphaOffsetY = offsetY;
    } else {
        alphaImage = defaultAlphaImage;
        alphaOffsetX = alphaOffsetY = 0;
    }
    hasAlphaImage = alphaImage ? 1 : 0;
    return true;
}

// Spans belong to the mask image, so this is called on the mask, not on the picture that uses it.
// Writing mask bytes in place does not refresh the table; build it again afterwards.
void Image::BuildMaskSpans()
{
    MaskSpanTable::Release(maskSpans);
    maskSpans = nullptr;
    if (isEightBit(*this) && (pixels || width == 0 || height == 0))
        maskSpans = MaskSpanTable::Build(pixels, pitch, width, height);
}

void Image::ComputeOpaqueBounds()
{
    // The box is in the mask's own coordinates. An all-zero mask gives (0, 0)-(1, 1) and so an
    // opaque size of 2 x 2, not 0.
    const Image* mask = attachedMask();
    const ClipRect box = mask ? opaqueBoxOf(*mask) : ClipRect{0, 0, width - 1, height - 1};
    opaqueX1 = box.x1;
    opaqueY1 = box.y1;
    opaqueX2 = box.x2;
    opaqueY2 = box.y2;
    opaqueWidth = box.x2 - box.x1 + 1;
    opaqueHeight = box.y2 - box.y1 + 1;
}

void Image::Trim()
{
    Image alphaBytes;
    const Image* mask = attachedMask();
    if (!mask) {
        // With no mask attached, a 32-bit image offers its own alpha; other depths have nothing to
        // trim by and stay as they are.
        if (format.bitsPerPixel != 32 || !pixels || !alphaBytes.Create(width, height, &kMaskFormat))
            return;
        extractAlpha8(alphaBytes.pixels, alphaBytes.pitch, 0, 0, pixels, pitch, 0, 0, width, height);
        mask = &alphaBytes;
    }
    // The mask's box, kept inside the image: a larger mask (or an empty one, whose box is
    // 2 x 2) must not read past the pixels.
    ClipRect box = opaqueBoxOf(*mask);
    box.x2 = std::min(box.x2, width - 1);
    box.y2 = std::min(box.y2, height - 1);
    if (!pixels || box.x2 < box.x1 || box.y2 < box.y1)
        return;
    const int32_t newWidth = box.x2 - box.x1 + 1, newHeight = box.y2 - box.y1 + 1;
    int32_t newPitch = 0, newDataSize = 0;
    // The result is not tested: after a refusal the size stays 0, allocatePixels answers null and
    // the image is kept unchanged.
    layoutOf(newWidth, newHeight, format.bitsPerPixel, newPitch, newDataSize);
    uint8_t* block = allocatePixels(newDataSize);
    if (!block) {
        cp_log("Image: Failed to allocate memory for %i x %i @ %u BPP image\n", newWidth, newHeight,
               unsigned(format.bitsPerPixel));
        return;
    }
    const int bytes = format.bitsPerPixel / 8;
    blitCopy8(block, newPitch, 0, 0, pixels, pitch, box.x1 * bytes, box.y1, newWidth * bytes, newHeight);
    replacePixels(block, newPitch, newDataSize);
    width = newWidth;
    height = newHeight;
    clipX1 = clipY1 = 0;
    clipX2 = newWidth - 1;
    clipY2 = newHeight - 1;
    // The offset makes up for the cut edge: a 64 x 64 image set in columns 10..29 and rows 5..44
    // becomes 20 x 40 with offset (10, 5), while the full size stays 64 x 64.
    xOffset += box.x1;
    yOffset += box.y1;
    handleX = handleY = 0;
    // The mask fits the old size, so it goes; the bounds computed next are then the whole trimmed
    // image.
    dropAlphaImage();
    ComputeOpaqueBounds();
}

bool Image::Reformat(const PixelFormat& target, const Palette* withPalette)
{
    if (target.bitsPerPixel <= 8 || !knownDepth(target.bitsPerPixel) || !knownDepth(format.bitsPerPixel))
        return false;
    const PaletteColor* colors = nullptr;
    if (isEightBit(*this)) {
        // Colours come from the first palette there is: the argument, the current one, the source
        // one, then a grey ramp where index 128 is 128, 128, 128.
        const Palette* from = withPalette ? withPalette : palette ? palette : sourcePalette;
        colors = from ? from->colors : greyRamp();
    }
    if (PixelFormat::Equals(target, format) && !withPalette)
        return true;
    int32_t newPitch = 0, newDataSize = 0;
    if (!layoutOf(width, height, target.bitsPerPixel, newPitch, newDataSize)) {
        cp_log("Image: Refused a %i x %i @ %i BPP image\n", width, height, target.bitsPerPixel);
        return false;
    }
    uint8_t* block = allocatePixels(newDataSize);
    if (newDataSize > 0 && !block) {
        cp_log("Image: Failed to allocate memory for %i x %i @ %u BPP image\n", width, height,
               unsigned(target.bitsPerPixel));
        return false;
    }
    // Converted into a separate block, so a failure leaves pixels and format untouched. The format
    // changes only after this, as the conversion still needs the old one.
    if (pixels && !convertPixels(target, block, newPitch, 0, 0, format, colors, pixels, pitch, 0, 0, width, height)) {
        std::free(block);
        return false;
    }
    replacePixels(block, newPitch, newDataSize);
    format = target;
    return true;
}

// ---- blits ----

const Image* Image::attachedMask() const
{
    return hasAlphaImage ? alphaImage : nullptr;
}

bool Image::placeClipped(const ClipRect& clip, int x, int y, Area& area) const
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // Position plus offset minus handle: x 100, offset 10, handle 32 lands at 78. Summed in 64
    // bits, and a place beyond int is not drawn.
    const int64_t px = int64_t(x) + xOffset - handleX, py = int64_t(y) + yOffset - handleY;
    if (px < std::numeric_limits<int>::min() || px > std::numeric_limits<int>::max() ||
        py < std::numeric_limits<int>::min() || py > std::numeric_limits<int>::max())
        return false;
    int vx, vy, ox, oy, vw, vh;
    if (!clipBlitRect({clip.x1, clip.y1}, {clip.x2, clip.y2}, int(px), int(py), width, height, &vx, &vy, &ox, &oy,
                      &vw, &vh) ||
        vw <= 0 || vh <= 0)
        return false;
    // Landing at -5 in a window from 0, a 20 wide image gets dx 0, sx 5, w 15 and whole false.
    area = {vx, vy, ox, oy, vw, vh, vw == width && vh == height};
    return true;
}

// Nothing is clipped here, so the target must hold the entire image at that place. The limits
// leave room for width and height, which keeps the far edges within int.
bool Image::placeWhole(int x, int y, Area& area) const
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    const int64_t px = int64_t(x) + xOffset - handleX, py = int64_t(y) + yOffset - handleY;
    if (px < std::numeric_limits<int>::min() || px > std::numeric_limits<int>::max() - width ||
        py < std::numeric_limits<int>::min() || py > std::numeric_limits<int>::max() - height)
        return false;
    area = {int(px), int(py), 0, 0, width, height, true};
    return true;
}

// The mask must hold every byte the area reads: source position plus the alpha offsets.
bool Image::maskCovers(const Area& area) const
{
    const Image* mask = attachedMask();
    if (!mask || !mask->pixels || !isEightBit(*mask))
        return false;
    const int64_t mx = int64_t(area.sx) + alphaOffsetX, my = int64_t(area.sy) + alphaOffsetY;
    return mx >= 0 && my >= 0 && mx + area.w <= mask->width && my + area.h <= mask->height;
}

// Spans cover a whole image from its first pixel, so they serve only a whole, unshifted image
// whose mask has exactly its size.
bool Image::spansUsable(const Area& area) const
{
    const Image* mask = attachedMask();
    return mask && mask->maskSpans && area.whole && alphaOffsetX == 0 && alphaOffsetY == 0 &&
           mask->maskSpans->width == uint32_t(width) && mask->maskSpans->height == uint32_t(height);
}

// Equal depths are copied as raw pixels without a look at channel order, and unequal ones above 8
// bits are skipped, so Reformat to the target format comes first. An 8-bit image needs a palette
// for a deeper target; into an 8-bit target its indices go over as they are.
void Image::copyArea(void* dst, int dstPitch, const PixelFormat& dstFormat, const Area& a) const
{
    if (!dst)
        return;
    const int bits = format.bitsPerPixel;
    if (dstFormat.bitsPerPixel == 8) {
        if (bits == 8)
            blitCopy8(static_cast<uint8_t*>(dst), dstPitch, a.dx, a.dy, pixels, pitch, a.sx, a.sy, a.w, a.h);
    } else if (bits == 8) {
        if (palette)
            blitPalette(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, palette, a.sx, a.sy, a.w, a.h);
    } else if (bits == dstFormat.bitsPerPixel) {
        blitCopy(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, a.sx, a.sy, a.w, a.h);
    }
}

void Image::transparentArea(void* dst, int dstPitch, const PixelFormat& dstFormat, const Area& a) const
{
    if (!dst)
        return;
    const bool eight = isEightBit(*this);
    // An 8-bit target takes the indices with 0 left out, whatever mask is attached.
    if (dstFormat.bitsPerPixel == 8) {
        if (eight)
            blitKeyedCopy8(static_cast<uint8_t*>(dst), dstPitch, a.dx, a.dy, pixels, pitch, a.sx, a.sy, a.w, a.h, 0);
        return;
    }
    if (eight ? !palette : format.bitsPerPixel != dstFormat.bitsPerPixel)
        return;
    const Image* mask = attachedMask();
    if (!mask) {
        // Index 0 is transparent: the image's own bytes are its mask.
        if (eight)
            blitPaletteMaskCopy(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, palette, a.sx, a.sy, pixels,
                                pitch, 0, 0, a.w, a.h);
    } else if (spansUsable(a)) {
        if (eight)
            blitPaletteRleCopy(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, palette, mask->maskSpans);
        else
            blitRleCopy(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, mask->maskSpans);
    } else if (maskCovers(a)) {
        if (eight)
            blitPaletteMaskCopy(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, palette, a.sx, a.sy,
                                mask->pixels, mask->pitch, alphaOffsetX, alphaOffsetY, a.w, a.h);
        else
            blitMaskCopy(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, a.sx, a.sy, mask->pixels, mask->pitch,
                         alphaOffsetX, alphaOffsetY, a.w, a.h);
    }
}

void Image::blendArea(void* dst, int dstPitch, const PixelFormat& dstFormat, const Area& a, int alpha) const
{
    const Image* mask = attachedMask();
    const bool eight = isEightBit(*this);
    // Unlike transparentArea there is no fallback to the image's own bytes: without a mask nothing
    // is blended.
    if (!dst || !mask || dstFormat.bitsPerPixel == 8 || (eight ? !palette : format.bitsPerPixel != dstFormat.bitsPerPixel))
        return;
    if (spansUsable(a)) {
        if (eight)
            blitPaletteRleBlend(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, palette, mask->maskSpans, alpha);
        else
            blitRleBlend(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, mask->maskSpans, alpha);
    } else if (maskCovers(a)) {
        if (eight)
            blitPaletteMaskBlend(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, palette, a.sx, a.sy,
                                 mask->pixels, mask->pitch, alphaOffsetX, alphaOffsetY, a.w, a.h, alpha);
        else
            blitMaskBlend(dst, dstPitch, dstFormat, a.dx, a.dy, pixels, pitch, a.sx, a.sy, mask->pixels, mask->pitch,
                          alphaOffsetX, alphaOffsetY, a.w, a.h, alpha);
    }
}

void Image::BlitTo(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y) const
{
    // A null dstFormat stands for the image's own format, here and in the blits below.
    Area a;
    if (placeClipped(clip, x, y, a))
        copyArea(dst, dstPitch, dstFormat ? *dstFormat : format, a);
}

void Image::BlitToFormat(void* dst, int dstPitch, const PixelFormat* dstFormat, int dx, int dy, int sx, int sy,
                         int areaWidth, int areaHeight) const
{
    if (!pixels)
        return;
    // The source rectangle is cut to the image; the destination moves with its cut edges.
    int vx, vy, ox, oy, vw, vh;
    if (!clipBlitRect({0, 0}, {width - 1, height - 1}, sx, sy, areaWidth, areaHeight, &vx, &vy, &ox, &oy, &vw,
                      &vh) ||
        vw <= 0 || vh <= 0)
        return;
    // Here the clip result is a source position and ox, oy the part cut off: sx -3, dx 10, width 8
    // reads 5 columns from 0 and writes them at 13. The cut moves the target only right or down,
    // so only the upper limit is tested.
    const int64_t tx = int64_t(dx) + ox, ty = int64_t(dy) + oy;
    if (tx > std::numeric_limits<int>::max() || ty > std::numeric_limits<int>::max())
        return;
    copyArea(dst, dstPitch, dstFormat ? *dstFormat : format, {int(tx), int(ty), vx, vy, vw, vh, false});
}

void Image::BlitTo32(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y) const
{
    Area a;
    if (placeClipped(clip, x, y, a))
        transparentArea(dst, dstPitch, dstFormat ? *dstFormat : format, a);
}

void Image::BlitTransparent(void* dst, int dstPitch, const PixelFormat* dstFormat, int x, int y) const
{
    Area a;
    if (placeWhole(x, y, a))
        transparentArea(dst, dstPitch, dstFormat ? *dstFormat : format, a);
}

void Image::BlitTo16(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                     uint32_t color) const
{
    Area a;
    if (!dst || !placeClipped(clip, x, y, a))
        return;
    const PixelFormat& f = dstFormat ? *dstFormat : format;
    const bool eight = isEightBit(*this);
    if (f.bitsPerPixel == 8) {
        if (eight)
            blitMaskFill8(static_cast<uint8_t*>(dst), dstPitch, a.dx, a.dy, pixels, pitch, a.sx, a.sy, a.w, a.h,
                          uint8_t(color));
        return;
    }
    // The colour is laid through a shape. With a mask attached the image's own pixels are not
    // read, so its depth does not matter; without one, an 8-bit image is its own shape and a
    // deeper one draws nothing.
    const Image* mask = attachedMask();
    if (!mask) {
        if (eight)
            blitMaskFill(dst, dstPitch, f, a.dx, a.dy, a.sx, a.sy, pixels, pitch, 0, 0, a.w, a.h, color);
    } else if (spansUsable(a)) {
        blitRleFill(dst, dstPitch, f, a.dx, a.dy, mask->maskSpans, color);
    } else if (maskCovers(a)) {
        blitMaskFill(dst, dstPitch, f, a.dx, a.dy, a.sx, a.sy, mask->pixels, mask->pitch, alphaOffsetX, alphaOffsetY,
                     a.w, a.h, color);
    }
}

void Image::BlitBlended(void* dst, int dstPitch, const PixelFormat* dstFormat, int x, int y, int alpha) const
{
    Area a;
    if (placeWhole(x, y, a))
        blendArea(dst, dstPitch, dstFormat ? *dstFormat : format, a, alpha);
}

void Image::BlitBlendedClipped(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x,
                               int y, int alpha) const
{
    Area a;
    if (placeClipped(clip, x, y, a))
        blendArea(dst, dstPitch, dstFormat ? *dstFormat : format, a, alpha);
}

namespace {

void whereClear(uint8_t* d, int dp, int dx, int dy, const uint8_t* s, int sp, int sx, int sy, int w, int h, uint8_t,
                uint8_t value)
{
    fillInverseMask8(d, dp, dx, dy, s, sp, sx, sy, w, h, value);
}

void unlessKey(uint8_t* d, int dp, int dx, int dy, const uint8_t* s, int sp, int sx, int sy, int w, int h,
               uint8_t key, uint8_t value)
{
    fillNotKey8(d, dp, dx, dy, s, sp, sx, sy, w, h, key, value);
}

void setNotKey(uint8_t* d, int dp, int dx, int dy, const uint8_t* s, int sp, int sx, int sy, int w, int h,
               uint8_t key, uint8_t value)
{
    fillNotZeroNotKey8(d, dp, dx, dy, s, sp, sx, sy, w, h, key, value);
}

} // namespace

void Image::stamp(ByteStamp op, void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x,
                  int y, uint8_t key, uint8_t value) const
{
    Area a;
    const PixelFormat& f = dstFormat ? *dstFormat : format;
    // placeClipped comes last in the test, since it fills the area that op then uses.
    if (dst && f.bitsPerPixel == 8 && isEightBit(*this) && placeClipped(clip, x, y, a))
        op(static_cast<uint8_t*>(dst), dstPitch, a.dx, a.dy, pixels, pitch, a.sx, a.sy, a.w, a.h, key, value);
}

void Image::StampWhereClear(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                            uint8_t value) const
{
    stamp(whereClear, dst, dstPitch, dstFormat, clip, x, y, 0, value);
}

void Image::StampUnlessKey(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                           uint8_t key, uint8_t value) const
{
    stamp(unlessKey, dst, dstPitch, dstFormat, clip, x, y, key, value);
}

void Image::StampSetNotKey(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x, int y,
                           uint8_t key, uint8_t value) const
{
    stamp(setNotKey, dst, dstPitch, dstFormat, clip, x, y, key, value);
}

void Image::AddMask(void* dst, int dstPitch, const PixelFormat* dstFormat, int x, int y) const
{
    Area a;
    const PixelFormat& f = dstFormat ? *dstFormat : format;
    const Image* mask = attachedMask();
    // maskCovers must pass before the offsets are added in int: it has shown that the sums lie
    // inside the mask.
    if (dst && mask && f.bitsPerPixel == 8 && placeWhole(x, y, a) && maskCovers(a))
        addSaturate8(static_cast<uint8_t*>(dst), dstPitch, a.dx, a.dy, mask->pixels, mask->pitch,
                     a.sx + alphaOffsetX, a.sy + alphaOffsetY, a.w, a.h);
}

void Image::AddMaskClipped(void* dst, int dstPitch, const PixelFormat* dstFormat, const ClipRect& clip, int x,
                           int y) const
{
    Area a;
    const PixelFormat& f = dstFormat ? *dstFormat : format;
    if (!dst || !attachedMask() || f.bitsPerPixel != 8 || !isEightBit(*this) || !placeClipped(clip, x, y, a))
        return;
    // The image's own bytes are read at the alpha offsets; they must stay inside the image.
    const int64_t sx = int64_t(a.sx) + alphaOffsetX, sy = int64_t(a.sy) + alphaOffsetY;
    if (sx < 0 || sy < 0 || sx + a.w > width || sy + a.h > height)
        return;
    addSaturate8(static_cast<uint8_t*>(dst), dstPitch, a.dx, a.dy, pixels, pitch, int(sx), int(sy), a.w, a.h);
}

// Unlike copyArea, this converts when the formats differ, and it compares whole formats rather
// than depths. Offsets and handles play no part, and an 8-bit image without a palette draws
// nothing.
void Image::TileTo(void* dst, int dstPitch, const PixelFormat* dstFormat, int dx, int dy, int startX, int startY,
                   int areaWidth, int areaHeight) const
{
    const PixelFormat& f = dstFormat ? *dstFormat : format;
    if (!dst || !pixels || f.bitsPerPixel == 8)
        return;
    if (isEightBit(*this)) {
        if (palette)
            blitPaletteTile(dst, dstPitch, f, dx, dy, pixels, pitch, palette, width, height, startX, startY, areaWidth,
                            areaHeight);
    } else if (PixelFormat::Equals(f, format)) {
        blitTile(dst, dstPitch, f, dx, dy, pixels, pitch, width, height, startX, startY, areaWidth, areaHeight);
    } else {
        tileConvert(dst, dstPitch, f, dx, dy, pixels, pitch, format, width, height, startX, startY, areaWidth,
                    areaHeight);
    }
}
