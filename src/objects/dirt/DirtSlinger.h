// The dirt slinger: raises a body of new dirt out of the ground. After an optional delay it
// lays one cross line of dirt 60 times a second, each a pixel further along its direction
// (straight out of the surface by default, with a jitter from the match's random generator),
// all of the same width (a wall) or widening to it (a fan), shaded from lowColor at the base
// towards highColor. When the body has its height the area is handed to dirt fall at once,
// unless told not to. It draws nothing: it is seen through the terrain it changes.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>

struct DIRTSLINGER_STRUCT {
    DIRTSLINGER_STRUCT* next;
    DIRTSLINGER_STRUCT* prev;
    char name[50];
    int32_t width;
    int32_t height;
    PALETTEENTRY lowColor;
    PALETTEENTRY highColor;
    int32_t dirtIndex;
    bool fillDirtFlag;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool forceAngleFlag;
    bool dirtNoGravityFlag;
    bool wallFlag;
    bool setHeightAXFlag;
    double angleJitterRange;
    double drawDelayTime;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct DirtSlinger {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    DIRTSLINGER_STRUCT m_dirtSlingerStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_angle = 0, m_width = 0, m_maxHeight = 0, m_height = 0, m_stepAccumulator = 0;
    POINT m_basePt, m_leftPt, m_rightPt, m_topPt;
    double m_r = 0, m_rStep = 0, m_g = 0, m_gStep = 0, m_b = 0, m_bStep = 0;
    double m_drawDelayAccumulator = 0;
    bool m_drawDelayOverFlag = false;
    DirtSlinger* next = nullptr;
    DirtSlinger* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;

    // The slope of the surface at (m_x, m_y) in degrees, plus 1: 1 on level ground.
    double GetAngle() const;
};

// Hands the class to the weapon scripting under ACTION_DIRTSLINGER ("DIRTSLINGER:").
void installDirtSlingers();

// The most advances a body makes, whatever its height or register asks.
constexpr double MAX_DIRTSLINGER_HEIGHT = 4096;

const char* loadDirtSlingerConfig(const char* text, const char* name);
void CreateDirtSlinger(int tank, DIRTSLINGER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                       double y2, double angle, double power, REGISTERS registers);
void DoDirtSlingers(double deltaTime);
void ResetDirtSlingers();
int totalDirtSlingers();
// The n-th live dirt slinger (from 0; the first for a position outside the list), or null.
DirtSlinger* getDirtSlinger(int n);
