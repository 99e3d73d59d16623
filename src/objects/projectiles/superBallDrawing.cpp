// Super balls on screen: a pixel or a small square in their palette colour, or their current
// frame; neighbouring balls of one kind share a batch. Balls of the plasma blit modes are
// stamped into their layer before each of its steps and shown by it.
#include "SuperBall.h"

#include "common/art/commonSheets.h"
#include "game/effects/PlasmaLayer.h"
#include "game/match/gameApi.h"
#include "game/effects/gameEffects.h"
#include "game/terrain/gamePalette.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/Palette.h"

namespace {

enum Batch { NO_BATCH, PIXEL_BATCH, RECT_BATCH };

void closeBatch(Batch& open)
{
    if (open == PIXEL_BATCH)
        cp_3d_endPixelBatch();
    else if (open == RECT_BATCH)
        cp_3d_endRectBatch();
    open = NO_BATCH;
}

void openBatch(Batch& open, Batch needed)
{
    if (open == needed)
        return;
    closeBatch(open);
    if (needed == PIXEL_BATCH)
        cp_3d_beginPixelBatch();
    else
        cp_3d_beginRectBatch();
    open = needed;
}

// The frame the ball shows now; none for a frame number a script put outside the animation.
const Image* currentFrame(const SuperBall& b)
{
    const SUPERBALL_STRUCT& r = b.m_superBallStruct;
    if (b.m_animFrame < 0 || b.m_animFrame >= r.animCount || b.m_animFrame >= SUPERBALL_MAX_FRAMES)
        return nullptr;
    return r.animFrames[b.m_animFrame];
}

void drawFrame(const SuperBall& b)
{
    const SUPERBALL_STRUCT& r = b.m_superBallStruct;
    const Image* image = currentFrame(b);
    if (!image)
        return;
    const int x = int(b.m_x) + image->xOffset - image->fullWidth / 2 - r.xOffset;
    const int y = int(b.m_y) + image->yOffset - image->fullHeight / 2 - r.yOffset;
    SpriteSheet& sheet = getCommonNativeSheet();
    sheet.SetTransformEnabled(false);
    image->Draw(int(terrainToScreenX(x)), int(terrainToScreenY(y)), 0, 1, 1, 1, 1, 1, 1);
    sheet.SetTransformEnabled(true);
}

} // namespace

void DrawSuperBalls()
{
    cp_assertGameThread("DrawSuperBalls");
    SuperBallClass& cls = superBallClass();
    Batch open = NO_BATCH;
    cp_3d_setBlendMode(1);
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next) {
        const SuperBall& b = *live.CI;
        const SUPERBALL_STRUCT& r = b.m_superBallStruct;
        if (r.blitMode == 2)
            openBatch(open, r.pixelSize == 0 ? PIXEL_BATCH : RECT_BATCH);
        else if (r.blitMode == 1)
            closeBatch(open);
        if (b.m_mode != 1)
            continue;
        if (r.blitMode == 1) {
            drawFrame(b);
        } else if (r.blitMode == 2) {
            const PaletteColor& c = getGamePalette().colors[r.pixelColor & 0xFF];
            const double red = c.r / 255.0, green = c.g / 255.0, blue = c.b / 255.0;
            const int sx = int(terrainToScreenX(int(b.m_x) - r.xOffset));
            const int sy = int(terrainToScreenY(int(b.m_y) - r.yOffset));
            if (r.pixelSize == 0)
                cp_3d_batchPixel(sx, sy, red, green, blue, 1);
            else if (r.pixelSize == 1)
                cp_3d_batchRect(sx, sy, sx + 1, sy + 1, red, green, blue, 1);
            else
                cp_3d_batchRect(sx - 1, sy - 1, sx + 1, sy + 1, red, green, blue, 1);
        }
    }
    closeBatch(open);
    live.CI = live.first;
}

void DrawSuperBallsOnPlasma(int layerIndex)
{
    SuperBallClass& cls = superBallClass();
    PlasmaLayer& layer = getGamePlasmaLayer(layerIndex);
    // A ball that ends in this step is still stamped: the pass does not look at the mode.
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next) {
        const SuperBall& b = *live.CI;
        const SUPERBALL_STRUCT& r = b.m_superBallStruct;
        if (r.blitMode != SUPERBALL_FIRST_PLASMA_BLIT + layerIndex)
            continue;
        if (const Image* frame = currentFrame(b))
            stampTerrainImage(layer, *frame, int(b.m_x) - r.xOffset - frame->width / 2,
                              int(b.m_y) - r.yOffset - frame->height / 2);
    }
    live.CI = live.first;
}
