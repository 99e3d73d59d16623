/*
 * Keeps a square power-of-two texture in step with an image held in memory, with an optional 8-bit
 * mask supplying the alpha. Create binds the image and uploads its visible part; after that
 * MarkDirty records changed rectangles and Refresh brings the texture up to date, by uploading
 * rectangles or by drawing changed pixels into the texture, depending on the mode. The mirror
 * serves both ways: as a packed staging buffer for uploads and as the record of earlier pixels
 * that redrawPixels compares against. Texture and image coordinates match one to one, so Draw
 * needs only the image's size to leave out the padding.
 */
#include "PixelTexture.h"

#include "core/math/rects.h"
#include "graphics/images/Image.h"
#include "graphics/raster/blit.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMaxTextureSize = 1 << 15;
}

PixelTexture::PixelTexture()
    : textureIndex(-1), textureSize(0), image(nullptr), mask(nullptr), maskBinary(0), mode(0), mirrorSize(0)
{
}

PixelTexture::~PixelTexture()
{
    release();
}

// Image and mask are only forgotten, not freed: they belong to the caller and must outlive their
// use here.
void PixelTexture::release()
{
    if (textureIndex >= 0)
        cp_3d_freeTexture(textureIndex);
    textureIndex = -1;
    textureSize = 0;
    image = mask = nullptr;
    maskBinary = 0;
    mode = 0;
    mirror.clear();
    mirror.shrink_to_fit();
    mirrorSize = 0;
}

bool PixelTexture::Create(Image* img, Image* maskImage, bool binary, int refreshMode, int cellWidth, int cellHeight,
                          int rectsPerCell, int gridMode)
{
    // Dropping the old state first means a failed Create leaves no image and index -1, so Refresh,
    // MarkDirty and Draw then do nothing.
    release();
    Free();
    Reset();
    if (!img || !PixelFormat::Equals(img->format, *cp_getPixelFormat()) || !img->pixels)
        return false;
    // maskAlpha reads one byte per pixel at image coordinates without a bounds check, so the mask
    // must be 8-bit and at least as large as the image.
    if (maskImage && (maskImage->format.bitsPerPixel != 8 || !maskImage->pixels || maskImage->width < img->width ||
                      maskImage->height < img->height)) {
        cp_log("PixelTexture: the mask of %i x %i does not cover the image of %i x %i\n", maskImage->width,
               maskImage->height, img->width, img->height);
        return false;
    }
    // The side doubles until it covers both dimensions: 300 x 200 gives 512. The limit is tested
    // only when another doubling is needed, so an image 32768 wide still fits and one of 32769
    // fails.
    int size = 2;
    while (size < img->width || size < img->height) {
        if (size >= kMaxTextureSize) {
            cp_log("PixelTexture: image of %i x %i is too large for a texture\n", img->width, img->height);
            return false;
        }
        size *= 2;
    }
    image = img;
    mask = maskImage;
    maskBinary = binary ? 1 : 0;
    mode = refreshMode;
    textureSize = size;

    // A cell size of -1 makes the cell as large as the texture in that direction.
    Configure(size, size, cellWidth == -1 ? size : cellWidth, cellHeight == -1 ? size : cellHeight, rectsPerCell,
              gridMode);
    Allocate();
    textureIndex = cp_3d_createTexture(nullptr, size);
    mirror.assign(size_t(size) * size_t(size), 0);
    mirrorSize = int(mirror.size() * sizeof(uint32_t));
    Refresh(true);
    return true;
}

// Cuts a rectangle down to the image's clip area and its real bounds, and returns false when
// nothing is left. The clip corners are inclusive, hence the width - 1 and height - 1.
bool PixelTexture::visiblePart(int x, int y, int w, int h, int& vx, int& vy, int& vw, int& vh) const
{
    const IntPoint topLeft = {std::max(image->clipX1, 0), std::max(image->clipY1, 0)};
    const IntPoint bottomRight = {std::min(image->clipX2, image->width - 1), std::min(image->clipY2, image->height - 1)};
    int ox, oy;
    return clipBlitRect(topLeft, bottomRight, x, y, w, h, &vx, &vy, &ox, &oy, &vw, &vh) && vw > 0 && vh > 0;
}

uint32_t PixelTexture::maskAlpha(int x, int y) const
{
    const uint8_t m = mask->pixels[size_t(y) * size_t(mask->pitch) + size_t(x)];
    // A binary mask turns every nonzero byte into 255, so 1 is fully opaque; otherwise 1 stays an
    // alpha of 1.
    return maskBinary ? (m ? 255u : 0u) : m;
}

// Copies the visible rectangle into the start of the mirror, packed, sets its alpha bytes and
// uploads it.
void PixelTexture::uploadPacked(int vx, int vy, int vw, int vh, bool forceOpaque)
{
    const PixelFormat& f = image->format;
    blitCopy(mirror.data(), vw * 4, f, 0, 0, image->pixels, image->pitch, vx, vy, vw, vh);
    const uint32_t alphaMask = uint32_t(f.alphaMask);
    // With neither a mask nor forceOpaque, the image's own alpha bits go up unchanged.
    if (mask || forceOpaque) {
        for (int j = 0; j < vh; ++j)
            for (int i = 0; i < vw; ++i) {
                uint32_t& p = mirror[size_t(j) * size_t(vw) + size_t(i)];
                const uint32_t alpha = mask ? maskAlpha(vx + i, vy + j) : 255u;
                // Only the alpha bits are replaced: with an alpha shift of 24, alpha 128 turns
                // 0x00112233 into 0x80112233.
                p = (p & ~alphaMask) | ((alpha << f.alphaShift) & alphaMask);
            }
    }
    cp_3d_updateTexture(textureIndex, mirror.data(), vw, vh, vx, vy);
}

void PixelTexture::Refresh(bool full)
{
    if (!image)
        return;
    // A full refresh uploads the whole visible part whatever the mode, and leaves the marked
    // rectangles alone if nothing is visible.
    if (full) {
        int vx, vy, vw, vh;
        if (visiblePart(0, 0, image->width, image->height, vx, vy, vw, vh)) {
            uploadPacked(vx, vy, vw, vh, false);
            Clear();
        }
        return;
    }
    if (mode == 0) {
        for (int c = 0; c < cellCount; ++c)
            for (int k = 0; k < cells[c].count; ++k) {
                const ClipRect& r = cells[c].rects[k];
                int vx, vy, vw, vh;
                // Rectangle corners are inclusive, so x1 = 10 and x2 = 19 span 10 pixels.
                if (visiblePart(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, vx, vy, vw, vh))
                    uploadPacked(vx, vy, vw, vh, true);
            }
        Clear();
    } else if (mode == 1) {
        redrawPixels();
    } else {
        Clear();
    }
}

// Draws the marked pixels that differ from the mirror into the texture as a batch of points. If
// the texture can't become the render target, it returns before Clear and the marks remain for a
// later Refresh.
void PixelTexture::redrawPixels()
{
    cp_3d_setBlendMode(0);
    bool marked = false;
    for (int c = 0; c < cellCount && !marked; ++c)
        marked = cells[c].count > 0;
    if (!marked || !cp_3d_beginRenderToTexture(textureIndex))
        return;
    cp_3d_beginPixelBatch();
    const PixelFormat& f = image->format;
    const uint32_t alphaMask = uint32_t(f.alphaMask);
    // The loss shift widens a narrow channel to the 0..255 scale before dividing: a 5-bit 31 with
    // a loss of 3 becomes 248, or about 0.97.
    auto component = [](uint32_t p, int32_t m, int32_t shift, int32_t loss) {
        return double(((p & uint32_t(m)) >> shift) << loss) / 255.0;
    };
    for (int c = 0; c < cellCount; ++c)
        for (int k = 0; k < cells[c].count; ++k) {
            const ClipRect& r = cells[c].rects[k];
            int vx, vy, vw, vh;
            if (!visiblePart(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, vx, vy, vw, vh))
                continue;
            for (int y = vy; y < vy + vh; ++y)
                for (int x = vx; x < vx + vw; ++x) {
                    uint32_t p;
                    std::memcpy(&p, image->pixels + size_t(y) * size_t(image->pitch) + size_t(x) * 4, 4);
                    uint32_t alpha = 255;
                    if (mask) {
                        alpha = maskAlpha(x, y);
                        p = (p & ~alphaMask) | ((alpha << f.alphaShift) & alphaMask);
                    }
                    // Here the mirror is an image-sized block.
                    uint32_t& old = mirror[size_t(y) * size_t(image->width) + size_t(x)];
                    if (old == p)
                        continue;
                    // Recording the pixel as soon as it is queued keeps overlapping rectangles
                    // from drawing it twice.
                    old = p;
                    cp_3d_batchPixel(x, y, component(p, f.redMask, f.redShift, f.redLoss),
                                     component(p, f.greenMask, f.greenShift, f.greenLoss),
                                     component(p, f.blueMask, f.blueShift, f.blueLoss), alpha / 255.0);
                }
        }
    Clear();
    cp_3d_endPixelBatch();
    cp_3d_endRenderToTexture();
}

// Only records the clipped area; the texture changes at the next Refresh.
void PixelTexture::MarkDirty(int x, int y, int width, int height)
{
    if (!image)
        return;
    int vx, vy, vw, vh;
    if (visiblePart(x, y, width, height, vx, vy, vw, vh))
        AddRect(vx, vy, vw, vh);
}

void PixelTexture::Recreate()
{
    if (!image)
        return;
    if (textureIndex >= 0)
        cp_3d_freeTexture(textureIndex);
    // The mirror holds textureSize x textureSize pixels, just what the new texture is created
    // from, so zeroing it first leaves everything outside the visible part zero.
    std::fill(mirror.begin(), mirror.end(), 0);
    textureIndex = cp_3d_createTexture(mirror.data(), textureSize);
    Refresh(true);
}

bool PixelTexture::Draw(double x, double y, double angle, double scaleX, double scaleY, double r, double g, double b,
                        double a) const
{
    if (textureIndex < 0 || !image)
        return false;
    return cp_3d_drawTexture(textureIndex, 0, 0, image->width, image->height, x, y, angle, scaleX, scaleY, r, g, b, a);
}
