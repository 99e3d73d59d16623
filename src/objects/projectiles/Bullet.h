// The bullet: a point that flies under gravity, wind, drag, a constant force and optional
// homing, keeps a trail, animates, bounces off terrain and the bottom edge a set number of
// times (endlessly off bouncy dirt, at half speed), and ends by launching triggers: its
// explosion on a hit or time-out, others for proximity, timers, vertical speed and passing
// over a tank. One record per "BULLET:" section of a weapon pack. Game thread only.
#pragma once

#include "objects/WeaponObjectClass.h"

#include "core/containers/poollinked_list.h"
#include "graphics/raster/PixelRing.h"
#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>
#include <vector>

class Image;
class PlasmaLayer;
class SGEmitterInstance;

constexpr int BULLET_ANIM_FRAMES = 32;
constexpr int BULLET_TRAIL_POINTS = 100;
// Trail points kept up to date beyond trailLength: the reader holds trailLength to this.
constexpr int32_t MAX_TRAIL_LENGTH = 98;
// How long the sound cache keeps a bullet's flight or bounce sound, in seconds.
constexpr double BULLET_SOUND_EXPIRY = 60.0;

struct BULLET_STRUCT {
    BULLET_STRUCT* next;
    BULLET_STRUCT* prev;
    char name[50];
    int32_t drawColor;
    int32_t drawMethod;
    int32_t drawSize;
    int32_t trailLength;
    bool bulletAnimFlag;
    bool rotateBulletAnimFlag;
    bool bulletVisualAngleFlag;
    double bulletVisualAngle;
    int32_t bulletAnimCount;
    Image* bulletAnimList[BULLET_ANIM_FRAMES];
    double bulletAnimSpeed;
    int32_t bulletAnimXOffset;
    int32_t bulletAnimYOffset;
    bool bulletAnimReverseDirectionFlag;
    bool bulletHorizontalDirectionFlag;
    bool bulletVerticalDirectionFlag;
    int32_t dimTrailLevel;
    int32_t collisionMethod;
    bool collisionLocation;
    char bulletEmitterName[50];
    int32_t bulletEmitterType;
    bool bulletEmitterSetPivotAngleFlag;
    int32_t bulletEmitterSetPivotAngleNode;
    double bulletEmitterSetPivotAngleOffset;
    bool bulletEmitterSetSprayAngleFlag;
    int32_t bulletEmitterSetSprayAngleNode;
    double bulletEmitterSetSprayAngleOffset;
    bool dropRiseFlag;
    int32_t gravityMode;
    bool bypassShieldsFlag;
    bool dropRiseSoundEffectFlag;
    int32_t dropRiseSoundEffectHandle;
    char explosionTriggerName[50];
    bool proximityFlag;
    double proximityDistance;
    char proximityTriggerName[50];
    bool proximityAllTanksFlag;
    bool homingFlag;
    double homingDistance;
    double homingMagnitude;
    int32_t homingTargetMode;
    int32_t homingTargetSelectionMode;
    double homingTargetX;
    double homingTargetY;
    char homingTargetObjectName[50];
    double homingMagnitudeVelocity;
    double homingMagnitudeAcceleration;
    bool homingMagnitudeMinFlag;
    double homingMagnitudeMin;
    bool homingMagnitudeMaxFlag;
    double homingMagnitudeMax;
    bool verticalVelocityFlag;
    double verticalVelocityMagnitude;
    char verticalVelocityTriggerName[50];
    int32_t bounceCount;
    double bounceImpulse;
    char bounceEmitterName[50];
    int32_t bounceEmitterType;
    double bounceEmitterTime;
    bool bounceEmitterSetPivotAngleFlag;
    int32_t bounceEmitterSetPivotAngleNode;
    double bounceEmitterSetPivotAngleOffset;
    bool bounceEmitterSetSprayAngleFlag;
    int32_t bounceEmitterSetSprayAngleNode;
    double bounceEmitterSetSprayAngleOffset;
    bool bounceSoundEffectFlag;
    int32_t bounceSoundEffectHandle;
    char bounceTriggerName[50];
    bool bounceSoundEffectForceOnBouncyDirtFlag;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool windResistanceFlag;
    bool timedDetonationFlag;
    double timedDetonationTime;
    char timedDetonationTriggerName[50];
    bool dropRiseDetonationFlag;
    char dropRiseDetonationTriggerName[50];
    bool nogravOffscreenOverrideFlag;
    bool bulletBypassTankFlag;
    bool repeatTriggerFlag;
    double repeatTriggerTime;
    char repeatTriggerName[50];
    bool bulletBypassBouncyDirtFlag;
    int32_t drawZOrder;
    int32_t yCeiling;
    bool easingDoNotTrackFlag;
    double easingWeight;
    bool bulletPlasmaFlag;
    int32_t bulletPlasmaMode;
    int32_t bulletPlasmaAnimCount;
    Image* bulletPlasmaAnimList[BULLET_ANIM_FRAMES];
    double bulletPlasmaAnimSpeed;
    bool bulletPlasmaAnimFlag;
    double bulletPlasmaTrailMult;
    bool bypassSidesFlag;
    bool bypassBottomFlag;
    double drag;
    double forceAngle;
    double forceMagnitude;
    double vxMultiplier;
    double vyMultiplier;
    double bulletSpeed;
    double movementTimeScalar;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct BULLET_POINT {
    double x = 0;
    double y = 0;
};

struct Bullet {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    double m_timeOut = 0;
    BULLET_STRUCT m_bulletStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_trailAccumulator = 0;
    BULLET_POINT m_trail[BULLET_TRAIL_POINTS];
    double m_animAccumulator = 0;
    int32_t m_animFrame = 0;
    int32_t m_animDirection = 0;
    // The pixels already dimmed by the trail burnt into the terrain picture.
    PixelRing trailPixels = {0, 0, nullptr};
    std::vector<IntPoint> trailPixelStorage;
    bool m_tankCollisionFlag = false;
    int32_t m_tankCollisionTankNum = 0;
    bool m_terrainCollisionFlag = false;
    int32_t m_terrainCollisionX = 0, m_terrainCollisionY = 0, m_terrainCollisionDirtType = 0;
    int32_t m_bounceCount = 0;
    double m_bounceTerrainNormalAngle = 0;
    SGEmitterInstance* emitter = nullptr;
    bool m_dropRiseSoundEffectFlag = false;
    bool m_firstTimeFlag = false;
    double m_detonationTimeLeft = 0;
    int32_t m_rubberCount = 0;
    double m_repeatTriggerTimeLeft = 0;
    double m_bulletPlasmaAnimAccum = 0;
    int32_t m_bulletPlasmaAnimFrame = 0;
    double m_homingMagnitude = 0, m_homingMagnitudeVelocity = 0;
    Bullet* next = nullptr;
    Bullet* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;

    // The velocity with the record's multipliers, its direction in degrees, the direction the
    // pictures and emitters take, and the launch power it answers to.
    double GetVX() const { return m_vx * m_bulletStruct.vxMultiplier; }
    double GetVY() const { return m_vy * m_bulletStruct.vyMultiplier; }
    double GetAngle() const;
    double GetVisualAngle() const;
    double GetPower() const;
    void SetAnglePower(double angle, double power);
};

using BulletClass = WeaponObjectClass<Bullet, BULLET_STRUCT, poollinked_list<Bullet>>;
BulletClass& bulletClass();
// Hands the class to the weapon scripting and the game.
void installBullets();

void CreateBullet(int tank, BULLET_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers);
const char* loadBulletConfig(const char* text, const char* name);
void cacheBulletSounds(BULLET_STRUCT* record, int depth);
void MoveBullet(Bullet& bullet, double deltaTime);
void DoBullets(double deltaTime);
void ResetBullets();
bool bulletsActive();
// Launches a trigger from the bullet: its tank, serial, position, angle, power and registers;
// an empty name launches nothing.
void launchFromBullet(const Bullet& bullet, const char* trigger);
// Edges, terrain and tanks in one active sub-step (the bullet's collisions).
void collideBullet(Bullet& bullet, double dt);
// The bounce emitter and trigger of a terrain or bottom bounce.
void bounceEffects(Bullet& bullet);
// Draws the live bullets of one z-order, in list order (the match screen draws 1, 0, 2).
void DrawBullets(int zOrder);
void DrawBullet(const Bullet& bullet);
// The plasma layer of a bullet's plasma mode: fire (0) glows in layer 0, gas (2) in layer 1,
// fog (1) in layer 2, the custom modes 3 and 4 in layers 3 and 4, as fogs and super balls of
// those kinds do.
int bulletPlasmaLayer(int32_t mode);
// The stamp pass of plasma layer `layerIndex`: every live bullet whose plasma mode belongs to
// that layer stamps its plasma frame along its trail.
void stampBulletPlasma(PlasmaLayer& layer, int layerIndex);
// The trail buffer that the drawing of every bullet shares.
PixelRing& sharedBulletTrail();
// The rubber-bullet sound handle (-1 until loaded).
int rubberBulletSound();
