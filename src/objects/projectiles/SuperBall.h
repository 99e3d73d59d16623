// A SuperBall bounces: it flies under its own gravity, bounces off the terrain by mirroring
// its direction about the local slope, bounces up from the terrain's bottom edge, may paint
// rubber or glue where it strikes, hurts every tank near it for as long as it stays near and
// may launch a hit trigger when it touches one. It ends when its time runs out, when it leaves
// the terrain sideways or upwards without gravity to bring it back, or when a bounce leaves
// it inside dirt. Game thread only.
#pragma once

#include "objects/WeaponObjectClass.h"

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

class Image;

constexpr int SUPERBALL_MAX_FRAMES = 30;
// Blit modes 3 to 7 stamp the ball into plasma layers 0 to 4.
constexpr int32_t SUPERBALL_FIRST_PLASMA_BLIT = 3;

struct SUPERBALL_STRUCT {
    SUPERBALL_STRUCT* next;
    SUPERBALL_STRUCT* prev;
    char name[50];
    int32_t blitMode; // 0 none, 1 frame, 2 pixel, 3..7 stamped into plasma layer 0..4
    int32_t pixelColor;
    int32_t pixelSize;
    int32_t animCount;
    double animSpeed;
    uint32_t activeTime; // milliseconds
    double bounceImpulse;
    int32_t gravityMode; // 0 none, 1 down, 2 up
    int32_t collisionMethod;
    double damagePerSecond;
    double damageRadius;
    int32_t splatMode; // 0 nothing, 1 rubber, 2 glue, 128 nothing and no refresh
    int32_t splatSize;
    int32_t splatThickness;
    int32_t xOffset, yOffset;
    bool hitTriggerFlag;
    double hitTriggerDelayTime;
    char hitTriggerName[50];
    bool easingDoNotTrackFlag;
    // The family's launch sound, which a ball never plays.
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    Image* animFrames[SUPERBALL_MAX_FRAMES];
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct SuperBall {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0; // 1 moving, 0 finished, 2 only within a terrain bounce
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    SUPERBALL_STRUCT m_superBallStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_animAccumulator = 0;
    double m_animSpeed = 0; // seconds a frame
    int32_t m_animFrame = 0;
    double m_activeTime = 0;
    double m_endTime = 0;
    double m_oldX = 0, m_oldY = 0;
    double m_damagePerFrame = 0;
    bool m_hitTriggerFlag = false;
    double m_hitTriggerDelayTimeLeft = 0;
    SuperBall* next = nullptr;
    SuperBall* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;

    // The direction of flight in degrees.
    double GetAngle() const;
    // The speed as a launch power; 0.0001 for a ball that would give 0.
    double GetPower() const;
};

using SuperBallClass = WeaponObjectClass<SuperBall, SUPERBALL_STRUCT>;
SuperBallClass& superBallClass();

const char* loadSuperBallConfig(const char* text, const char* name);
void CreateSuperBall(int tank, SUPERBALL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers);
void DoSuperBalls(double deltaTime);
void ResetSuperBalls();
// superBallDrawing.cpp: the balls of blit modes 1 and 2; the plasma modes are not drawn here.
void DrawSuperBalls();
// The stamp pass of game plasma layer 0..4, a step callback of that layer: the current frame of
// every live ball of blit mode 3 + layer, centred on the ball less its offsets.
void DrawSuperBallsOnPlasma(int layer);

// Hands the class to the weapon scripting and the game (kind 7, "SUPERBALL:").
void installSuperBalls();
// SuperBallScripting.cpp: the Lua classes SUPERBALL_STRUCT and SuperBall, and the list
// functions.
void exportSuperBallScripting(lua_State* L);
void registerSuperBallGlobals(lua_State* L);
