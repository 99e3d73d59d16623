// The match screen's interface document: its scene object, and the objects that the game's
// three native functions place when the document loads and when the screen changes size.
#include "ZoomFixture.h"

namespace {

TEST_F(ZoomTest, TheGameDocumentPlacesItsAreasThroughTheGamesFunctions)
{
    WriteDataFile("zoom/game.xml", readTextFile(std::string(DATA_SOURCES) + "/zoom/game.xml"));
    std::vector<std::string> calls;
    for (const char* name : {"setTerrainViewArea", "setHUDArea", "setPanelArea"})
        zoom->RegisterNativeFunction(name, [&calls, name](ZObject& object, const Kwargs&) {
            calls.push_back(std::string(name) + " " + object.GetId());
            return true;
        });
    NewLog();
    ASSERT_TRUE(zoom->Load("zoom\\game.xml", true, true)) << NewLog();
    EXPECT_EQ(NewLog().find("NOT FOUND"), std::string::npos);
    ASSERT_NE(zoom->LookUpById("game_scene"), nullptr);
    const std::vector<std::string> placed{"setTerrainViewArea game_scene.terrainView", "setHUDArea game_scene.hud",
                                          "setPanelArea game_scene.panel"};
    EXPECT_EQ(calls, placed) << "each area once, as the document loads";
    calls.clear();
    zoom->OnResize();
    EXPECT_EQ(calls, placed) << "and again when the screen changes size";
}

} // namespace
