// The fog: settles like a fire (without the wind), lives for its burn time and hurts every tank
// whose shield centre comes within its damage circle or square. It shows a cloud: at every
// step of its plasma layer it stamps its frame several times at points scattered on a circle
// or in a square around it, lifted by an offset and never inside dirt. The scatter and the
// flicker draw on the match's generator: where the stamps land decides how long the layer
// stays at work, and so the step at which the shot ends.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

class Image;
class PlasmaLayer;

constexpr int FOG_MAX_FRAMES = 60;
// The most stamps a fog scatters in one plasma-layer step, whatever its density asks.
constexpr double FOG_MAX_PASSES = 1024;

struct FOG_STRUCT {
    FOG_STRUCT* next;
    FOG_STRUCT* prev;
    char name[50];
    int32_t fogAnimCount;
    double fogAnimSpeed;
    bool gravityFlag;
    uint32_t burnTime; // milliseconds
    bool flickerFlag;
    int32_t blitMode;
    int32_t solidColor;
    int32_t plasmaType;
    double damagePerSecond;
    double damageRadius;
    int32_t fogShape; // 0 circle, 1 square
    bool outlineFlag;
    double yOffset;
    double fogSize;
    double density;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
    Image* frames[FOG_MAX_FRAMES];
};

struct Fog {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    FOG_STRUCT m_fogStruct = {};
    double m_animAccumulator = 0;
    int32_t m_animFrame = 0;
    bool m_showFog = true;
    double m_burnOutTime = 0;
    double m_damagePerFrame = 0;
    double m_xOffset = 0, m_yOffset = 0, m_angle = 0, m_length = 0, m_passes = 0;
    bool m_outlineFlag = false;
    double m_fogYOffset = 0;
    // Kept from the launch; scripts do not see them.
    double x2 = 0, y2 = 0, ax = 0, bx = 0, cx = 0, dx = 0;
    Fog* next = nullptr;
    Fog* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

// Hands the class to the weapon scripting under ACTION_FOG ("FOG:").
void installFogs();

const char* loadFogConfig(const char* text, const char* name);
void CreateFog(int tank, FOG_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
               double angle, double power, REGISTERS registers);
void DoFogs(double deltaTime);
void ResetFogs();
// The plasma-layer step callback of plasma type k: every fog of that type scatters its stamps
// into the game's layer k.
void DrawFogsOnPlasma(int type);
// Scatters one plasma-layer step's stamps of the fog into the layer.
void StampFog(Fog& fog, PlasmaLayer& layer);
int totalFogs();
// The n-th live fog (from 0; the first for a position outside the list), or null.
Fog* getFog(int n);
