// A lightning bolt between two fixed points. It hurts, once, every tank whose centre lies
// within 10 pixels of the straight segment between them, flickers while it lives, and ends
// after a set number of game steps. Its jagged picture (LightningBolt) is redrawn every 12
// steps over the blurred remains of the old ones; the shape is drawn from the engine's own
// generator and never decides the damage. Game thread only.
#pragma once

#include "LightningBolt.h"
#include "objects/WeaponObjectClass.h"

#include "graphics/images/Image.h"
#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>

struct LIGHTNING_STRUCT {
    LIGHTNING_STRUCT* next;
    LIGHTNING_STRUCT* prev;
    char name[50];
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    RGBA colorStart;
    RGBA colorEnd;
    int32_t minRun, maxRun;
    int32_t minJump, maxJump, maxYDelta;
    int32_t vPositionTop, vPositionCenter, vPositionBottom, vPositionStart;
    int32_t frameWidth;
    bool useRotation;
    int32_t liveTime; // game steps
    int32_t lightningDamage;
    double easingWeight;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct KVLightning {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    double m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    POINT m_spawnPoint;  // the launcher's second point
    POINT m_targetPoint; // the launcher's first point
    LightningBolt bolt;
    Image image;
    int32_t m_width = 0, m_height = 0;
    // Whole numbers of steps, counted down by one each step.
    double m_counter = 0, m_clearCounter = 0, m_displayCounter = 0;
    bool m_display = false;
    double m_boltLifeCounter = 0;
    bool m_boltDead = false;
    bool m_soundEffectFlag = false;
    bool m_damageCalced = false;
    POINT m_localizer; // spawn point minus target point
    LIGHTNING_STRUCT m_lightningStruct = {};
    KVLightning* next = nullptr;
    KVLightning* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

using LightningClass = WeaponObjectClass<KVLightning, LIGHTNING_STRUCT>;
LightningClass& lightningClass();

// A tank whose centre lies closer than this to the bolt's segment is hurt.
constexpr int LIGHTNING_REACH = 10;

const char* loadLightningConfig(const char* text, const char* name);
// The registers are taken and dropped: a lightning holds none from its launcher.
void CreateLightning(int tank, LIGHTNING_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers);
void DoLightnings(double deltaTime);
void ResetLightnings();
// lightningDrawing.cpp: every lit pixel of a shown bolt's picture as a point.
void DrawLightning(const KVLightning& lightning);
void DrawLightnings();
// Where the bolt image's top-left corner lies in the terrain.
POINT lightningImageCorner(const KVLightning& lightning);

// Hands the class to the weapon scripting and the game (kind 15, "LIGHTNING:").
void installLightnings();
// KVLightningScripting.cpp: the Lua classes LIGHTNING_STRUCT and KVLightning, and the list
// functions.
void exportLightningScripting(lua_State* L);
void registerLightningGlobals(lua_State* L);
