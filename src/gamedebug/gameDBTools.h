// The game's developer windows in the debug-tool registry: weapon-scripting assistance, the
// terrain, the two synchronisation-test placeholders, the tanks, the weapon Lua state's memory and,
// in developer builds, the backend's stored matches. Each
// window callback takes its tool's open flag; the windows read and change the running match
// directly, between two of its updates. Game thread only.
#pragma once

#include <cstdint>

// Once, at start-up after the first scene switch. Reads the screen lock from the save data.
void registerGameDBTools();

void weaponScriptingDBToolCallback(bool* open);
void synctestDBToolCallback(bool* open);
void synctestLogViewerDBToolCallback(bool* open);
void weapLuaMemWatchDBToolCallback(bool* open);
void tankViewerDBToolCallback(bool* open);
void terrainViewerDBToolCallback(bool* open);
void weaponObjectViewerDBToolCallback(bool* open);
// The match viewer is built only with KELVADOR_MATCH_VIEWER (developer builds).
void matchViewerDBToolCallback(bool* open);
// Registers "match_viewer" and its wiping of the typed secrets when it closes.
void registerMatchViewerTool();
// At quit, before the backend client is released: a replay's session ends on the server.
void endMatchViewerReplay();
// At quit, before the backend client is released: whatever the tools logged in to ends.
void endGameDBToolSessions();

// The screen row of a terrain row in the game view, lowered with the terrain when it ends above
// the view's bottom.
int gameViewScreenY(int y);
// The weapon object viewer's totals count one shot: they are emptied at the first frame with
// active weapons after the turn passed to another tank.
void noteWeaponObjectViewerTurn(int tank, bool active);

// The display was rebuilt and every texture is gone: the Terrain Viewer makes its own again.
void forgetTerrainViewerTexture();
// The display changed its size: the Terrain Viewer's texture is freed and made again.
void freeTerrainViewerTexture();

// The weapon-scripting screen lock: the game view keeps the terrain at zoom 1 while it is set.
bool getWeaponScriptingScreenLock();
// Stored at once under "game.weaponScriptingScreenLockFlag" in the save data.
void setWeaponScriptingScreenLock(bool on);

// What the Tank Viewer writes back of a typed value: angles into [0, 360), the power into
// [0, 100], x into [15, 785] and y into [0, 424].
double normaliseTankDegrees(double degrees);
// A tank's angle as the panel shows it, and back: the tank turns its angle downward (y grows
// down the screen), the panel counts it up from the ground; either way 360 less, in [0, 360).
double panelTankDegrees(double degrees);
double boundTankPower(double power);
double boundTankX(double x);
double boundTankY(double y);

// The weapon window's three stored memory-warning settings, read once from "weapscript.cfg".
struct WeapLuaWarningSettings {
    bool enabled = true;
    bool freeze = true;
    int limit = 16384;
};
WeapLuaWarningSettings readWeapLuaWarningSettings();
// A limit of 1024 or less becomes 1024.
int boundWeapLuaMemoryLimit(int limit);
