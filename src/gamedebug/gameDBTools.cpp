/*
 * Enters the developer windows in the debug-tool registry, holds the weapon-scripting screen lock
 * and bounds values typed into the tools. The lock lives in three places: a variable here for
 * quick reads, the save data, and the game camera's settings. Registration fills the variable from
 * the save data, and the setter then updates all three together. The bounding functions are pure
 * and share nothing with the rest.
 */
#include "gameDBTools.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "debug/DebugTools.h"
#include "game/view/gameCamera.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kLockKey = "game.weaponScriptingScreenLockFlag";

bool g_screenLock = false;

} // namespace

void registerGameDBTools()
{
    cp_assertGameThread("registerGameDBTools");
    Preferences& store = getCommonSaveData();
    // With no stored key the lock starts off.
    g_screenLock = store.Exists(kLockKey) && store.GetBool(kLockKey);
    DebugTools& tools = getDebugTools();
    tools.RegisterTool("weapon_scripting", weaponScriptingDBToolCallback, "Weapon scripting assistance controls.");
    tools.RegisterTool("terrain_viewer", terrainViewerDBToolCallback, "Terrain dirt viewer.");
    tools.RegisterTool("synctest", synctestDBToolCallback, "Warp speed synctest.");
    tools.RegisterTool("weapon_object_viewer", weaponObjectViewerDBToolCallback, "Weapon Object Viewer.");
    tools.RegisterTool("synctest_log_viewer", synctestLogViewerDBToolCallback, "SyncTest Log Viewer.");
    tools.RegisterTool("weaplua_mem_watch", weapLuaMemWatchDBToolCallback, "WeapLua Memory Watcher.");
    tools.RegisterTool("tank_viewer", tankViewerDBToolCallback, "Tank Viewer.");
#ifdef KELVADOR_MATCH_VIEWER
    registerMatchViewerTool();
#endif
}

void endGameDBToolSessions()
{
    cp_assertGameThread("endGameDBToolSessions");
#ifdef KELVADOR_MATCH_VIEWER
    endMatchViewerReplay();
#endif
}

bool getWeaponScriptingScreenLock()
{
    return g_screenLock;
}

void setWeaponScriptingScreenLock(bool on)
{
    g_screenLock = on;
    getCommonSaveData().SetBool(kLockKey, on, true);
    // The current zoom mode is passed back as it is, so only the lock changes.
    setGameCameraSettings(getTerrainZoomMode(), on);
}

double normaliseTankDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // One remainder first, so that a huge negative angle takes no loop.
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign: -450 becomes -90, then 270. The second fmod matters for a tiny negative
    // angle, whose sum with 360 rounds to 360 itself and must become 0.
    if (degrees < 0)
        degrees = std::fmod(degrees + 360.0, 360.0);
    return degrees;
}

double panelTankDegrees(double degrees)
{
    // Its own inverse: 90 gives 270 and 270 gives 90, while 0 gives 360, which wraps to 0.
    return normaliseTankDegrees(360 - degrees);
}

double boundTankPower(double power)
{
    // clamp would hand NaN straight through, so it is caught first; an infinity ends at a bound.
    return std::isnan(power) ? 0 : std::clamp(power, 0.0, 100.0);
}

double boundTankX(double x)
{
    return std::isnan(x) ? 15 : std::clamp(x, 15.0, 785.0);
}

double boundTankY(double y)
{
    return std::isnan(y) ? 0 : std::clamp(y, 0.0, 424.0);
}

int boundWeapLuaMemoryLimit(int limit)
{
    return std::max(limit, 1024);
}
