/*
 * Binds C++ functions as globals of a Lua state, one group for input, environment values and
 * screen geometry, another for sound. Functions that depend on the interface look up
 * Zoom::Current() when they are called, not when they are registered, and have a fallback for when
 * there is none, such as nil, zero or an empty text. Positions are turned from screen pixels into
 * design units before a script gets them. Tables are built on the Lua stack and leave as LuaRef
 * references, which keeps the stack balanced. Sound names pass through soundPath, which raises a
 * Lua error before a load is tried.
 */
#include "zoomGlobals.h"

#include "zoom/model/Zoom.h"
#include "zoom/model/ZmlProject.h"
#include "zoomLuaValues.h"

#include "common/art/commonDrawing.h"
#include "common/commonTranslation.h"
#include "core/GuiTransformer.h"
#include "core/pathnames.h"
#include "graphics/banks/SpriteSheet.h"
#include "lua/Error.h"
#include "lua/LuaFunction.h"
#include "lua/scriptGlobals.h"
#include "platform/audio/cp_sound.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_path.h"
#include "platform/input/cp_input.h"

#include <lauxlib.h>
#include <lua.h>

#include <optional>

namespace {

using kvlua::LuaRef;

int getglobal(lua_State* L)
{
    // The type is tested first because lua_tostring would also accept a number and turn it into a
    // string in place.
    const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    // The tests run left to right, so name is checked for null before it is read. If ZGlobalENV is
    // not a table, its value stays under the nil; that is harmless, as Lua takes only the top
    // result.
    if (!Zoom::Current() || !name || !*name || lua_getglobal(L, "ZGlobalENV") != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    lua_getfield(L, -1, name); // through the metatable, so sandbox.env answers too
    return 1;
}

void setglobal(lua_State* L, const std::string& name, std::optional<LuaRef> value)
{
    if (!Zoom::Current() || name.empty())
        return;
    if (lua_getglobal(L, "ZGlobalENV") == LUA_TTABLE) {
        // Pushed with its length, so the key does not end at an embedded zero byte.
        lua_pushlstring(L, name.data(), name.size());
        if (value)
            value->Push(L);
        else
            lua_pushnil(L);
        // A raw write puts the entry in ZGlobalENV itself and runs no __newindex, whereas
        // getglobal reads through the metatable. Storing nil removes the entry, so a later
        // getglobal may again find the inherited value.
        lua_rawset(L, -3);
    }
    // lua_getglobal pushes one value whatever its type, so this pop belongs outside the table
    // test.
    lua_pop(L, 1);
}

double pollmouse(bool horizontal)
{
    Zoom* zoom = Zoom::Current();
    if (!zoom)
        return 0;
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    return horizontal ? zoom->ToDesignX(x) : zoom->ToDesignY(y);
}

ZObject* grab()
{
    Zoom* zoom = Zoom::Current();
    if (!zoom)
        return nullptr;
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    IntPoint point = {x, y};
    // Without a view the point stays in screen pixels.
    if (zoom->GetView())
        point = zoom->GetView()->ToDesignPoint(point);
    // Searches with the collider off and clipping on, the reverse of the defaults of
    // zoom:FindByPointInside, and asks for both status bits.
    return zoom->Root().FindByPointInside(false, true, STATUS_ACTIVE | STATUS_VISIBLE, 0, point.x, point.y);
}

LuaRef split(lua_State* L, const std::string& text, const std::string& separator)
{
    if (!Zoom::Current())
        return {};
    kvlua::pushTextList(L, kvlua::splitText(text, separator));
    // The reference has to be taken before the pop, since it is what keeps the new table alive
    // once the stack lets go of it.
    LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

// The safe area in design units, and the screen's edges in design units.
struct SafeArea {
    ClipRect safe;
    double screenLeft, screenTop, screenRight, screenBottom;
};

bool safeArea(SafeArea& area)
{
    Zoom* zoom = Zoom::Current();
    // On false the area is left unfilled, so callers must test the result before reading it.
    if (!zoom || !zoom->GetView())
        return false;
    const SpriteSheet& view = *zoom->GetView();
    ClipRect screen;
    getCommonSafeArea(&screen.x1, &screen.y1, &screen.x2, &screen.y2);
    area.safe = view.ToDesignRect(screen);
    area.screenLeft = view.ToDesignX(0);
    area.screenTop = view.ToDesignY(0);
    // The screen runs from pixel 0 to its width and height; converting both ends gives edges
    // comparable with the safe rectangle.
    area.screenRight = view.ToDesignX(cp_getScreenWidth());
    area.screenBottom = view.ToDesignY(cp_getScreenHeight());
    return true;
}

LuaRef edgeTable(lua_State* L, double left, double top, double right, double bottom)
{
    lua_createtable(L, 0, 4);
    const std::pair<const char*, double> fields[] = {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
    for (const auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        // Pops the number, so the table is back on top for the next field.
        lua_setfield(L, -2, name);
    }
    LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

LuaRef getsafearea(lua_State* L)
{
    SafeArea area;
    if (!safeArea(area))
        return {};
    return edgeTable(L, area.safe.x1, area.safe.y1, area.safe.x2, area.safe.y2);
}

LuaRef getsafeareamargins(lua_State* L)
{
    SafeArea area;
    if (!safeArea(area))
        return {};
    // Margins are distances inward from the screen's edges, hence the swapped operands for right
    // and bottom. With screenRight 960 and safe.x2 900 the right margin is 960 - 900 = 60, while
    // getsafearea reports 900.
    return edgeTable(L, area.safe.x1 - area.screenLeft, area.safe.y1 - area.screenTop,
                     area.screenRight - area.safe.x2, area.screenBottom - area.safe.y2);
}

std::string guiText(int index, bool key)
{
    const GuiTransformer& gui = getCommonGuiTransformer();
    const char* text = key ? gui.GetModeKey(index) : gui.GetModeName(index);
    // A std::string must not be built from a null pointer, so a missing text becomes the empty
    // one.
    return text ? text : "";
}

// A false condition is the script declaring a fatal error: it is reported and the script
// stops there, but the game goes on.
void cAssert(bool condition)
{
    if (!condition)
        throw kvlua::Error("c_assert failed");
}

std::string getassetpath()
{
    Zoom* zoom = Zoom::Current();
    if (!zoom || zoom->Projects().empty())
        return "";
    // Uses the first project only; the added backslash lets a script append a file name directly.
    return zoom->Projects().front()->GetDirectory() + "\\";
}

void registerPolling(lua_State* L)
{
    kvlua::def(L, "version", [] { return Zoom::Current() ? 1 : -1; });
    // Registered as a plain C function because it reads its own argument and returns whatever type
    // the entry has.
    lua_register(L, "getglobal", getglobal);
    kvlua::def(L, "setglobal", &setglobal);
    kvlua::def(L, "pollmousex", [] { return pollmouse(true); });
    kvlua::def(L, "pollmousey", [] { return pollmouse(false); });
    kvlua::def(L, "pollmousebutton", &kvlua::pollMouseButton);
    kvlua::def(L, "pollkeydown", &kvlua::pollKeyDown);
    kvlua::def(L, "grab", &grab);
    // Each of these four gives its own bit or 0, so results can be added into one mask: active and
    // visible both on give 1 + 2 = 3.
    kvlua::def(L, "statusconfirm_active", [](bool on) { return on ? 1u : 0u; });
    kvlua::def(L, "statusconfirm_visible", [](bool on) { return on ? 2u : 0u; });
    kvlua::def(L, "statusconfirm_collidable", [](bool on) { return on ? 4u : 0u; });
    kvlua::def(L, "statusconfirm_enabled", [](bool on) { return on ? 8u : 0u; });
    kvlua::def(L, "split", &split);
    kvlua::def(L, "getos", [] { return kvlua::kThisOs; });
    kvlua::def(L, "osname", &kvlua::osName);
    kvlua::def(L, "getsafearea", &getsafearea);
    kvlua::def(L, "getsafeareamargins", &getsafeareamargins);
    kvlua::def(L, "normalpointer", &releaseCommonPointer);
    kvlua::def(L, "clickpointer", &pressCommonPointer);
    kvlua::def(L, "getgui", [] { return getCommonGuiTransformer().GetCurrentMode(); });
    kvlua::def(L, "guiid", [](int index) { return guiText(index, true); });
    kvlua::def(L, "guiname", [](int index) { return guiText(index, false); });
    kvlua::def(L, "c_assert", &cAssert);
}

// A sound named by a script, as the path to open. Scripts can come with downloaded documents,
// so a name that climbs out of the resource folder, or an absolute one, is an error of the
// script.
std::string soundPath(const char* function, const std::string& name)
{
    // Converted before the check, so that the text tested is the very text returned for opening.
    // The error message quotes the name as the script wrote it.
    std::string path = cp_path(name.c_str());
    if (!isContainedPath(path.c_str()))
        throw kvlua::Error(std::string(function) + ": the path '" + name + "' leaves the resource folder");
    return path;
}

void registerSound(lua_State* L)
{
    kvlua::def(L, "loadwave", [](const std::string& name) { return cp_loadWave(soundPath("loadwave", name).c_str()); });
    kvlua::def(L, "freewave", [](int handle) { return cp_freeWave(handle); });
    kvlua::def(L, "playwave", [](int handle) { return cp_playWave(handle, -101); });
    kvlua::def(L, "stopallwaves", [] { return cp_stopAllWaves(); });
    kvlua::def(L, "loadmod", [](const std::string& name) { return cp_loadMusic(soundPath("loadmod", name).c_str()); });
    kvlua::def(L, "freemod", [] { return cp_freeMusic() != 0; });
    kvlua::def(L, "playmod", [] { return cp_playMusic(); });
    kvlua::def(L, "stopmod", [] { return cp_stopMusic() != 0; });
    kvlua::def(L, "pausesnd", [] { return cp_pauseSound() != 0; });
    kvlua::def(L, "resumesnd", [] { return cp_resumeSound() != 0; });
    kvlua::def(L, "setwaveflag", [](bool on) { cp_setWaveFlag(on); });
    kvlua::def(L, "getwaveflag", [] { return cp_getWaveFlag(); });
    kvlua::def(L, "setmusicflag", [](bool on) { cp_setMusicFlag(on); });
    kvlua::def(L, "getmusicflag", [] { return cp_getMusicFlag(); });
    kvlua::def(L, "wavevolume", [](int volume) {
        // The setter's outcome is not consulted: the script gets true for whatever volume it
        // passes.
        cp_setWaveVolume(volume);
        return true;
    });
    kvlua::def(L, "modvolume", [](int volume) {
        cp_setMusicVolume(volume);
        return true;
    });
    kvlua::def(L, "getassetpath", &getassetpath);
}

} // namespace

void registerZoomGlobals(lua_State* L)
{
    // No Zoom has to be current yet, as the functions look it up at call time.
    registerPolling(L);
    registerSound(L);
}
