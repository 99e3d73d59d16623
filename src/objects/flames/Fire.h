// The fire: drops from its launch point, drifts with the wind, comes to rest on the terrain,
// burns there for its burn time and hurts every tank whose shield centre is near it. It is
// seen only through its plasma layer, into which it stamps its animation frame at every step
// of that layer. It never changes the terrain.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

class Image;

constexpr int FIRE_MAX_FRAMES = 60;

struct FIRE_STRUCT {
    FIRE_STRUCT* next;
    FIRE_STRUCT* prev;
    char name[50];
    int32_t fireAnimCount;
    double fireAnimSpeed;
    bool gravityFlag;
    uint32_t burnTime; // milliseconds
    bool flickerFlag;
    int32_t blitMode;
    int32_t solidColor;
    int32_t plasmaType;
    double damagePerSecond;
    double damageRadius;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
    Image* frames[FIRE_MAX_FRAMES];
};

struct Fire {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    FIRE_STRUCT m_fireStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_animAccumulator = 0;
    int32_t m_animFrame = 0;
    bool m_showFire = true;
    double m_burnOutTime = 0;
    double m_damagePerFrame = 0;
    Fire* next = nullptr;
    Fire* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

// Hands the class to the weapon scripting under ACTION_FIRE ("FIRE:").
void installFires();

const char* loadFireConfig(const char* text, const char* name);
void CreateFire(int tank, FIRE_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                double angle, double power, REGISTERS registers);
void DoFires(double deltaTime);
void ResetFires();
// The plasma-layer step callback of plasma type k: every fire of that type stamps its frame
// into the game's layer k.
void DrawFiresOnPlasma(int type);
int totalFires();
// The n-th live fire (from 0; the first for a position outside the list), or null.
Fire* getFire(int n);
