// Bullets on screen: a square or a fading trail in their palette colour, and their animation
// frame, turned with the flight or not; and the plasma they stamp into the plasma layers.
#include "Bullet.h"

#include "common/art/commonSheets.h"
#include "game/effects/PlasmaLayer.h"
#include "game/match/gameApi.h"
#include "game/terrain/gamePalette.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/Palette.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws the live bullets one z order at a time and stamps those with plasma into the layer asked
// for. DrawBullet paints the square or trail first and the animation frame over it.
// stampBulletPlasma takes the plasma frame, or the ordinary animation frame when the plasma
// animation is off or its frame number is out of range, and repeats it along the trail if there is
// one. Both passes walk the live list with its own cursor CI, so they must not be nested, and both
// leave it on the first bullet.
const Image* plasmaFrame(const Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (r.bulletPlasmaAnimFlag && b.m_bulletPlasmaAnimFrame >= 0 && b.m_bulletPlasmaAnimFrame < BULLET_ANIM_FRAMES)
        return r.bulletPlasmaAnimList[b.m_bulletPlasmaAnimFrame];
    if (r.bulletAnimFlag && b.m_animFrame >= 0 && b.m_animFrame < BULLET_ANIM_FRAMES)
        return r.bulletAnimList[b.m_animFrame];
    return nullptr;
}

void drawTrail(const Bullet& b, double red, double green, double blue)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    const int32_t length = std::min(r.trailLength, MAX_TRAIL_LENGTH);
    if (length <= 0)
        return;
    PixelRing& seen = sharedBulletTrail();
    // The ring is shared between bullets, so the pixels of the previous trail have to be cleared
    // before this one is plotted.
    std::fill(seen.pixels, seen.pixels + seen.capacity, IntPoint{0, 0});
    seen.next = 0;
    cp_3d_beginPixelBatch();
    bool plotted = false;
    for (int32_t i = 0; i < length; ++i) {
        // Segment i joins points i + 1 and i, so a trail of length 5 reads six points.
        const BULLET_POINT& from = b.m_trail[i + 1];
        const BULLET_POINT& to = b.m_trail[i];
        const bool same = int32_t(from.x) == int32_t(to.x) && int32_t(from.y) == int32_t(to.y);
        // Segments that stay within one cell are skipped, except the last when nothing was
        // plotted: a bullet at rest still leaves a mark.
        if (same && (plotted || i != length - 1))
            continue;
        // The fade step is a whole number: with length 10 it is 25, so opacity falls from 255/255
        // at the newest segment to 30/255 at the oldest.
        const double opacity = double(255 - (255 / length) * i) / 255;
        plotThickLine(seen, int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y), r.drawSize, red, green,
                      blue, opacity);
        plotted = true;
    }
    cp_3d_endPixelBatch();
}

} // namespace

void DrawBullet(const Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    SpriteSheet& sheet = getCommonNativeSheet();
    cp_3d_enableClipping(false);
    cp_3d_setBlendMode(1);
    sheet.SetTransformEnabled(false);
    if (b.m_mode == 1) {
        // The mask keeps the index within 0 to 255: a drawColor of 300 reads entry 44.
        const PaletteColor& c = getGamePalette().colors[r.drawColor & 0xFF];
        const double red = c.r / 255.0, green = c.g / 255.0, blue = c.b / 255.0;
        if (r.drawMethod == 1)
            cp_3d_fillRect(int(terrainToScreenX(b.m_x)), int(terrainToScreenY(b.m_y)),
                           int(terrainToScreenX(b.m_x + r.drawSize)), int(terrainToScreenY(b.m_y + r.drawSize)), red,
                           green, blue, 1);
        else if (r.drawMethod == 2)
            drawTrail(b, red, green, blue);
        if (r.bulletAnimFlag && b.m_animFrame >= 0 && b.m_animFrame < BULLET_ANIM_FRAMES &&
            r.bulletAnimList[b.m_animFrame]) {
            const Image* image = r.bulletAnimList[b.m_animFrame];
            if (r.rotateBulletAnimFlag) {
                const int32_t c = int32_t(b.GetVisualAngle());
                int32_t m = 270 - c < 0 ? c + 90 : 270 - c;
                if (m >= 360)
                    m %= 360;
                image->Draw(terrainToScreenX(b.m_x), terrainToScreenY(b.m_y), 360 - m, 1, 1, 1, 1, 1, 1);
            } else {
                // Half the size, rounded up, is added and the configured offset taken off: at x
                // 100 a frame 7 wide with offset 3 is drawn at 101. The rotated branch uses
                // neither.
                const int w = (image->width + 1) / 2, h = (image->height + 1) / 2;
                image->Draw(terrainToScreenX(int32_t(b.m_x + w - r.bulletAnimXOffset)),
                            terrainToScreenY(int32_t(b.m_y + h - r.bulletAnimYOffset)), 0, 1, 1, 1, 1, 1, 1);
            }
        }
    }
    sheet.SetTransformEnabled(true);
}

void DrawBullets(int zOrder)
{
    cp_assertGameThread("DrawBullets");
    BulletClass& cls = bulletClass();
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        if (live.CI->m_bulletStruct.drawZOrder == zOrder)
            DrawBullet(*live.CI);
    live.CI = live.first;
}

// Modes 1 and 2 swap places as layer numbers; other modes are the layer number already.
int bulletPlasmaLayer(int32_t mode)
{
    switch (mode) {
    case 1: return 2;
    case 2: return 1;
    default: return mode;
    }
}

void stampBulletPlasma(PlasmaLayer& layer, int layerIndex)
{
    BulletClass& cls = bulletClass();
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next) {
        const Bullet& b = *live.CI;
        const BULLET_STRUCT& r = b.m_bulletStruct;
        if (!r.bulletPlasmaFlag || bulletPlasmaLayer(r.bulletPlasmaMode) != layerIndex)
            continue;
        const Image* image = plasmaFrame(b);
        if (!image) {
            const char* line = "plasma requested by bullet config, but no image found to blit\n";
            cp_log("%s", line);
            getWeapScript().ConsolePrint(line);
            continue;
        }
        const int a = -image->width / 2, c = -image->height / 2;
        // Without a trail there is one stamp, centred on the bullet; the animation offsets apply
        // only to the trail stamps below.
        if (r.trailLength < 1) {
            stampTerrainImage(layer, *image, a + int(b.m_x), c + int(b.m_y));
            continue;
        }
        const double e = std::max(std::fabs(b.GetVX()), std::fabs(b.GetVY()));
        // Faster bullets and smaller frames get more stamps: multiplier 1, speed 40 and a frame of
        // 16 pixels give k = 5 and n = 7. Beyond having to be at least 1, trailLength does not
        // affect the number.
        const int k = int((r.bulletPlasmaTrailMult + 1) * e / std::max(image->width, image->height));
        const int n = k > 98 ? BULLET_TRAIL_POINTS : k + 2;
        for (int i = 0; i < n; ++i)
            stampTerrainImage(layer, *image, a + int(b.m_trail[i].x - r.bulletAnimXOffset),
                              c + int(b.m_trail[i].y - r.bulletAnimYOffset));
    }
    live.CI = live.first;
}
