/*
 * Ties the scripted interface to the game camera. Handlers in the document call the registered
 * native functions, each of which lays out the camera, converts one area from design units through
 * screen pixels to interface units, and writes it into the calling object. Loading and ending work
 * on a scene looked up by its id each time, so no pointer to it is kept between calls.
 */
#include "gameInterface.h"

#include "gameCamera.h"

#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "common/commonTranslation.h"
#include "core/GuiTransformer.h"
#include "graphics/banks/BankFile.h"
#include "graphics/raster/ClipRect.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_log.h"
#include "scene/ViewScroller.h"
#include "zoom/model/ZScene.h"
#include "zoom/model/commonZoom.h"

namespace {

constexpr char kDocument[] = "zoom\\game.xml";
constexpr char kSceneId[] = "game_scene";
constexpr double kDesignWidth = 800;

ZScene* gameScene()
{
    // Null both when the id is unknown and when it names an object that is not a scene, so callers
    // need a single test.
    return dynamic_cast<ZScene*>(getCommonZoom().LookUpById(kSceneId));
}

} // namespace

void registerGameInterfaceAreas()
{
    Zoom& zoom = getCommonZoom();
    zoom.RegisterNativeFunction("setTerrainViewArea", [](ZObject& object, const Kwargs&) {
        return placeOnGameInterfaceArea(object, GAME_AREA_TERRAIN_VIEW);
    });
    zoom.RegisterNativeFunction("setHUDArea", [](ZObject& object, const Kwargs&) {
        return placeOnGameInterfaceArea(object, GAME_AREA_HUD);
    });
    zoom.RegisterNativeFunction("setPanelArea", [](ZObject& object, const Kwargs&) {
        return placeOnGameInterfaceArea(object, GAME_AREA_PANEL);
    });
}

void loadGameInterface()
{
    loadCommonDefaultZoomScene();
    Zoom& zoom = getCommonZoom();
    // Ending a match leaves the document loaded; the next one finds the scene here and only starts
    // it again.
    if (!zoom.LookUpById(kSceneId)) {
        char path[1024];
        getCommonGuiTransformer().TransformFilenameInto(kDocument, path, sizeof path);
        if (!zoom.Load(path, true, true))
            cp_log("Game: the interface document %s could not be loaded; the match runs without it\n", path);
    }
    // Looked up afresh, because a document can load and still lack the scene.
    ZScene* scene = gameScene();
    if (!scene) {
        cp_log("Game: the interface has no scene \"%s\"; the match runs without its layer\n", kSceneId);
        return;
    }
    scene->Init();
    scene->SetActiveFlag(true);
    scene->NotifyUpdate();
}

void terminateGameInterface()
{
    if (ZScene* scene = gameScene()) {
        scene->Terminate();
        scene->SetActiveFlag(false);
    }
}

GameAreaRect gameInterfaceArea(GameInterfaceArea area)
{
    Zoom& zoom = getCommonZoom();
    const SpriteSheet& design = getCommonNativeSheet();
    const ZObject& root = zoom.Root();
    // Explicit positions count from the root, so its own offset is taken off: with the root at 10,
    // a point at 110 becomes 100. A root without an explicit position counts as 0.
    const double rootX = root.explicitXFlag ? root.explicitX : 0;
    const double rootY = root.explicitYFlag ? root.explicitY : 0;
    // Design units to the screen, then to the interface's units.
    auto toX = [&](double x) { return zoom.ToDesignX(design.ToScreenX(x)) - rootX; };
    auto toY = [&](double y) { return zoom.ToDesignY(design.ToScreenY(y)) - rootY; };
    const ClipRect view = getGameCamera().GetViewRect();
    double x1 = 0, y1 = 0, x2 = kDesignWidth - 1, y2 = 0;
    switch (area) {
    case GAME_AREA_TERRAIN_VIEW:
        x1 = toX(view.x1), y1 = toY(view.y1), x2 = toX(view.x2), y2 = toY(view.y2);
        break;
    case GAME_AREA_HUD:
        x1 = toX(0), x2 = toX(kDesignWidth - 1);
        y1 = 0;
        y2 = toY(view.y2);
        break;
    case GAME_AREA_PANEL:
        x1 = toX(0), x2 = toX(kDesignWidth - 1);
        y1 = toY(view.y2);
        // The height is the difference of two converted rows, which cancels any offset in the
        // conversions and leaves only their scale.
        y2 = y1 + zoom.ToDesignY(design.ToScreenY(panelDesignHeight())) - zoom.ToDesignY(design.ToScreenY(0));
        break;
    }
    return {x1, y1, x2 - x1, y2 - y1};
}

bool placeOnGameInterfaceArea(ZObject& object, GameInterfaceArea area)
{
    // The layout comes first because the area is read from the camera's view rectangle, which
    // would otherwise still fit the screen before a change.
    layoutGameCamera();
    const GameAreaRect rect = gameInterfaceArea(area);
    // The flags mark all four values as explicit; the update is announced only once the values are
    // complete.
    object.explicitXFlag = object.explicitYFlag = object.explicitWidthFlag = object.explicitHeightFlag = true;
    object.explicitX = rect.x;
    object.explicitY = rect.y;
    object.explicitWidth = rect.width;
    object.explicitHeight = rect.height;
    object.NotifyUpdate();
    return true;
}
