// The match screen's frame: the terrain and everything on it through the game camera, then
// the panel with its buttons, values and the open mode in design units; and the cover shown
// while the terrain is made.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "interfaceDrawing.h"
#include "game/effects/GameParticleList.h"
#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "game/effects/plasmaSettings.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/gameTerrain.h"

#include "art/GameFonts.h"
#include "common/art/commonParticles.h"
#include "common/art/commonSheets.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "scene/ViewScroller.h"
#include "text/fonts/AFont.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/TTFont.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// RGB bytes from 0 to 255, indexed by the tank's m_color. DrawMarkers clamps the index to 0..9 and
// divides by 255, so entry 3 becomes about 0.98, 0.55, 0.
constexpr uint8_t kTankColours[10][3] = {{0, 0, 0},     {255, 255, 255}, {250, 0, 0},   {250, 140, 0},  {250, 250, 0},
                                         {100, 250, 0}, {0, 250, 250},   {50, 50, 250}, {140, 60, 250}, {250, 0, 250}};
// Indexed by the game's volley counted from zero: 0 gives "1st Volley", 9 "Final Volley" and 10
// "Game Over". DrawTitleAndNames clamps to 0..10, so a change in the number of entries needs that
// clamp changed too.
const char* const kVolleyNames[] = {"1st Volley", "2nd Volley", "3rd Volley", "4th Volley",   "5th Volley", "6th Volley",
                                    "7th Volley", "8th Volley", "9th Volley", "Final Volley", "Game Over"};
// Under "(waiting for opponent)" while another program holds the port the match is offered at.
constexpr char kPortSought[] = "(network port in use; trying again)";
constexpr char kTerrainHint[] = "To view the terrain: Drag to scroll & pinch/pull to zoom.  Tap for pause menu.";

const SpriteSheet& sheet()
{
    return getCommonNativeSheet();
}

// Cuts the fraction off instead of rounding. Rectangles that share a design edge must all go
// through here to meet on the same pixel row.
int screenY(double designY)
{
    return int(sheet().ToScreenY(designY));
}

// Text vertically centred on a line.
void drawCentredOn(AFont& font, int x, double lineY, const char* text)
{
    // The height of "M" stands in for that of the text, so strings with and without descenders sit
    // at the same height on the line. With an M of 14 units, a line at 100 starts the text at 93.
    font.Draw(x, int(lineY - font.StringHeight("M") / 2), text);
}

// The red gradient of the power gauges, clipped to its filled part.
void drawGauge(int left, int right, double power, int top, int bottom)
{
    // The + 1 counts both end columns and the min keeps a full gauge inside its frame. From 630 to
    // 771 there are 142 columns: power 50 ends at 701, and power 100 would reach 772 and is held
    // at 771.
    const int end = std::min(left + int((right - left + 1) * power / 100), right);
    if (end <= left)
        return;
    const int x1 = int(sheet().ToScreenX(left)), x2 = int(sheet().ToScreenX(right));
    // The gradient is laid over the full width and the clip cuts it at the filled end, so a given
    // column keeps its colour whatever the power is. Clipping is off afterwards, so a caller that
    // draws inside the game clip would have to set it again.
    cp_3d_enableClipping(true);
    cp_3d_setClipRect(x1, screenY(top), int(sheet().ToScreenX(end)), screenY(bottom));
    cp_3d_fillRectGradient(x1, screenY(top), x2, screenY(bottom), 75 / 255.0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 75 / 255.0,
                           0, 0, 1);
    cp_3d_enableClipping(false);
}

// Draws centred on design x 400 with blending mode 0 and leaves mode 1 behind. The stretch is held
// at 1 or more, so a screen narrower than the panel does not squeeze it. With no image it returns
// without touching the blend mode.
void drawPanelImage(Image* panel, double y, double stretch)
{
    if (!panel)
        return;
    cp_3d_setBlendMode(0);
    panel->Draw(400, y, 0, std::max(stretch, 1.0), 1, 1, 1, 1, 1);
    cp_3d_setBlendMode(1);
}

// How much wider the panel must be drawn to span the screen plus some extra pixels. A panel 800
// units wide at scale 1.5 covers 1200 pixels; on a screen of 1300 with 2 extra the result is 1302
// / 1200 = 1.085. A missing or empty image gives 1, which also avoids the division by zero.
double panelStretch(const Image* panel, int extra)
{
    if (!panel || panel->width <= 0)
        return 1;
    const double pixels = std::floor(designWidthOf(panel) * sheet().GetScale());
    return pixels > 0 ? (cp_getScreenWidth() + extra) / pixels : 1;
}

} // namespace

// Runs in three stages: textures are brought up to date, the terrain and objects are drawn through
// the camera inside the game clip, and the panel, texts and overlays follow in painter's order,
// later ones covering earlier ones. The texture work comes first because RenderObjectsTexture
// redirects drawing to its own target. The later stages are skipped while the graphics are not
// ready.
void GameViewCommon::Draw()
{
    if (!game)
        return;
    ++terrainRefreshCounter;
    // After a graphics reset the terrain's textures are made again before anything draws them.
    const int terrain = terrainTextureIndex();
    // A negative index means there is no terrain texture yet, which is not the same as one lost in
    // a reset.
    const bool texturesLost = terrain >= 0 && !cp_3d_isLiveTexture(terrain);
    // Falling dirt forces a refresh on each frame; otherwise the counter does so at its interval.
    // A forced refresh restarts the counter as well, putting off the next timed one.
    if (texturesLost || isDirtFalling() || terrainRefreshCounter >= terrainRefreshInterval) {
        refreshTerrainTexture();
        ClearDirtRefreshFlags();
        terrainRefreshCounter = 0;
    }
    // Decided anew each frame, so DrawTerrain does not lay a texture from an earlier frame over
    // the terrain when nothing is in flight.
    objectsTextureFilled = objectsRenderTarget() >= 0 && ObjectsInPlay() && ObjectsToShow();
    if (objectsTextureFilled)
        RenderObjectsTexture();
    // Taken before the readiness test, so the camera's target keeps up to date even in frames that
    // draw nothing.
    followTargetState = game->GetCameraTarget(followTargetPoint);
    if (!cp_3d_isReady())
        return;

    // The running effects of the weapon objects' emitters follow the camera of this frame.
    gameCameraTransform();
    // The panel covers the screen below the view.
    drawKVBackdrop(screenY(PanelTop()) + 1);
    drawCommonParticles(0);
    cp_3d_setBlendMode(1);
    setGameClip(true);
    const int filter = ViewFilter();
    cp_3d_setTextureFilter(filter);
    // Without a render target the weapon objects are drawn straight to the screen: pass 1 of the
    // bullets behind the tanks, the rest after the buried tanks. With one, the same draws were
    // made by RenderObjectsTexture and arrive as a single picture in DrawTerrain. A change to one
    // route's order needs the same change in the other.
    const bool direct = objectsRenderTarget() < 0;
    if (direct)
        DrawObjectClass(ACTION_BULLET, 1);
    drawTanks(0, 0);
    DrawTerrain(0);
    drawBuriedTanks(0, 0);
    if (direct)
        DrawWeaponObjects(false);
    drawCommonParticles(1);
    DrawObjectClass(ACTION_TRACER, 0);
    drawDamageNumbers();
    DrawMarkers();
    DrawThinkingMark();
    // Set again so that the end texts get the view's filter whatever the draws in between have
    // left.
    cp_3d_setTextureFilter(filter);
    DrawEndTexts();
    cp_3d_setTextureFilter(0);
    // From here on drawing covers the whole screen, side bars and panel included, so the game clip
    // has to be off.
    setGameClip(false);
    DrawSideBars();
    DrawTitleAndNames();
    DrawBanners();
    DrawResultsBox();
    DrawPanel();
    DrawHud(true);
    DrawModeOverlays();
    // The first pass runs for all three buttons before the second pass of any, so one button's
    // first pass cannot cover a neighbour's second.
    for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
        button->Draw(1);
    for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
        button->Draw(2);
    DrawPauseOverlay();
    DrawReplayBar();
    DrawGameOverOverlay();
    DrawConnectionOverlay();
    // Comes after the last overlay, so the frame is complete when a snapshot is taken, and before
    // cp_3d_beginFrame.
    TakeDueSnapshot();
    cp_3d_beginFrame();
}

// The phases in which Draw fills the objects texture. In any other phase the texture is neither
// rendered nor laid over the terrain.
bool GameViewCommon::ObjectsInPlay() const
{
    switch (Phase()) {
    case PHASE_FIRING:
    case PHASE_GAME_OVER:
    case PHASE_CATCHING_UP:
    case PHASE_INTERNET_END: return true;
    default: return false;
    }
}

// Lets Draw skip the render to texture when it would come out empty: one live object class,
// particle list or lit plasma tile is enough to need it.
bool GameViewCommon::ObjectsToShow() const
{
    // Relies on the action kinds being numbered without gaps from ACTION_BULLET to ACTION_DEBRIS.
    // A kind numbered outside that range does not cause the texture to be filled.
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind) {
        const ActionClass& objects = getActionClass(kind);
        // Tracers do not count because Draw puts them on the screen itself, outside the texture. A
        // class may also have no active function.
        if (kind != ACTION_TRACER && objects.active && objects.active())
            return true;
    }
    for (int type : {PARTICLES_GRAV, PARTICLES_GRAV_MASK, PARTICLES_NOGRAV_MASK, PARTICLES_NOGRAV})
        if (!getGameParticleList(type).Empty())
            return true;
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
        if (getGamePlasmaLayer(k).HasLitTiles())
            return true;
    return false;
}

// Picks filter 2 when the view is zoomed out from the standard, and otherwise 1 with the one
// exception below. The difference must exceed one unit in 800, so tiny camera drift does not
// switch it: with a standard of 1, zoom 0.998 differs by 1.6 and gives 2, while 0.999 differs by
// 0.8 and gives 1.
int GameViewCommon::ViewFilter() const
{
    const double zoom = getGameCamera().GetZoom(), standard = cameraZoom();
    if (zoom < standard && std::fabs(800 * zoom - 800 * standard) > 1)
        return 2;
    // An exact comparison: in zoom mode 2 the filter applies at precisely the standard zoom, and
    // zooming in by any amount drops back to 1.
    if (getTerrainZoomMode() == 2 && zoom == standard)
        return 2;
    return 1;
}

// The offset moves the objects picture alone; the terrain stays where the camera puts it.
void GameViewCommon::DrawTerrain(double yOffset)
{
    cp_3d_setBlendMode(1);
    drawTerrainTexture();
    if (objectsTextureFilled)
        drawObjectsTexture(yOffset);
}

// Draws the weapon objects into their own texture, in the same order as the direct route in Draw.
// The layout, filter and design transform are put back before the target is released, since the
// rest of the frame draws to the screen with them.
void GameViewCommon::RenderObjectsTexture()
{
    // A clip rectangle left over from the screen would cut into the texture's contents.
    cp_3d_enableClipping(false);
    if (!cp_3d_beginFrameRenderToTexture(objectsRenderTarget())) {
        cp_log("cp_3d_beginFrameRenderToTexture returned FALSE\n");
        return;
    }
    // Cleared to zero alpha, so the terrain shows through wherever no object is drawn.
    cp_3d_clear(0, 0, 0, 0);
    SpriteSheet& design = getCommonNativeSheet();
    // The texture is filled in its own pixels, so the design-unit scaling must be off until the
    // last object is drawn.
    design.SetTransformEnabled(false);
    cp_3d_setBlendMode(1);
    cp_3d_setTextureFilter(ViewFilter());
    setObjectsLayout(true);
    DrawObjectClass(ACTION_BULLET, 1);
    DrawWeaponObjects(true);
    setObjectsLayout(false);
    cp_3d_setTextureFilter(0);
    design.SetTransformEnabled(true);
    cp_3d_endRenderToTexture();
}

// Kinds that have no draw function are passed over, so callers may list any kind without checking.
void GameViewCommon::DrawObjectClass(int kind, int pass)
{
    if (auto draw = getActionClass(kind).draw)
        draw(pass);
}

// Draws the objects back to front, either into the objects texture or onto the screen. Bullets are
// split over three passes: 1 is drawn by the callers beforehand, 0 goes under the plasma, and 2
// comes last, over everything drawn here.
void GameViewCommon::DrawWeaponObjects(bool intoTexture)
{
    // The order of this list is the drawing order: lightning comes last and so covers the other
    // kinds named here.
    for (int kind : {ACTION_ZAPPER, ACTION_EXPLOSION, ACTION_SHRAPNEL, ACTION_DIRTBALL, ACTION_DIRTSLINGER,
                     ACTION_MAGICWALL, ACTION_DEBRIS, ACTION_DIRTMOVER, ACTION_LIGHTNING})
        DrawObjectClass(kind, 0);
    // Set again because the objects' own draw functions may have changed the blend mode; the same
    // holds for the two later calls.
    cp_3d_setBlendMode(1);
    const ClipRect whole = {0, 0, OBJECTS_TEXTURE_SIZE - 1, OBJECTS_TEXTURE_SIZE - 1};
    // The lists map through the camera alone; the terrain's drop, in terrain pixels, moves them
    // with the terrain.
    const int drop = int(std::lround(terrainViewDrop() / getGameCamera().GetScreenScale()));
    // In the texture the lists are placed by a fixed shift of OBJECTS_LAYOUT_TOP, without the
    // camera. On the screen the camera places them and the drop corrects them: 6 screen pixels at
    // a screen scale of 1.5 become a shift of 4 terrain pixels.
    for (int type : {PARTICLES_GRAV, PARTICLES_GRAV_MASK, PARTICLES_NOGRAV_MASK, PARTICLES_NOGRAV}) {
        const GameParticleList& list = getGameParticleList(type);
        if (intoTexture)
            list.DrawAt(whole, 0, -OBJECTS_LAYOUT_TOP);
        else
            list.Draw(getGameCamera(), gameClipRect(), 0, -drop);
    }
    // The lists clip for themselves and leave clipping off.
    if (!intoTexture)
        setGameClip(true);
    DrawObjectClass(ACTION_CRUISER, 0);
    DrawObjectClass(ACTION_BULLET, 0);
    DrawPlasmaLayers();
    cp_3d_setBlendMode(1);
    DrawObjectClass(ACTION_SUPERBALL, 0);
    cp_3d_setBlendMode(1);
    DrawObjectClass(ACTION_BULLET, 2);
}

// Connects each plasma layer to the texture of the same index; the tiles arrive when
// DrawPlasmaLayers flushes the layer. The callback holds this view's pointer, so the view must
// outlive any later flush.
void GameViewCommon::RegisterPlasmaLayers()
{
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
        getGamePlasmaLayer(k).AddTileCallback([this, k](uint8_t* pixels, int pitch, int x, int y, int w, int h) {
            plasmaTextures[size_t(k)].AddTile(pixels, pitch, x, y, w, h, int(terrainToScreenX(x)), int(terrainToScreenY(y)));
        });
}

// For each layer the order matters: Begin prepares the texture with palette and terrain size,
// Flush delivers the tiles through the callback from RegisterPlasmaLayers, and Draw shows what has
// arrived.
void GameViewCommon::DrawPlasmaLayers()
{
    const Terrain& terrain = getTerrain();
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k) {
        PlasmaTexture& texture = plasmaTextures[size_t(k)];
        texture.Begin(plasmaPalette(k), terrain.Width(), terrain.Height());
        getGamePlasmaLayer(k).Flush();
        texture.Draw(k < 2 ? 3 : 1);
    }
}

// Draws the turn arrow over the current tank, tinted in the tank's colour. Nothing is drawn in the
// overview phase or without a current tank.
void GameViewCommon::DrawMarkers()
{
    const Tank* tank = game->GetCurrentTank();
    if (!tank || !turnArrowShown || Phase() == PHASE_OVERVIEW || !turnArrowImage)
        return;
    const uint8_t* c = kTankColours[std::clamp(tank->m_color, 0, 9)];
    const double scale = getGameCamera().GetScreenScale();
    // Placed in screen pixels over the tank, not in design units.
    SpriteSheet& design = getCommonNativeSheet();
    // The previous state is remembered and put back, not simply switched on, so the method also
    // works for a caller that has the transform off.
    const bool transform = design.IsTransformEnabled();
    design.SetTransformEnabled(false);
    cp_3d_setBlendMode(1);
    // Terrain y grows downwards, so the arrow floats 40 terrain units above the tank, moved by its
    // offset: a tank at 300 with an offset of 5 puts it at 265.
    turnArrowImage->Draw(terrainToScreenX(tank->m_x), terrainToScreenY(tank->m_y - 40 + turnArrowOffset), 0, scale, scale,
                         c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1);
    design.SetTransformEnabled(transform);
}

// Covers the space on either side of the terrain, from the top of the screen to the panel, when
// the view is wider than the terrain at the current zoom.
void GameViewCommon::DrawSideBars()
{
    // Beside the terrain the screen is black, with a grey line 2 to 5 design units off its edge.
    constexpr double kGrey = 0.15;
    // The terrain's drawn edges, unrounded: a view that ends within a pixel of an edge shows no
    // bar there.
    const ViewScroller& camera = getGameCamera();
    // Rounded away from the terrain on both sides. A left edge at -0.4 becomes -1 and gets no bar;
    // one at 120.6 becomes 120.
    const int left = int(std::floor(camera.ContentToScreenXF(0)));
    const int right = int(std::ceil(camera.ContentToScreenXF(getTerrain().Width())));
    const int bottom = screenY(PanelTop());
    const int near = int(2 * sheet().GetScale()), far = int(5 * sheet().GetScale());
    if (left >= 0) {
        cp_3d_fillRect(0, 0, left - 1, bottom, 0, 0, 0, 1);
        cp_3d_fillRect(left - far, 0, left - near, bottom, kGrey, kGrey, kGrey, 1);
    }
    if (right < cp_getScreenWidth()) {
        cp_3d_fillRect(right, 0, cp_getScreenWidth() - 1, bottom, 0, 0, 0, 1);
        cp_3d_fillRect(right + near, 0, right + far, bottom, kGrey, kGrey, kGrey, 1);
    }
}

// Places the volley title and both players' names and scores against the top of the visible design
// area, which keeps them at the screen's edge whatever its proportions.
void GameViewCommon::DrawTitleAndNames()
{
    const Matrix4::Rect visible = sheet().GetVisibleDesignRect();
    GameFonts fonts = getGameFonts();
    BitFont& title = fonts.c64;
    title.ResetDrawState();
    title.SetJustification(2);
    // Keeps the index inside kVolleyNames whatever the game reports.
    const int volley = std::clamp(game->GetVolley(), 0, 10);
    title.Draw(400, int(visible.y1) + 5, getGameMode() == GAME_MODE_TEST ? "Target Practice" : kVolleyNames[volley]);

    AFont& names = fonts.font16;
    const int y = int(std::ceil(visible.y1 + 2));
    for (int i = 0; i < 2; ++i) {
        const Player& player = readPlayerRecord(i);
        char name[17] = {};
        // At most 16 characters are copied into 17 zeroed bytes, so the copy is terminated even
        // when the name fills its field. The cast matters because toupper is undefined for
        // negative char values.
        for (int k = 0; k < 16 && player.name[k]; ++k)
            name[k] = char(std::toupper(static_cast<unsigned char>(player.name[k])));
        names.ResetDrawState();
        names.SetColorCodes(true);
        // Player 0 is set from the left edge at 5 and player 1 against the right edge at 795, so a
        // long name grows towards the middle.
        names.SetJustification(i == 0 ? 0 : 1);
        char text[64];
        // The colour code takes a single digit, hence the clamp to 0..9. Colour 7 and the name
        // "bob" give "^7BOB".
        std::snprintf(text, sizeof text, "^%d%s", std::clamp(int(player.color), 0, 9), name);
        names.Draw(i == 0 ? 5 : 795, y, text);
        std::snprintf(text, sizeof text, "^1%d", int(player.score));
        names.Draw(i == 0 ? 5 : 795, y + 30, text);
    }
}

// Two independent texts: the current banner, which is held back while a replay is viewed, and the
// terrain hint of the overview, drawn with its fading alpha until that reaches zero.
void GameViewCommon::DrawBanners()
{
    if (!game->IsReplayView() && bannerActive && bannerVisible) {
        BitFont& font = getGameFonts().chisel;
        font.ResetDrawState();
        font.SetColorCodes(true);
        font.SetJustification(2);
        font.Draw(400, 96, bannerText);
    }
    if (Phase() == PHASE_OVERVIEW && overviewHint.GetValue(0) > 0) {
        BitFont& font = getGameFonts().c64;
        font.ResetDrawState();
        font.SetJustification(2);
        font.SetTransform(0, 1, 1, overviewHint.GetValue(0));
        font.Draw(400, PanelTop() - 15, kTerrainHint);
    }
}

// Fills the panel's area with opaque black first, so nothing of the terrain or backdrop shows
// where the image is missing or does not reach.
void GameViewCommon::DrawPanel()
{
    cp_3d_setBlendMode(0);
    cp_3d_fillRect(0, screenY(PanelTop()), cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 0, 0, 0, 1);
    if (panelImage) {
        const double height = designHeightOf(panelImage);
        // Images are placed by their centre, so half the height is added. A panel 150 high with
        // its top at 450 is centred at 524, one unit up so that it overlaps the view's edge.
        double y = height * 0.5 + PanelTop() - 1;
        // On screens wider than 16:10 the centre is brought to a whole design unit; 1920 by 1080
        // gives 1.78 and qualifies, 1280 by 800 gives exactly 1.6 and does not.
        if (double(cp_getScreenWidth()) / cp_getScreenHeight() > 1.6)
            y = std::floor(y);
        drawPanelImage(panelImage, y, panelStretch(panelImage, 2));
    }
    cp_3d_setBlendMode(1);
}

// The values go between the buttons' two passes, over the first and under the second.
// DrawTerraforming passes false, as it shows the panel without values.
void GameViewCommon::DrawHud(bool withTexts)
{
    ViewButton* four[4] = {&fireButton, &angleButton, &powerButton, &weaponButton};
    for (ViewButton* button : four)
        button->Draw(1);
    moveButton.Draw(1);
    if (withTexts && Phase() != PHASE_GAME_OVER)
        DrawPanelTexts();
    for (ViewButton* button : four)
        button->Draw(2);
    moveButton.Draw(2);
    // A visible replay bar takes precedence and darkens the panel by its own fade; otherwise a
    // locked panel is darkened by 0.8. The shade is drawn last so that it covers buttons and texts
    // alike.
    const double alpha = replayBarShown ? barFade.GetValue(0) : hudLocked ? 0.8 : 0;
    if (alpha > 0) {
        cp_3d_setBlendMode(1);
        cp_3d_fillRect(0, screenY(PanelTop() + 1), cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 0, 0, 0, alpha);
    }
}

// Writes the current tank's weapon, angle, power and moves on the panel. Positions are measured
// from the panel's middle line, c, so they follow the panel's height.
void GameViewCommon::DrawPanelTexts()
{
    const Tank* tank = game->GetCurrentTank();
    if (!tank)
        return;
    const double c = PanelTop() + designHeightOf(panelImage) / 2;
    AFont& font = getGameFonts().font13;
    // While the weapon popup is open the panel's weapon field stays empty; the angle, power and
    // moves are still written.
    if (Phase() != PANEL_WEAPON_POPUP)
        if (const WEAPLIST_STRUCT* weapon = CurrentWeapon()) {
            if (weapon->icon) {
                // Brings icons of any width to the same 35 design units: a width of 21 gives a
                // scale of 1.6667 and a width of 42 gives 0.833. The lower bound of 0.01 avoids
                // dividing by zero for an icon of no width.
                const double k = 1.6667 / std::max(weapon->icon->width / 21.0, 0.01);
                weapon->icon->Draw(111, c + 14, 0, k, k, 1, 1, 1, 1);
            }
            font.ResetDrawState();
            drawCentredOn(font, 134, c + 14, weapon->name);
        }
    char text[32];
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    // The tank's angle runs the other way round from the one shown: 270 is shown as 90.
    const int angle = 360 - int(tank->m_angle);
    std::snprintf(text, sizeof text, "%d", angle);
    drawCentredOn(font, 551, c + 20, text);
    std::snprintf(text, sizeof text, "^1%d", int(tank->m_power));
    drawCentredOn(font, 735, c + 20, text);
    std::snprintf(text, sizeof text, "^1%d", int(tank->m_moveUnits));
    drawCentredOn(font, 42, c + 15, text);
    drawGauge(630, 771, tank->m_power, int(c - 22), int(c - 12));
}

// Draws the controls of the one mode that is open, chosen by the phase. Positions are offsets from
// PanelBase, and the values are read from the current tank, so they change in step with it.
void GameViewCommon::DrawModeOverlays()
{
    const Tank* tank = game->GetCurrentTank();
    const int base = PanelBase();
    AFont& font = getGameFonts().font20;
    char text[32];
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    switch (Phase()) {
    case PANEL_WEAPON_POPUP:
        if (weaponPopupImage)
            weaponPopupImage->Draw(287, base + 279, 0, 1, 1, 1, 1, 1, 1);
        weaponList.Draw();
        break;
    case PANEL_ANGLE:
        // The list goes first so that the tab and its number lie over the rows.
        angleList.Draw();
        if (angleTabImage)
            angleTabImage->Draw(551, base + 442, 0, 1, 1, 1, 1, 1, 1);
        if (tank) {
            // The remainder turns a full circle into zero, so a tank angle of 0 shows 0 and not
            // 360.
            std::snprintf(text, sizeof text, "^1%d", (360 - int(tank->m_angle)) % 360);
            drawCentredOn(font, 551, base + 452, text);
        }
        DrawAimingMarks();
        break;
    case PANEL_POWER:
        if (powerBarImage)
            powerBarImage->Draw(211, base + 453, 0, 1, 1, 1, 1, 1, 1);
        if (tank) {
            // The same gauge as on the panel but longer: 357 columns from 32 to 388, so power 50
            // fills up to 210.
            drawGauge(32, 388, tank->m_power, base + 440, base + 462);
            if (powerTabImage)
                powerTabImage->Draw(551, base + 442.5, 0, 1, 1, 1, 1, 1, 1);
            std::snprintf(text, sizeof text, "^1%d", int(tank->m_power));
            drawCentredOn(font, 551, base + 452, text);
        }
        break;
    case PANEL_MOVE:
        moveLeftButton.Draw(0);
        moveRightButton.Draw(0);
        if (moveTabImage)
            moveTabImage->Draw(400, base + 442, 0, 1, 1, 1, 1, 1, 1);
        if (tank) {
            std::snprintf(text, sizeof text, "^1%d", int(tank->m_moveUnits));
            drawCentredOn(font, 400, base + 452, text);
        }
        break;
    case PHASE_OVERVIEW: beginButton.Draw(0); break;
    default: break;
    }
}

void GameViewCommon::DrawAngleRow(int row, int x, int y)
{
    // Labels every fifth row; the others are left blank.
    if (row % 5 != 0)
        return;
    AFont& font = getGameFonts().font13;
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    char text[16];
    // The first digit after the caret is the colour code, so row 45 becomes "^045" and shows as 45
    // in colour 0.
    std::snprintf(text, sizeof text, "^0%d", row);
    drawCentredOn(font, int(x + 3.5), y, text);
}

// Takes the weapon for the row from the current player's record; in test mode no rows are drawn.
// The list's x is ignored because icon and name have fixed columns.
void GameViewCommon::DrawWeaponRow(int row, int, int y)
{
    const WEAPLIST_STRUCT* weapon = getGameMode() == GAME_MODE_TEST
                                        ? nullptr
                                        : playerWeapon(readPlayerRecord(currentTank()), row);
    if (!weapon)
        return;
    if (weapon->icon) {
        // Works like the icon on the panel with a larger target: any width comes out at 52.5
        // design units.
        const double k = 2.5 / std::max(weapon->icon->width / 21.0, 0.01);
        weapon->icon->Draw(127, y + 1, 0, k, k, 1, 1, 1, 1);
    }
    AFont& font = getGameFonts().font20;
    font.ResetDrawState();
    font.Draw(168, int(y + 1 - font.StringHeight("M") * 2 / 3), weapon->name);
}

// Darkens the view above the panel and draws a framed title near the top, all scaled by the fade.
// The pause and connection overlays share it.
void GameViewCommon::DrawCoverBox(const char* title, double fade)
{
    constexpr double kLeft = 310, kRight = 490, kHeight = 23;
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(0, 0, cp_getScreenWidth() - 1, screenY(PanelTop()), 0, 0, 0, 0.65 * fade);
    const double top = sheet().GetVisibleDesignRect().y1 + 45;
    const int x1 = int(sheet().ToScreenX(kLeft)), x2 = int(sheet().ToScreenX(kRight));
    const int y1 = screenY(top), y2 = screenY(top + kHeight);
    cp_3d_fillRect(x1, y1, x2, y2, 1, 1, 0, fade);
    // Filling black one pixel inside the yellow box leaves a yellow frame one screen pixel thick
    // at any scale.
    cp_3d_fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 0, 0, 0, fade);
    AFont& font = getGameFonts().font13;
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    font.SetTransform(0, 1, 1, fade);
    char text[64];
    std::snprintf(text, sizeof text, "^4%s", title);
    drawCentredOn(font, 400, top + kHeight / 2, text);
    // Clears the faded transform, so the next text in this shared font is not drawn faint.
    font.ResetDrawState();
}

void GameViewCommon::DrawQuitButton(double fade)
{
    AFont& font = getGameFonts().font11;
    font.ResetDrawState();
    font.SetJustification(2);
    font.SetTransform(0, 1, 1, fade);
    font.Draw(quitButton.GetX(), quitButton.GetY() + 40,
              getGameMode() == GAME_MODE_LAN ? "Quit to Lobby" : "Quit to Title");
    font.ResetDrawState();
    quitButton.Draw(0);
}

// Drawn while the game is paused. The quit button and its label appear only when the back button
// is not enabled, and the fade-in pictures below follow the same condition.
void GameViewCommon::DrawPauseOverlay()
{
    if (!paused)
        return;
    const double fade = pauseFade.GetValue(0);
    DrawCoverBox("Game Paused", fade);
    if (!backButton.IsEnabled())
        DrawQuitButton(fade);
    resumeButton.Draw(0);
    // Until the fade ends the two buttons take no touches; their pictures fade in with it.
    if (!resumeShown)
        for (const ViewButton* button : {&resumeButton, &quitButton})
            if (Image* image = button->GetImage(); image && (button == &resumeButton || !backButton.IsEnabled()))
                image->Draw(button->GetX(), button->GetY(), 0, 1, 1, 1, 1, 1, fade);
}

// Shows the reconnecting box and quit button for as long as reconnecting is set, with a line of
// explanation for connection states 1 to 3.
void GameViewCommon::DrawConnectionOverlay()
{
    if (!reconnecting)
        return;
    const double fade = coverFade.GetValue(0);
    DrawCoverBox("Reconnecting...", fade);
    DrawQuitButton(fade);
    const int32_t state = game->GetConnectionState();
    if (state < 1 || state > 3)
        return;
    BitFont& font = getGameFonts().c64;
    font.ResetDrawState();
    font.SetJustification(2);
    // The first two numbers are the box's offset and height in DrawCoverBox, followed by a gap of
    // 10. They must change together, or the text runs into the box.
    const double lineY = sheet().GetVisibleDesignRect().y1 + 45 + 23 + 10;
    font.Draw(400, int(lineY), state == 1 ? "(waiting for opponent)" : "(trying to reconnect)");
    if (state == 1 && game->HostPortSought())
        font.Draw(400, int(lineY + font.StringHeight("M") * 1.5), kPortSought);
}

// Draws a whole frame of its own in place of Draw while the terrain is made, with the panel
// darkened and without values. It keeps a pointer to the given game, which must live as long as
// the view uses it.
void GameViewCommon::DrawTerraforming(const Game& owner)
{
    game = &owner;
    // The camera, panel image and buttons used below are set up here, and locking the panel makes
    // DrawHud darken it.
    if (owner.GetPhase() == PHASE_OVERVIEW) {
        setupGameCamera();
        panelImage = viewArt("ipanel");
        BuildPanelButtons();
        LockHud();
    }
    if (!cp_3d_isReady())
        return;
    drawKVBackdrop();
    const double height = designHeightOf(panelImage);
    cp_3d_setBlendMode(0);
    cp_3d_fillRect(0, screenY(PanelTop() + height / 2), cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 0, 0, 0, 1);
    drawPanelImage(panelImage, PanelTop() + height * 0.5, panelStretch(panelImage, 0));
    // With the bar's flag down, DrawHud takes its shade from the lock and not from barFade. The
    // flag is put back at once, so the replay state is unchanged.
    const bool barShown = replayBarShown;
    replayBarShown = false;
    DrawHud(false);
    replayBarShown = barShown;
    if (Image* cover = viewNativeArt("terraforming")) {
        cp_3d_setTextureFilter(1);
        const ClipRect view = getGameCamera().GetViewRect();
        // Uses a whole-number enlargement to keep the picture's pixels even: a width of 1280 gives
        // 2.67 and so 2. Dividing by the sheet's scale below cancels the design scaling.
        const double scale = std::floor(cp_getScreenWidth() / 480.0);
        cover->Draw(400, (view.y1 + view.y2) / 2, 0, scale / sheet().GetScale(), scale / sheet().GetScale(), 1, 1, 1, 1);
        cp_3d_setTextureFilter(0);
    }
    BitFont& font = getGameFonts().c64;
    font.ResetDrawState();
    font.SetJustification(2);
    font.SetTransform(0, 1, 1, 80 / 255.0);
    font.Draw(400, PanelTop() - 15, kTerrainHint);
    bannerWeapon = nullptr;
    cp_3d_beginFrame();
}
