// The match's layer of the scripted interface: the document "zoom\game.xml" with its scene
// "game_scene", whose objects the game places over the three areas of the match screen (the
// terrain view, the heads-up display above it, the panel below it) through three native
// functions the document's handlers name. Game thread only.
#pragma once

class ZObject;

// Where an object goes: its x, y, width and height.
struct GameAreaRect {
    double x, y, width, height;
};

enum GameInterfaceArea {
    GAME_AREA_TERRAIN_VIEW, // the game camera's view rectangle
    GAME_AREA_HUD,          // across the design width, from the interface's top to the view's bottom
    GAME_AREA_PANEL,        // across the design width, from the view's bottom, as high as the panel
};

// Registers "setTerrainViewArea", "setHUDArea" and "setPanelArea" with the interface root;
// the match does it each time it starts, before the document loads.
void registerGameInterfaceAreas();
// The default scene first, then the match's document unless its scene is there already; the
// scene is started, made active and marked for an update. Without the document or its scene
// the match runs without the layer, which the log says.
void loadGameInterface();
// Ends the scene's scripted part and makes it inactive; nothing when it is not there.
void terminateGameInterface();

// The area in the interface's units, relative to the interface's root, from the camera as it
// stands now.
GameAreaRect gameInterfaceArea(GameInterfaceArea area);
// Lays the camera out again, then makes the object cover the area; true.
bool placeOnGameInterfaceArea(ZObject& object, GameInterfaceArea area);
