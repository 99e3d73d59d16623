/*
 * Holds the one scroller over the terrain and derives its zooms from the view rectangle, the pixel
 * zoom and the zoom mode. Setup gives the scroller its content and then runs the layout, which
 * sets the rectangle, drops the cached pixel zoom, finds the overview zoom as the lower limit and
 * carries a camera already laid out to the new screen. Settings belong before the setup, because
 * the limit is worked out only in a layout. Each layout and update also refreshes the one shared
 * matrix that drawing code points to.
 */
#include "gameCamera.h"

#include "game/terrain/Terrain.h"
#include "game/match/gameApi.h"
#include "game/terrain/gameTerrain.h"

#include "common/art/commonBanks.h"
#include "common/art/commonDrawing.h"
#include "common/art/commonSheets.h"
#include "core/math/Matrix4.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"
#include "scene/ViewScroller.h"

#include <cmath>

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 425;
constexpr double kMaxZoom = 10;

ViewScroller g_camera;
int g_zoomMode = 0;
bool g_screenLock = false;
// Negative while nothing is cached; computePixelZoom fills it on demand.
double g_pixelZoom = -1;
double g_overviewZoom = 1;
// Whether the camera stands on a screen already: a layout then carries it to the new one.
bool g_laidOut = false;
Matrix4 g_transform;

double fitWidthZoom()
{
    // The far edge is inclusive and no 1 is added: a view from 0 to 799 gives 799 / 800 = 0.99875.
    const ClipRect rect = g_camera.GetViewRect();
    return double(rect.x2 - rect.x1) / kDefaultWidth;
}

void applyInput(bool on)
{
    g_camera.SetDrag(on, 10000, 5000);
    g_camera.SetPinchZoom(on, 50);
    g_camera.SetWheelZoom(on);
}

} // namespace

double panelDesignHeight()
{
    const Image* panel = getCommonMultiresBank().GetImage("ipanel");
    if (!panel)
        return 0;
    // Art pixels become design units: a panel 256 pixels high at a scale factor of 2 counts as
    // 128.
    const double scale = loadedCommonMultiresbankfileScaleFactor();
    return scale > 0 ? panel->height / scale : 0;
}

ViewScroller& getGameCamera()
{
    return g_camera;
}

void setGameCameraSettings(int zoomMode, bool screenLock)
{
    g_zoomMode = zoomMode;
    g_screenLock = screenLock;
    g_pixelZoom = -1;
}

int getTerrainZoomMode()
{
    return g_zoomMode;
}

double choosePixelZoom(int mode, double p, double f, double viewWidth)
{
    // Takes the multiple of p just below f or the one that reaches it, whichever brings 800 units
    // nearer the view's width. With p 0.3, f 1 and a width of 800, k stops at 4; 1.2 misses by 160
    // and 0.9 by 80, so 0.9 is chosen. A tie goes to the upper one. The loops here and in mode 0
    // end only for a positive p.
    if (mode == 1) {
        if (p >= f)
            return p;
        int k = 2;
        while (p * k < f)
            ++k;
        const double lower = p * (k - 1);
        const double upper = p * k;
        return std::fabs(kDefaultWidth * upper - viewWidth) <= std::fabs(kDefaultWidth * lower - viewWidth) ? upper
                                                                                                                : lower;
    }
    if (mode == 0) {
        // The margin of p / 15 skips a multiple that only just reaches the fit: with p 0.5 and f 1
        // the target is about 1.033, so 1.0 is passed over and the result is 1.5.
        const double target = p / 15 + f;
        int k = 1;
        while (p * k < target)
            ++k;
        return p * k;
    }
    return f;
}

double computePixelZoom()
{
    if (g_screenLock)
        return 1;
    if (g_pixelZoom >= 0)
        return g_pixelZoom;
    const ClipRect rect = g_camera.GetViewRect();
    g_pixelZoom = choosePixelZoom(g_zoomMode, g_camera.GetPixelZoom(), fitWidthZoom(), rect.x2 - rect.x1);
    return g_pixelZoom;
}

double cameraZoom()
{
    if (g_screenLock)
        return 1;
    const double f = fitWidthZoom();
    switch (g_zoomMode) {
    case 1: {
        const double p = computePixelZoom();
        // The fit width caps the chosen multiple: 1.2 against a fit of 1 plays at 1, while 0.9
        // stays 0.9.
        return p < f ? p : f;
    }
    case 0:
    case 2:
        return f;
    default:
        return 1;
    }
}

double overviewZoom()
{
    return g_overviewZoom;
}

void setupGameCamera()
{
    const Terrain& terrain = getTerrain();
    int width = terrain.Width();
    int height = terrain.Height();
    if (width <= 0 || height <= 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    g_camera.Init(width, height, 0, 0, kDefaultWidth - 1, kDefaultHeight - 1, &getCommonNativeSheet());
    g_camera.ZoomToPixels();
    applyInput(true);
    // A new match starts fresh: with the flag still set, the layout would carry over the position
    // and zooms of the previous one.
    g_laidOut = false;
    layoutGameCamera();
    setTerrainView(&g_camera);
}

void layoutGameCamera()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    int left = 0, top = 0, right = 0, bottom = 0;
    getCommonSafeArea(&left, &top, &right, &bottom);
    const double screenHeight = cp_getScreenHeight();
    const int x1 = int(sheet.ToDesignX(left));
    const int y1 = int(sheet.ToDesignY(0));
    const int x2 = int(sheet.ToDesignX(right));
    // The view ends where the panel begins, so both the strip below the safe area and the panel's
    // height come off the bottom of the screen.
    const int y2 =
        int(sheet.ToDesignY(screenHeight) - sheet.UnscaleY(screenHeight - bottom) - int(panelDesignHeight()) + 1);
    // Edges and zooms of the old layout must be read before SetRect, since cameraZoom depends on
    // the view rectangle and would otherwise already answer for the new one.
    const ViewScroller::Edges edges = g_camera.EdgesNow();
    const double lastOverview = g_overviewZoom, lastZoom = cameraZoom();
    const double wholeFit = g_camera.SetRect(x1, y1, x2, y2);
    // The cached value belongs to the old rectangle and has to go before computePixelZoom is asked
    // below.
    g_pixelZoom = -1;
    const double f = fitWidthZoom();
    switch (g_zoomMode) {
    case 1: {
        const double p = computePixelZoom();
        g_overviewZoom = p < f ? p : f;
        break;
    }
    case 0:
    case 2:
        g_overviewZoom = f;
        break;
    default:
        // Modes other than 0 to 2 use the zoom that SetRect returned instead of the fit width.
        g_overviewZoom = wholeFit;
        break;
    }
    g_camera.SetMinZoom(g_overviewZoom);
    g_camera.SetMaxScreenScale(kMaxZoom);
    if (g_laidOut) {
        // The camera's zooms are the overview's and the play zoom of the screen it was laid out
        // on; each becomes the new screen's own, any other keeps its share of the overview, so
        // a flight under way ends where one on a start at this size ends.
        const double zoomNow = cameraZoom(), overview = g_overviewZoom;
        // The overview is compared first, so it wins where both old zooms are equal. Any other
        // zoom scales in proportion: 2 under an overview of 1 becomes 3 under one of 1.5.
        g_camera.Carry(edges, [&](double zoom) {
            if (zoom == lastOverview)
                return overview;
            return zoom == lastZoom ? zoomNow : zoom * overview / lastOverview;
        });
    }
    g_laidOut = true;
    gameCameraTransform();
}

void flyToOverview(double seconds, double x, double y)
{
    g_camera.AnimateTo(ViewAnimator::kSineInOut, seconds, x, y, g_overviewZoom);
}

void updateGameCamera(double dt)
{
    g_camera.Update(dt);
    gameCameraTransform();
}

ClipRect gameClipRect()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const ClipRect rect = g_camera.GetViewRect();
    // Adding 0.5 before the cast rounds the rows to the nearest pixel; the columns ignore the
    // view's sides.
    return {0, int(sheet.ToScreenY(rect.y1) + 0.5), cp_getScreenWidth() - 1, int(sheet.ToScreenY(rect.y2) + 0.5)};
}

void setGameClip(bool on)
{
    if (on) {
        const ClipRect clip = gameClipRect();
        cp_3d_setClipRect(clip.x1, clip.y1, clip.x2, clip.y2);
    }
    cp_3d_enableClipping(on ? 1 : 0);
}

void setGameCameraLocked(bool locked)
{
    g_camera.SetLocked(locked);
    applyInput(!locked);
}

const Matrix4* gameCameraTransform()
{
    // The matrix is overwritten in place, which keeps pointers handed out earlier valid. The
    // terrain's drop is added only while this camera is the terrain's view.
    g_transform = g_camera.GetMatrix();
    if (terrainView() == &g_camera)
        g_transform.Translate(0, terrainViewDrop(), 0);
    return &g_transform;
}
