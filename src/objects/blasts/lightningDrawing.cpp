// Lightning on screen: every lit pixel of the bolt's picture as one point, coloured by the
// bolt's palette and as opaque as its value.
#include "KVLightning.h"

#include "game/match/gameApi.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"

void DrawLightning(const KVLightning& l)
{
    if (!l.m_display || !l.image.pixels)
        return;
    const POINT corner = lightningImageCorner(l);
    const int px = int(terrainToScreenX(corner.x)), py = int(terrainToScreenY(corner.y));
    const Palette& palette = l.bolt.Colors();
    cp_3d_setBlendMode(1);
    cp_3d_beginPixelBatch();
    for (int j = 0; j < l.image.height; ++j)
        for (int i = 0; i < l.image.width; ++i) {
            const uint8_t v = l.image.pixels[j * l.image.pitch + i];
            if (v == 0)
                continue;
            const PaletteColor& c = palette.colors[v];
            cp_3d_batchPixel(px + i, py + j, c.r / 255.0, c.g / 255.0, c.b / 255.0, v / 255.0);
        }
    cp_3d_endPixelBatch();
}

void DrawLightnings()
{
    cp_assertGameThread("DrawLightnings");
    LightningClass& cls = lightningClass();
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        DrawLightning(*live.CI);
    live.CI = live.first;
}
