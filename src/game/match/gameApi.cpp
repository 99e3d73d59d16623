#include "gameApi.h"

#include "Match.h"
#include "matchPhysics.h"

#include "game/settings/mainSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include "core/StateHash.h"
#include "core/containers/nlinked_list.h"
#include "common/sound/commonSound.h"
#include "core/math/trigTables.h"
#include "graphics/raster/PixelRing.h"
#include "graphics/gles/PixelTexture.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "scene/ViewScroller.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/commonFontSet.h"
#include "platform/audio/cp_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<PixelTexture> terrainTexture;
int objectsTexture = -1;
bool objectsLayout = false;
const ViewScroller* view = nullptr;

constexpr double NUMBER_RISE = 15;
// A number that has risen above this is gone.
constexpr double NUMBER_GONE_Y = -20;
constexpr double NUMBER_SWAY = 20;
constexpr double SWAY_STEP = 60;
constexpr double DECAY_PERIOD = 0.3;
// Beyond this many numbers in the air a new hit adds its points to the newest number of its
// tank, so that a script dealing damage in a loop cannot fill the screen or the memory.
constexpr int kMaxDamageNumbers = 64;
// Without a camera and a font (tests, a run with no screen) a line is this high in terrain units.
constexpr double kFallbackLineHeight = 10;
constexpr double kFallbackDigitWidth = 6;

DamageState& damage()
{
    return getMatch().damage;
}

int damageNumberCount()
{
    int count = 0;
    for (const DamageNumber* n = damage().numbers.first; n; n = n->next)
        ++count;
    return count;
}

// The height of a line of the numbers' font and the width of a value, in terrain units at the
// smallest scale the camera shows the terrain (the whole width in view), so that numbers kept a
// line apart never touch at any zoom.
struct NumberMetrics {
    double lineHeight = kFallbackLineHeight;
    double digitWidth = kFallbackDigitWidth;
    BitFont* font = nullptr;
    double screenScale = 0;

    double Width(int32_t value) const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        if (!font)
            return kFallbackDigitWidth * double(std::strlen(text));
        font->SetVirtualCoordinates(0);
        const double width = font->StringWidth(text) / screenScale;
        font->SetVirtualCoordinates(1);
        return width;
    }
};

NumberMetrics numberMetrics()
{
    NumberMetrics metrics;
    if (!view || !(view->GetZoom() > 0) || !(view->GetScreenScale() > 0))
        return metrics;
    BitFont& font = getCommonSmallFont();
    font.SetVirtualCoordinates(0);
    const double height = font.MaxCharacterHeight(false);
    font.SetVirtualCoordinates(1);
    if (!(height > 0))
        return metrics;
    metrics.screenScale = view->GetScreenScale() * std::min(1.0, view->GetFitZoom() / view->GetZoom());
    metrics.lineHeight = (height + 1) / metrics.screenScale;
    metrics.font = &font;
    return metrics;
}

// Where a number born at (x, y) starts: there, or a line below every number still standing
// where its text would touch theirs at some point of their sway. All numbers rise at one speed,
// so the gap holds until they leave the screen. The row only ever moves down: n->y + lineHeight
// can round to a point less than a line from n->y, and moving there again would never end.
double freeNumberRow(double x, double y, int32_t value, const NumberMetrics& metrics)
{
    const double width = metrics.Width(value);
    for (bool moved = true; moved;) {
        moved = false;
        for (const DamageNumber* n = damage().numbers.first; n; n = n->next) {
            const double reach = n->amplitude + NUMBER_SWAY + (width + metrics.Width(n->value)) / 2;
            const double below = n->y + metrics.lineHeight;
            if (std::fabs(n->x - x) < reach && std::fabs(n->y - y) < metrics.lineHeight && below > y) {
                y = below;
                moved = true;
            }
        }
    }
    return y;
}

} // namespace

void tankDamage(int32_t n, int32_t amount)
{
    cp_assertGameThread("tankDamage");
    DamageState& state = damage();
    if (amount <= 0)
        return;
    const int32_t shooter = currentTank() == 1 ? 1 : 0;
    const int32_t side = state.inverted ? 1 - shooter : shooter;
    int32_t d = n == currentTank() ? -amount : amount;
    if (state.inverted)
        d = -d;
    const int32_t total = state.total[side], cap = state.cap[side];
    // In 64 bits: a cap near the int range must not overflow the sums.
    int64_t points = d;
    if (int64_t(total) + points < -int64_t(cap))
        points = -int64_t(cap) - total;
    if (int64_t(total) + points > cap)
        points = int64_t(cap) - total;
    d = int32_t(points);
    state.total[side] = total + d;
    if (d == 0)
        return;
    Player& player = playerRecord(side);
    player.score = std::max(player.score + d, 0);

    const Tank* tank = getTank(n);
    const double x = tank ? tank->m_x : 0;
    if (damageNumberCount() >= kMaxDamageNumbers) {
        for (DamageNumber* newest = state.numbers.last; newest; newest = newest->prev)
            if (newest->x == x) {
                newest->value += d;
                return;
            }
        return;
    }
    const double y = freeNumberRow(x, (tank ? tank->m_y : 0) - NUMBER_RISE, d, numberMetrics());
    DamageNumber* number = state.numbers.add_last();
    number->x = x;
    number->y = y;
    number->phase = std::fmod(state.swayPhase, 359.0);
    number->amplitude = NUMBER_SWAY;
    number->value = d;
    state.swayPhase += SWAY_STEP;
}

void invertDamage(bool flag)
{
    damage().inverted = flag;
}

bool isDamageInverted()
{
    return damage().inverted;
}

void resetShotDamage(int32_t cap)
{
    cp_assertGameThread("resetShotDamage");
    DamageState& state = damage();
    state.total[0] = state.total[1] = 0;
    state.cap[0] = state.cap[1] = cap;
}

void clearDamageNumbers()
{
    cp_assertGameThread("clearDamageNumbers");
    DamageState& state = damage();
    state.numbers.clear();
    state.swayPhase = 0;
    state.decayTimer = 0;
}

void freeDamageNumbers()
{
    damage().numbers.clear();
}

void updateDamageNumbers()
{
    cp_assertGameThread("updateDamageNumbers");
    DamageState& state = damage();
    state.decayTimer += GAME_STEP;
    if (state.decayTimer > DECAY_PERIOD) {
        state.decayTimer -= DECAY_PERIOD;
        state.swayPhase = std::max(state.swayPhase - SWAY_STEP, 0.0);
    }
    // Numbers that have risen out of sight go here, not in the drawing, so that a match that
    // runs fast or without a screen does not gather them.
    for (DamageNumber* n = state.numbers.first; n;) {
        DamageNumber* next = n->next;
        n->y -= 40 * GAME_STEP;
        n->phase = std::fmod(n->phase + 180 * GAME_STEP, 360.0);
        if (n->y < NUMBER_GONE_Y) {
            state.numbers.CI = n;
            state.numbers.remove_current();
        }
        n = next;
    }
}

int32_t totalDamageNumbers()
{
    return damageNumberCount();
}

bool damageNumberAt(int32_t index, double& x, double& y, int32_t& value)
{
    const DamageNumber* n = damage().numbers.first;
    for (; n && index > 0; --index)
        n = n->next;
    if (!n || index < 0)
        return false;
    x = n->x;
    y = n->y;
    value = n->value;
    return true;
}

void createTerrainTexture()
{
    cp_assertGameThread("createTerrainTexture");
    if (objectsTexture < 0 && cp_3d_isReady())
        objectsTexture = cp_3d_createTexture(nullptr, OBJECTS_TEXTURE_SIZE);
    Terrain& terrain = getTerrain();
    auto texture = std::make_unique<PixelTexture>();
    if (terrain.Exists() && texture->Create(&terrain.ColorImage(), &terrain.Mask(), true, 1, 32, 32, 5, 0))
        terrainTexture = std::move(texture);
    else
        terrainTexture.reset();
}

void freeTerrainTexture()
{
    cp_assertGameThread("freeTerrainTexture");
    terrainTexture.reset();
    if (objectsTexture >= 0)
        cp_3d_freeTexture(objectsTexture);
    objectsTexture = -1;
}

void refreshTerrainTexture()
{
    cp_assertGameThread("refreshTerrainTexture");
    if (!terrainTexture)
        return;
    if (!cp_3d_isLiveTexture(terrainTexture->GetTexture())) {
        // The graphics were rebuilt: both textures are gone with them.
        objectsTexture = -1;
        createTerrainTexture();
    }
    else
        terrainTexture->Refresh(false);
}

void updateTerrainBackground(int32_t x, int32_t y, int32_t w, int32_t h)
{
    cp_assertGameThread("updateTerrainBackground");
    if (terrainTexture)
        terrainTexture->MarkDirty(x, y, w, h);
}

int terrainTextureIndex()
{
    return terrainTexture ? terrainTexture->GetTexture() : -1;
}

void setTerrainView(const ViewScroller* camera)
{
    view = camera;
}

const ViewScroller* terrainView()
{
    return view;
}

int objectsRenderTarget()
{
    return objectsTexture;
}

void setObjectsLayout(bool on)
{
    objectsLayout = on;
}

double terrainToScreenX(double x)
{
    if (objectsLayout)
        return x;
    return view ? view->ContentToScreenX(x) : x;
}

double terrainViewDrop()
{
    if (!view)
        return 0;
    const double terrainBottom = int(view->ContentToScreenY(getTerrain().Height()));
    const double viewBottom = view->ContentToScreenYF(view->DesignToContentY(view->GetViewRect().y2));
    return viewBottom > terrainBottom ? viewBottom - terrainBottom : 0;
}

double terrainToScreenY(double y)
{
    if (objectsLayout)
        return y + OBJECTS_LAYOUT_TOP;
    return view ? view->ContentToScreenY(y) + terrainViewDrop() : y;
}

namespace {

// The terrain's centre on the screen and the terrain view's scale.
void terrainOrigin(double& x, double& y, double& scale)
{
    const Terrain& terrain = getTerrain();
    scale = view ? view->GetScreenScale() : 1.0;
    x = view ? view->ContentToScreenXF(terrain.Width() / 2.0) : terrain.Width() / 2.0;
    y = view ? view->ContentToScreenYF(terrain.Height() / 2.0) + terrainViewDrop() : terrain.Height() / 2.0;
}

} // namespace

void drawTerrainTexture()
{
    cp_assertGameThread("drawTerrainTexture");
    if (!terrainTexture || terrainTexture->GetTexture() < 0)
        return;
    double x = 0, y = 0, scale = 1;
    terrainOrigin(x, y, scale);
    cp_3d_setBlendMode(1);
    terrainTexture->Draw(x, y, 0, scale, scale, 1, 1, 1, 1);
}

void drawObjectsTexture(double yOffset)
{
    cp_assertGameThread("drawObjectsTexture");
    if (objectsTexture < 0)
        return;
    const Terrain& terrain = getTerrain();
    double x = 0, y = 0, scale = 1;
    terrainOrigin(x, y, scale);
    // The texture's centre is terrain point (512, 512 - OBJECTS_LAYOUT_TOP).
    x += (OBJECTS_TEXTURE_SIZE - terrain.Width()) / 2.0 * scale;
    y += ((OBJECTS_TEXTURE_SIZE - terrain.Height()) / 2.0 - OBJECTS_LAYOUT_TOP) * scale + yOffset;
    cp_3d_setBlendMode(7);
    cp_3d_drawTexture(objectsTexture, 0, 0, OBJECTS_TEXTURE_SIZE, OBJECTS_TEXTURE_SIZE, x, y, 0, scale, scale, 1, 1, 1,
                      1);
    cp_3d_setBlendMode(1);
}

void plotThickLine(PixelRing& seen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t size, double r, double g,
                   double b, double a)
{
    if (size < 0)
        return;
    size = std::min(size, MAX_DRAW_SIZE);
    const Terrain& terrain = getTerrain();
    const int32_t right = terrain.Width() - 1, bottom = terrain.Height() - 1;
    const int32_t dx = x2 - x1, dy = y2 - y1, h = size / 2;
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    int32_t cx = x1 - h, cy = y1 - h, e = 0;
    auto stamp = [&] {
        const int32_t left = std::max(cx, 0), top = std::max(cy, 0);
        const int32_t last = std::min(cx + size, right), lowest = std::min(cy + size, bottom);
        for (int32_t py = top; py <= lowest; ++py)
            for (int32_t px = left; px <= last; ++px)
                if (markPixelOnce(seen, px, py))
                    cp_3d_batchPixel(int(terrainToScreenX(px)), int(terrainToScreenY(py)), r, g, b, a);
    };
    if (ady < adx) {
        for (int32_t i = 0; i <= adx; ++i) {
            stamp();
            e += ady;
            if (e > adx) {
                cy += sy;
                e -= adx;
            }
            cx += sx;
        }
    } else {
        for (int32_t i = 0; i <= ady; ++i) {
            stamp();
            e += adx;
            if (e > 0) {
                cx += sx;
                e -= ady;
            }
            cy += sy;
        }
    }
}

void drawDamageNumbers()
{
    cp_assertGameThread("drawDamageNumbers");
    cp_3d_setBlendMode(1);
    BitFont& font = getCommonSmallFont();
    font.ResetDrawState();
    font.SetVirtualCoordinates(0);
    font.SetTextureDrawing(true);
    font.SetJustification(2);
    for (const DamageNumber* n = damage().numbers.first; n; n = n->next) {
        const int x = int(terrainToScreenX(int(n->x + n->amplitude * sinTable(int32_t(n->phase)))));
        const int y = int(terrainToScreenY(n->y));
        font.Drawf(x, y, "%d", n->value);
    }
    font.SetVirtualCoordinates(1);
    font.SetTextureDrawing(false);
}

void playSfx(int handle)
{
    cp_assertGameThread("playSfx");
    if (handle == getCommonSound(COMMON_SOUND_BUTTON) && mainSettings().silenceButtonSfx)
        return;
    cp_playWave(handle, 0);
}

void hashGameApi(StateHash& hash)
{
    DamageState& state = damage();
    for (int i = 0; i < 2; ++i) {
        hash.AddI32(state.total[i]);
        hash.AddI32(state.cap[i]);
    }
    hash.AddBool(state.inverted);
}
