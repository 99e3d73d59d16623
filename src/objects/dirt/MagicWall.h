// The magic wall: raises a wall of dirt from its launch point, one row every 0.02 s of game
// time, filling only the air cells of each row, coloured from lowColor at the bottom towards
// highColor; an emitter may ride on its top. When it has its height (or its top comes within
// 15 pixels of the terrain's top) its rectangle is queued for dirt fall. It draws nothing:
// the wall is part of the terrain.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

class SGEmitterInstance;

struct MAGICWALL_STRUCT {
    MAGICWALL_STRUCT* next;
    MAGICWALL_STRUCT* prev;
    char name[50];
    int32_t width;
    int32_t height;
    uint32_t lowColor;  // 0x00BBGGRR
    uint32_t highColor; // 0x00BBGGRR
    int32_t dirtIndex;
    char emitterName[50];
    int32_t emitterType;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct MagicWall {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    MAGICWALL_STRUCT m_magicWallStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_left = 0, m_right = 0, m_width = 0, m_height = 0, m_stepAccumulator = 0;
    double m_r = 0, m_g = 0, m_b = 0, m_rStep = 0, m_gStep = 0, m_bStep = 0;
    double top = 0;                        // y of the wall's top
    SGEmitterInstance* emitter = nullptr;  // the emitter on its top, while the wall holds it
    MagicWall* next = nullptr;
    MagicWall* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

// Hands the class to the weapon scripting under ACTION_MAGICWALL ("MAGICWALL:").
void installMagicWalls();

const char* loadMagicWallConfig(const char* text, const char* name);
void FreeMagicWallConfigs();
void CreateMagicWall(int tank, MAGICWALL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers);
void DoMagicWalls(double deltaTime);
void ResetMagicWalls();
void DrawMagicWalls();
bool magicWallsActive();
int totalMagicWalls();
// The n-th live wall (from 0), or null.
MagicWall* getMagicWall(int n);
