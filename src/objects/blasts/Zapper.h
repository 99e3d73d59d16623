// The zapper: a beam fired at the nearest other tank. At its launch it picks the tank whose
// shield centre is nearest, traces a straight beam towards it that stops at the first dirt,
// hurts the tank once when the beam ends within 14 pixels of its centre and may start an
// emitter at the beam's end. For the rest of its active time it only flashes: its opacity
// walks between two bounds.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>

struct ZAPPER_STRUCT {
    ZAPPER_STRUCT* next;
    ZAPPER_STRUCT* prev;
    char name[50];
    PALETTEENTRY color;
    int32_t lowAlpha;
    int32_t highAlpha;
    double flashPerSecond;
    char emitterName[50];
    int32_t emitterType;
    double emitterTime;
    bool emitterSetPivotAngleFlag;
    int32_t emitterSetPivotAngleNode;
    double emitterSetPivotAngleOffset;
    bool emitterSetSprayAngleFlag;
    int32_t emitterSetSprayAngleNode;
    double emitterSetSprayAngleOffset;
    uint32_t activeTime; // milliseconds
    int32_t damage;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool easingDoNotTrackFlag;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct Zapper {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_startX = 0, m_startY = 0, m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0;
    int32_t m_tank = 0;
    ZAPPER_STRUCT m_zapperStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    int32_t m_alpha = 0;
    int32_t m_alphaDir = 0;
    double m_flashTime = 0, m_flashAccumulator = 0, m_activeTime = 0, m_endTime = 0;
    Zapper* next = nullptr;
    Zapper* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

// Hands the class to the weapon scripting under ACTION_ZAPPER ("ZAPPER:").
void installZappers();

// The most opacity units a zapper walks in one step; a faster flash skips whole turns.
constexpr int MAX_FLASH_UNITS_PER_STEP = 4096;

const char* loadZapperConfig(const char* text, const char* name);
void CreateZapper(int tank, ZAPPER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers);
void DoZappers(double deltaTime);
void ResetZappers();
// Every active zapper as a line from its start to its beam's end, in its colour and opacity.
void DrawZappers();
int totalZappers();
// The n-th live zapper (from 0; the first for a position outside the list), or null.
Zapper* getZapper(int n);
