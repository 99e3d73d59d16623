// The match's layer of the scripted interface: its document loads with the match, its scene
// starts and stops with it, and its objects cover the areas of the match screen.
#include "HotSeatMatchFixture.h"

#include "common/commonInterface.h"
#include "common/art/commonVector.h"
#include "game/view/gameInterface.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "zoom/model/ZScene.h"
#include "zoom/model/commonZoom.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Adds the scripted interface to the hot-seat match: the default document and script are copied
// from the source tree, the drawing surfaces are created, and the interface is started. No match
// is begun here, so each test can first decide what zoom/game.xml holds.
class GameInterfaceTest : public HotSeatMatchTest {
protected:
    void SetUp() override
    {
        HotSeatMatchTest::SetUp();
        for (const char* name : {"zoom/default.xml", "zoom/default.lua"})
            WriteScript(name, readTextFile(std::string(DATA_SOURCES) + "/" + name));
        writeTextFile(folders.Data("fallback_unicode.ttf"), "not read here");
        view.Create(400, 240, 1024);
        brush.CreateDefault(4, 4);
        // The brush is handed over by address, so TearDown has to withdraw it before this
        // fixture's members are destroyed.
        getCommonVectorGraphics().SetLineBrush(&brush);
        setCommonZoom("zoom\\default.xml", "default_scene", "zoom.cfg", "zoomlog.txt", 6, "zoom",
                      "fallback_unicode.ttf", false, nullptr, &view);
        getCommonInterfaceHooks()->init();
    }
    void TearDown() override
    {
        // The match ends first because ending it stops its scene, which needs the interface still
        // running. The tests also end the match themselves, so this is often a second call. The
        // base fixture, set up first, is torn down last.
        getGame().Terminate();
        getCommonInterfaceHooks()->terminate();
        setCommonInterfaceHooks(nullptr);
        getCommonVectorGraphics().SetLineBrush(nullptr);
        HotSeatMatchTest::TearDown();
    }

    // The id must exist, since the result of the look-up is dereferenced unchecked. Call it after
    // the scene has been asserted.
    static ZObject& Object(const char* id) { return *getCommonZoom().LookUpById(id); }
    static void ExpectCovers(const ZObject& object, GameInterfaceArea area)
    {
        const GameAreaRect rect = gameInterfaceArea(area);
        EXPECT_DOUBLE_EQ(object.explicitX, rect.x) << object.GetId();
        EXPECT_DOUBLE_EQ(object.explicitY, rect.y) << object.GetId();
        EXPECT_DOUBLE_EQ(object.explicitWidth, rect.width) << object.GetId();
        EXPECT_DOUBLE_EQ(object.explicitHeight, rect.height) << object.GetId();
    }

    SpriteSheet view;
    Image brush;
};

} // namespace

TEST_F(GameInterfaceTest, TheMatchLoadsItsLayerOnceAndPlacesItsAreas)
{
    // The document has to be in place before Init, which is when the match loads its layer.
    WriteScript("zoom/game.xml", readTextFile(std::string(DATA_SOURCES) + "/zoom/game.xml"));
    getGame().Init();
    // The cast gives null both when nothing has this id and when the object is not a scene; the
    // log printed on failure helps to tell the two apart.
    auto* scene = dynamic_cast<ZScene*>(getCommonZoom().LookUpById("game_scene"));
    ASSERT_NE(scene, nullptr) << MainLog();
    EXPECT_TRUE(scene->IsSceneStarted());
    EXPECT_TRUE(scene->GetActiveFlag());

    ExpectCovers(Object("game_scene.terrainView"), GAME_AREA_TERRAIN_VIEW);
    ExpectCovers(Object("game_scene.hud"), GAME_AREA_HUD);
    ExpectCovers(Object("game_scene.panel"), GAME_AREA_PANEL);
    // The three areas stack: the heads-up display from the top down to the bottom of the
    // terrain view, the panel from there.
    const GameAreaRect terrain = gameInterfaceArea(GAME_AREA_TERRAIN_VIEW);
    const GameAreaRect hud = gameInterfaceArea(GAME_AREA_HUD);
    const GameAreaRect panel = gameInterfaceArea(GAME_AREA_PANEL);
    EXPECT_EQ(hud.y, 0);
    EXPECT_DOUBLE_EQ(hud.y + hud.height, terrain.y + terrain.height);
    EXPECT_DOUBLE_EQ(panel.y, terrain.y + terrain.height);

    getGame().Terminate();
    // The scene is stopped but not destroyed, so the pointer taken during the first match stays
    // usable here and in the second one.
    EXPECT_FALSE(scene->IsSceneStarted());
    EXPECT_FALSE(scene->GetActiveFlag());
    // The next match finds the layer loaded and starts it again.
    const size_t projects = getCommonZoom().Projects().size();
    getGame().Init();
    // An unchanged number of projects shows that the document was not loaded again, and the checks
    // after it show that the very same scene object was restarted.
    EXPECT_EQ(getCommonZoom().Projects().size(), projects);
    EXPECT_TRUE(scene->IsSceneStarted());
    EXPECT_TRUE(scene->GetActiveFlag());
}

TEST_F(GameInterfaceTest, AMatchWithoutItsLayerIsLoggedAndPlayed)
{
    // Three ways to lack the layer: no file, a document that breaks off inside the scene, and a
    // well-formed one whose game_scene is a plain object. The last loads, so it gets a different
    // message.
    const struct {
        const char* document; // null: no file
        const char* log;
    } cases[] = {
        {nullptr, "could not be loaded"},
        {"<ZOOM version=\"1\"><SCENE id=\"game_scene\">", "could not be loaded"},
        {"<ZOOM version=\"1\"><OBJECT id=\"game_scene\"/></ZOOM>", "has no scene \"game_scene\""},
    };
    for (const auto& c : cases) {
        // Clears away the document of the case before. Removing a file that does not exist is no
        // error, so the first pass needs no check.
        std::filesystem::remove(folders.Data("zoom/game.xml"));
        if (c.document)
            WriteScript("zoom/game.xml", c.document);
        getGame().Init();
        EXPECT_NE(MainLog().find(c.log), std::string::npos) << (c.document ? c.document : "no file");
        EXPECT_EQ(getGame().GetPhase(), PHASE_OVERVIEW) << "the match goes on";
        getGame().Terminate();
        // The plain object of the third case survives the end of the match. It is destroyed and
        // the queue processed, so that nothing is left under the scene's id for a later look-up to
        // find.
        if (ZObject* stray = getCommonZoom().LookUpById("game_scene"))
            getCommonZoom().DestroyObject(stray, 0);
        getCommonZoom().ProcessDestroyQueue(0);
    }
}
