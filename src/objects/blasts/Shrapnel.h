// A Shrapnel is a blast that acts at once and then lives on as a particle effect: in its first
// step it hurts every tank within reach of its centre, with an explosion's falloff but without
// touching the terrain, throws the tanks it hit and starts an emitter; it then lives for a set
// time, carrying its emitter or leaving it to run out, and ends. It draws nothing of its own.
// Game thread only.
#pragma once

#include "objects/ObjectEmitter.h"
#include "objects/WeaponObjectClass.h"

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

struct SHRAPNEL_STRUCT {
    SHRAPNEL_STRUCT* next;
    SHRAPNEL_STRUCT* prev;
    char name[50];
    int32_t radius;
    int32_t damage;
    bool throwTankFlag;
    int32_t throwTankStyle; // 0 scaled by the damage and the match's kick, 1 fixed
    double throwTankMagnitude;
    bool throwTankAngleFlag;
    double throwTankAngle;
    char emitterName[50];
    double emitterTime; // seconds; 0: carried and removed at the end
    int32_t emitterType;
    bool emitterSetPivotAngleFlag;
    int32_t emitterSetPivotAngleNode;
    double emitterSetPivotAngleOffset;
    bool emitterSetSprayAngleFlag;
    int32_t emitterSetSprayAngleNode;
    double emitterSetSprayAngleOffset;
    double totalTime; // seconds
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool easingDoNotTrackFlag;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct Shrapnel {
    Shrapnel* next = nullptr;
    Shrapnel* prev = nullptr;
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 1; // 0 while it lives; 1 before its init hook has run and once it has ended
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0;
    double m_timeAccumulator = 0;
    double m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    bool m_launchFlag = false;
    SHRAPNEL_STRUCT m_shrapnelStruct = {};
    ObjectEmitter emitter;
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    kvlua::ScriptHandle scriptHandle;
};

using ShrapnelClass = WeaponObjectClass<Shrapnel, SHRAPNEL_STRUCT>;
ShrapnelClass& shrapnelClass();

// A tank is hit when its centre lies within the radius and this many pixels more.
constexpr int32_t SHRAPNEL_TANK_REACH = 14;

const char* loadShrapnelConfig(const char* text, const char* name);
void CreateShrapnel(int tank, SHRAPNEL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                    double y2, double angle, double power, REGISTERS registers);
void DoShrapnels(double deltaTime);
void ResetShrapnels();

// Hands the class to the weapon scripting and the game (kind 4, "SHRAPNEL:").
void installShrapnels();
// ShrapnelScripting.cpp: the Lua classes SHRAPNEL_STRUCT and Shrapnel, and the list functions.
void exportShrapnelScripting(lua_State* L);
void registerShrapnelGlobals(lua_State* L);
