// The body that the two Lua memory windows share: the memory a Lua state has in use with the
// largest reading seen, a plot of the readings over time, an optional console line with the
// largest reading, and the state's garbage collector, its mode and parameters with presets.
// Each window keeps one watcher record for the whole process; a state made anew (a reset of
// the interface or the weapon scripts) is noticed by its address and gets the record's own
// collector settings. Game thread only.
#pragma once

#include <string>
#include <vector>

struct lua_State;

struct LuaMemWatcher {
    lua_State* state = nullptr; // the state watched in the previous frame
    int maximum = 0;            // kilobytes
    float updateInterval = 1.0f;
    float sinceSample = 0;
    std::string currentText;
    std::string maximumText;
    std::vector<float> history; // kilobytes
    int writeIndex = 0;
    bool logEnabled = false;
    float logInterval = 1.0f;
    float sinceLog = 0;
    int mode = 0; // 0 incremental, 1 generational
    int pause = 200;
    int stepMultiplier = 100;
    int stepSize = 13;
    int minorMultiplier = 20;
    int majorMultiplier = 100;
};

// Draws the body into the current window for the state, under the name ("ZoomLua",
// "WeapLua"), with the frame's delta time in seconds.
void commonDBToolsLuaMemWatchImpl(lua_State* state, const char* name, LuaMemWatcher& watcher, double delta);

// The history's length for a content width: a sample every 3 pixels, 100 at the least.
int luaMemHistoryLength(float contentWidth);
// A longer history repeats its last sample (0 when empty), a shorter one loses its end; the
// write index stays inside it.
void resizeLuaMemHistory(LuaMemWatcher& watcher, int length);
// Takes a reading in kilobytes when the interval has passed since the last sample.
void sampleLuaMem(LuaMemWatcher& watcher, int kilobytes, float delta);

// The collector's parameters after an edit.
struct LuaGcIncremental {
    int pause, stepMultiplier, stepSize;
};
LuaGcIncremental clampLuaGcIncremental(LuaGcIncremental values);
void clampLuaGcGenerational(int& minorMultiplier, int& majorMultiplier);
// The mode a state's collector runs in now (0 incremental, 1 generational), read without
// changing it.
int readLuaGcMode(lua_State* state);
// The record's parameters of its mode, given to the state.
void applyLuaGcSettings(lua_State* state, const LuaMemWatcher& watcher);
// A whole number as the environment's locale writes it (with its digit grouping, if any).
std::string formatLocaleInteger(int value);
