// A Cruiser crawls along the terrain: it settles on the dirt and follows the outline of the
// solid terrain to the left or the right a few pixels a move step, falls straight down while
// it is in air and slides along the terrain's bottom edge. It ends through a trigger: its
// explosion trigger when it hits a tank, is buried, gets stuck, bumps, meets glue or runs out
// of time without a time-out trigger; its time-out trigger; its proximity trigger near an
// enemy tank. It may launch a repeat trigger while it travels, draw a square or a fading
// trail, animate frames and carry an emitter. Game thread only.
#pragma once

#include "objects/ObjectEmitter.h"
#include "objects/WeaponObjectClass.h"

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>

class Image;

constexpr int CRUISER_MAX_FRAMES = 32;
constexpr int CRUISER_TRAIL_POINTS = 100;
// Trail points 0 .. trailLength + 1 are written, so a longer trail is drawn this long.
constexpr int CRUISER_MAX_TRAIL_LENGTH = CRUISER_TRAIL_POINTS - 2;
constexpr int CRUISER_HISTORY = 6;

struct CRUISER_STRUCT {
    CRUISER_STRUCT* next;
    CRUISER_STRUCT* prev;
    char name[50];
    int32_t drawColor;
    int32_t drawMethod; // 0 nothing, 1 a square, 2 a fading trail
    int32_t drawSize;
    int32_t trailLength;
    bool animFlag;
    int32_t animCount;
    int32_t animXOffset, animYOffset;
    double animSpeed;
    int32_t animDirection; // 0 faces the way it travels, 1 always forwards
    bool bypassShieldsFlag;
    char explosionTriggerName[50];
    char timeoutTriggerName[50];
    bool proximityFlag;
    double proximityDistance;
    char proximityTriggerName[50];
    int32_t directionMode; // 0 forward, 1 reverse, 2 downhill
    double activeTime;     // milliseconds
    int32_t bumpDelta;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    char cruiserEmitterName[50];
    int32_t cruiserEmitterType;
    bool cruiserEmitterSetPivotAngleFlag;
    int32_t cruiserEmitterSetPivotAngleNode;
    double cruiserEmitterSetPivotAngleOffset;
    bool cruiserEmitterSetSprayAngleFlag;
    int32_t cruiserEmitterSetSprayAngleNode;
    double cruiserEmitterSetSprayAngleOffset;
    double cruiserFPSSpeed;
    int32_t cruiserPixelMoveSpeed;
    bool fallFlag;
    bool ignoreGlueFlag;
    bool repeatTriggerFlag;
    double repeatTriggerTime;
    char repeatTriggerName[50];
    bool bypassTankFlag;
    bool easingDoNotTrackFlag;
    Image* animFrames[CRUISER_MAX_FRAMES];
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct CRUISER_POINT {
    double x = 0, y = 0;
};

struct Cruiser {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    double m_cruiserAccumulator = 0;
    int32_t m_mode = 0; // 1 moving, 2 to explode, 3 timed out, 0 finished
    POINT m_pt;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_moveDir = 0;   // heading of the surface walk: 0 up, 1 right, 2 down, 3 left
    int32_t m_direction = 0; // 1 rightwards, 0 leftwards
    int32_t m_tank = 0;
    CRUISER_STRUCT m_cruiserStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_trailAccumulator = 0;
    CRUISER_POINT trail[CRUISER_TRAIL_POINTS]; // point 0 is the newest
    double m_animAccumulator = 0;
    int32_t m_animFrame = 0;
    int32_t m_animDirection = 1;
    double m_angle = 0;
    double m_activeTime = 0;
    double m_endTime = 0;
    double m_repeatTriggerTimeLeft = 0;
    CRUISER_POINT history[CRUISER_HISTORY]; // positions after the last six move steps, newest first
    ObjectEmitter emitter;
    Cruiser* next = nullptr;
    Cruiser* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;

    // The slope of the surface under the Cruiser in degrees, from walks of 3 .. samples + 2
    // pixels each way: 1 on flat ground, above 270 on a rise to the right, below 90 on a fall.
    double GetAngle(int32_t samples) const;
};

using CruiserClass = WeaponObjectClass<Cruiser, CRUISER_STRUCT>;
CruiserClass& cruiserClass();

const char* loadCruiserConfig(const char* text, const char* name);
void CreateCruiser(int tank, CRUISER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                   double angle, double power, REGISTERS registers);
void DoCruisers(double deltaTime);
void ResetCruisers();
// cruiserDrawing.cpp: the square or the fading trail, then the frame.
void DrawCruiser(const Cruiser& cruiser);
void DrawCruisers();

// Hands the class to the weapon scripting and the game (kind 8, "CRUISER:").
void installCruisers();
// CruiserScripting.cpp: the Lua classes CRUISER_STRUCT, CRUISER_POINT and Cruiser, and the
// list functions.
void exportCruiserScripting(lua_State* L);
void registerCruiserGlobals(lua_State* L);
