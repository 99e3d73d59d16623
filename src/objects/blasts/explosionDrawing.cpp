// Explosions on screen: every ring that has a colour, as one filled disc, as outlines of
// points blended through a palette mask, or as circles.
#include "Explosion.h"

#include "game/match/gameApi.h"
#include "game/terrain/gamePalette.h"
#include "graphics/images/Image.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/Palette.h"

namespace {

constexpr int CIRCLE_SEGMENTS = 32;
// Records this large are drawn as circles rather than pixel by pixel.
constexpr int32_t LARGE_RADIUS = 61;

struct RingColor {
    double r, g, b;
};

// The mask keeps the index inside a palette of 256 entries, so a ring colour of 0x1FF reads entry
// 255 instead of running past the array.
RingColor colorOf(const Palette& palette, int32_t c)
{
    const PaletteColor& p = palette.colors[c & 0xFF];
    return {p.r / 255.0, p.g / 255.0, p.b / 255.0};
}

// The midpoint circle's points into the open point batch.
void batchCircle(int cx, int cy, int radius, const RingColor& c, double a)
{
    // Walks one eighth of the circle and mirrors each point eight ways; the sign of error decides
    // whether x steps inwards. Radius 2 starts at (2, 0) with error -1, goes on to (2, 1) with
    // error 2, then x drops to 1 below y and the walk ends.
    int x = radius, y = 0, error = 1 - radius;
    while (x >= y) {
        const int points[8][2] = {{cx + x, cy + y}, {cx + y, cy + x}, {cx - y, cy + x}, {cx - x, cy + y},
                                  {cx - x, cy - y}, {cx - y, cy - x}, {cx + y, cy - x}, {cx + x, cy - y}};
        for (const auto& p : points)
            cp_3d_batchPixel(p[0], p[1], c.r, c.g, c.b, a);
        ++y;
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

} // namespace

void DrawExplosion(const Explosion& e)
{
    if (e.m_mode == 1)
        return;
    const EXPLOSION_STRUCT& s = e.m_explosionStruct;
    cp_3d_enableClipping(false);
    cp_3d_setBlendMode(0);
    const Palette& palette = s.paletteImage && s.paletteImage->palette ? *s.paletteImage->palette : getGamePalette();
    const int sx = int(terrainToScreenX(e.m_x)), sy = int(terrainToScreenY(e.m_y));
    const int rounds = s.doubleUpFlag ? 2 : 1;
    const int32_t rings = int32_t(e.m_colorArray.size());
    if (s.drawFCircleFlag) {
        int32_t n = 0;
        // The disc reaches out to the last ring before the first colourless one: colours 5, 7, 9,
        // 0, 4 give n = 3, so colour 9 and radius 2, and the 4 is not looked at.
        while (n < rings && e.m_colorArray[size_t(n)] != 0)
            ++n;
        const RingColor c = colorOf(palette, n ? e.m_colorArray[size_t(n - 1)] : 0);
        cp_3d_fillCircle(sx, int(terrainToScreenY(e.m_y) - 1), n - 1, CIRCLE_SEGMENTS, c.r, c.g, c.b, 1);
        return;
    }
    const Palette* mask = s.paletteMaskImage ? s.paletteMaskImage->palette : nullptr;
    if (mask || (terrainTextureIndex() >= 0 && s.radius < LARGE_RADIUS)) {
        if (mask)
            cp_3d_setBlendMode(1);
        cp_3d_beginPixelBatch();
        for (int32_t i = 0; i < rings; ++i) {
            const int32_t c = e.m_colorArray[size_t(i)];
            if (c == 0)
                continue;
            // The mask is read at the ring's own colour index, and the red part of that entry
            // becomes the opacity: red 51 gives 0.2. Without a mask the points are opaque.
            const double a = mask ? mask->colors[c & 0xFF].r / 255.0 : 1.0;
            for (int k = 0; k < rounds; ++k)
                batchCircle(k ? int(terrainToScreenX(e.m_x) + 1) : sx, sy, i, colorOf(palette, c), a);
        }
        cp_3d_endPixelBatch();
        return;
    }
    for (int32_t i = 0; i < rings; ++i) {
        const int32_t c = e.m_colorArray[size_t(i)];
        if (c == 0)
            continue;
        const RingColor rc = colorOf(palette, c);
        // A doubled explosion draws each ring again one pixel to the right. The radius is i + 1
        // here, while the point outlines above use i.
        for (int k = 0; k < rounds; ++k)
            cp_3d_drawCircle(sx + k, sy, i + 1, CIRCLE_SEGMENTS, rc.r, rc.g, rc.b, 1);
    }
}

void DrawExplosions()
{
    cp_assertGameThread("DrawExplosions");
    auto& cls = explosionClass();
    auto& live = cls.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        DrawExplosion(*live.CI);
    // The loop walks with the list's own cursor and leaves it null, so it is put back on the first
    // explosion for whoever reads it next.
    live.CI = live.first;
}
