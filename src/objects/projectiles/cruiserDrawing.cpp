// Cruisers on screen: a square or a fading trail in their palette colour, then their current
// frame. The trail blends each pixel once through a ring of the pixels it has plotted.
#include "Cruiser.h"

#include "common/art/commonSheets.h"
#include "game/match/gameApi.h"
#include "game/terrain/gamePalette.h"
#include "graphics/images/Image.h"
#include "graphics/raster/PixelRing.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/Palette.h"

#include <algorithm>
#include <vector>

namespace {

// Draws the cruisers in flight in list order, each as a square or trail with its animation frame
// on top. DrawCruisers walks the live list with the list's own cursor CI and puts it back on the
// first cruiser; DrawCruiser turns the sheet transform off while it draws and on again at its end.
constexpr int32_t TRAIL_RING_PIXELS = 75;

void drawTrail(const Cruiser& c, double red, double green, double blue)
{
    // Allocated once and reused by each trail, so it must be cleared before every use or pixels of
    // the previous cruiser would count as plotted.
    static std::vector<IntPoint> storage(TRAIL_RING_PIXELS);
    const CRUISER_STRUCT& r = c.m_cruiserStruct;
    const int32_t length = std::min(r.trailLength, CRUISER_MAX_TRAIL_LENGTH);
    if (length < 1)
        return;
    std::fill(storage.begin(), storage.end(), IntPoint{0, 0});
    PixelRing seen{TRAIL_RING_PIXELS, 0, storage.data()};
    cp_3d_beginPixelBatch();
    int32_t alpha = 255;
    for (int32_t i = 0; i < length; ++i) {
        const CRUISER_POINT& from = c.trail[i + 1];
        const CRUISER_POINT& to = c.trail[i];
        plotThickLine(seen, int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y), r.drawSize, red, green,
                      blue, alpha / 255.0);
        // Whole-number step: length 10 takes off 25 a segment, from 255 at the newest to 30 at the
        // oldest.
        alpha -= 255 / length;
    }
    cp_3d_endPixelBatch();
}

} // namespace

void DrawCruiser(const Cruiser& c)
{
    // Leaves before the sheet transform is switched off, so nothing has to be restored.
    if (c.m_mode != 1)
        return;
    const CRUISER_STRUCT& r = c.m_cruiserStruct;
    SpriteSheet& sheet = getCommonNativeSheet();
    cp_3d_setBlendMode(1);
    sheet.SetTransformEnabled(false);
    const PaletteColor& colour = getGamePalette().colors[r.drawColor & 0xFF];
    const double red = colour.r / 255.0, green = colour.g / 255.0, blue = colour.b / 255.0;
    if (r.drawMethod == 2)
        drawTrail(c, red, green, blue);
    else if (r.drawMethod == 1)
        cp_3d_fillRect(int(terrainToScreenX(c.m_x)), int(terrainToScreenY(c.m_y)),
                       int(terrainToScreenX(c.m_x + r.drawSize)), int(terrainToScreenY(c.m_y + r.drawSize)), red, green,
                       blue, 1);
    // The frame number must lie below both the configured count and the array size, and the slot
    // must hold an image.
    if (r.animFlag && c.m_animFrame >= 0 && c.m_animFrame < r.animCount && c.m_animFrame < CRUISER_MAX_FRAMES &&
        r.animFrames[c.m_animFrame]) {
        const Image* image = r.animFrames[c.m_animFrame];
        const int w = (image->width + 1) / 2, h = (image->height + 1) / 2;
        image->Draw(terrainToScreenX(int32_t(c.m_x + w - r.animXOffset)),
                    terrainToScreenY(int32_t(c.m_y + h - r.animYOffset)), 0, 1, 1, 1, 1, 1, 1);
    }
    sheet.SetTransformEnabled(true);
}

void DrawCruisers()
{
    cp_assertGameThread("DrawCruisers");
    CruiserClass& cls = cruiserClass();
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        DrawCruiser(*live.CI);
    live.CI = live.first;
}
