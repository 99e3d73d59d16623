// The sprite-sheet link of Image: putting an image on a sheet and drawing it through its sprite.
#include "Image.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/pixelFilters.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"

bool Image::AddToSpriteSheet(SpriteSheet* target, bool scaleToDesign)
{
    if (notForSheet || !target)
        return false;
    int32_t index = -1;
    // A restored sheet already holds the sprite: the image only takes the next index.
    if (target->IsRestoring())
        index = target->NextRestoredSprite();
    if (index < 0 && target->IsLayoutOnly()) {
        // Only the place is wanted (the pixels come from a cache), and it depends on the clip
        // rectangle alone: no copy is made.
        index = target->AddSprite(nullptr, 0, clipX1, clipY1, clipX2, clipY2, scaleToDesign);
        if (index < 0)
            return false;
    }
    if (index < 0) {
        if (!pixels || clipX1 < 0 || clipY1 < 0 || clipX2 >= width || clipY2 >= height || clipX2 < clipX1 ||
            clipY2 < clipY1) {
            cp_log("Image: %s has no pixels in its clip rectangle for a sprite sheet\n", name);
            return false;
        }
        const PixelFormat& display = *cp_getPixelFormat();
        const Image* mask = alphaImage;
        // A bank's automatic mask of a picture stored with its alpha in this very format is that
        // alpha: writing it back would only copy the picture.
        const bool ownAlpha =
            mask == autoMaskImage && KeepsStoredAlpha(format) && alphaOffsetX == 0 && alphaOffsetY == 0;
        const bool maskCovers = mask && mask != this && !ownAlpha && mask->pixels && mask->format.bitsPerPixel == 8 &&
                                alphaOffsetX >= 0 && alphaOffsetY >= 0 &&
                                int64_t(alphaOffsetX) + width <= mask->width &&
                                int64_t(alphaOffsetY) + height <= mask->height;
        if (PixelFormat::Equals(format, display) && !maskCovers) {
            // Already what the page holds: resampled from where it lies.
            index = target->AddSprite(pixels, pitch, clipX1, clipY1, clipX2, clipY2, scaleToDesign);
        } else {
            Image copy;
            if (!copy.Copy(*this))
                return false;
            if (!PixelFormat::Equals(copy.format, display) && !copy.Reformat(display, palette))
                return false;
            if (maskCovers)
                writeAlphaFromMask8(copy.pixels, copy.pitch, 0, 0, mask->pixels, mask->pitch, alphaOffsetX,
                                    alphaOffsetY, width, height);
            else if (format.bitsPerPixel == 8 && format.alphaMask == 255)
                writeAlphaFromMask8(copy.pixels, copy.pitch, 0, 0, pixels, pitch, 0, 0, width, height);
            else if (format.bitsPerPixel == 8)
                writeAlphaFromKey8(copy.pixels, copy.pitch, 0, 0, pixels, pitch, 0, 0, width, height, 255);
            index = target->AddSprite(copy.pixels, copy.pitch, clipX1, clipY1, clipX2, clipY2, scaleToDesign);
        }
        if (index < 0)
            return false;
    }
    sheet = target;
    spriteIndex = index;
    spriteWidth = target->GetSpriteWidth(index);
    spriteHeight = target->GetSpriteHeight(index);
    return true;
}

bool Image::Draw(double x, double y, double angle, double scaleX, double scaleY, double red, double green,
                 double blue, double alpha) const
{
    if (!sheet || spriteIndex < 0)
        return false;
    return sheet->DrawSprite(spriteIndex, x, y, angle, scaleX, scaleY, red, green, blue, alpha);
}

bool Image::BatchDraw(double x, double y, double red, double green, double blue, double alpha) const
{
    if (!sheet || spriteIndex < 0)
        return false;
    return sheet->BatchSprite(spriteIndex, x, y, red, green, blue, alpha);
}

bool Image::BatchDrawRotated(double x, double y, double angle, double scaleX, double scaleY, double red,
                             double green, double blue, double alpha) const
{
    if (!sheet || spriteIndex < 0)
        return false;
    return sheet->BatchSpriteRotated(spriteIndex, x, y, angle, scaleX, scaleY, red, green, blue, alpha);
}
