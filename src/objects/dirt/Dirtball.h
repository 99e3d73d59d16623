// A Dirtball adds dirt to the terrain: rays grow from its point one pixel a tick, and the
// pixel at every ray's tip becomes dirt, shaded from the low colour near the centre towards the
// high colour at the edge. When the rays reach the radius the covered square goes to dirt fall
// (unless told not to) and the Dirtball ends. It draws nothing of its own. Game thread only.
#pragma once

#include "objects/WeaponObjectClass.h"

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>

struct DIRTBALL_STRUCT {
    DIRTBALL_STRUCT* next;
    DIRTBALL_STRUCT* prev;
    char name[50];
    int32_t radius;
    int32_t spikeCount;
    PALETTEENTRY lowColor;
    PALETTEENTRY highColor;
    int32_t dirtIndex;
    bool fillDirtFlag;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool dirtNoGravityFlag;
    bool easingDoNotTrackFlag;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct Dirtball {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 1; // 0 growing, 1 finished
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    DIRTBALL_STRUCT m_dirtballStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_distance = 0;    // length of the rays
    double m_time = 0;        // seconds a tick
    double m_accumulator = 0; // seconds towards the next tick
    Dirtball* next = nullptr;
    Dirtball* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

using DirtballClass = WeaponObjectClass<Dirtball, DIRTBALL_STRUCT>;
DirtballClass& dirtballClass();

// The ticks of one step are bounded, so a script that sets a tiny tick cannot hold the game;
// the time left over waits for the next step.
constexpr int MAX_DIRTBALL_TICKS_PER_STEP = 1000;

const char* loadDirtballConfig(const char* text, const char* name);
void CreateDirtball(int tank, DIRTBALL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                    double y2, double angle, double power, REGISTERS registers);
void DoDirtballs(double deltaTime);
void ResetDirtballs();

// Hands the class to the weapon scripting and the game (kind 5, "DIRTBALL:").
void installDirtballs();
// DirtballScripting.cpp: the Lua classes DIRTBALL_STRUCT and Dirtball, and the list functions.
void exportDirtballScripting(lua_State* L);
void registerDirtballGlobals(lua_State* L);
