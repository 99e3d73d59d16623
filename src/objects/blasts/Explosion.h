// The explosion: it blows a circular hole into the terrain ring by ring (or fills one with
// dirt), chars the ground around it, damages every tank its growing radius reaches once with a
// fall-off by distance, can throw the tanks and scramble their aim, queues the hole for dirt
// fall when it ends, and shows each ring as a colour that cycles and fades. One record per
// "EXPLOSION:" section of a weapon pack. Game thread only.
#pragma once

#include "objects/WeaponObjectClass.h"

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>
#include <vector>

class Image;
class StateHash;
struct Tank;

struct EXPLOSION_STRUCT {
    EXPLOSION_STRUCT* next;
    EXPLOSION_STRUCT* prev;
    char name[50];
    int32_t radius;
    int32_t damage;
    bool doubleUpFlag;
    bool dirtfallFlag;
    bool eraseTerrainFlag;
    bool throwTankFlag;
    int32_t throwTankStyle;
    double throwTankMagnitude;
    bool throwTankAngleFlag;
    double throwTankAngle;
    double throwTankAngleSpread;
    int32_t charTerrainStyle;
    int32_t charTerrainAmount;
    int32_t drawDirection;
    int32_t drawColor;
    int32_t drawColorDirection;
    int32_t drawColorLength;
    bool drawFCircleFlag;
    int32_t eraseDirection;
    int32_t eraseDelay;
    int32_t eraseColor;
    int32_t dirtIndex;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool randomizeAnglePowerFlag;
    bool overrideConfigSize;
    int32_t newConfigSize;
    bool easingDoNotTrackFlag;
    double explosionSpeed;
    Image* paletteImage;
    Image* paletteMaskImage;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct Explosion {
    Explosion* next = nullptr;
    Explosion* prev = nullptr;
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    double m_animAccumulator = 0;
    int32_t m_mode = 1; // 0 while the rings run, 1 before and after
    int32_t m_count = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tankNumber = 0;
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    int32_t m_drawPosition = 0, m_drawEnd = 0;
    int32_t m_erasePosition = 0, m_eraseEnd = 0;
    EXPLOSION_STRUCT m_explosionStruct = {};
    std::vector<int32_t> m_colorArray; // palette index per ring (radius), 0 not shown
    bool m_outlineBlitFlag = false;
    std::vector<int32_t> m_hitTanks;
    int32_t m_radius = 0;
    int32_t m_eraseDelay = 0;
    kvlua::ScriptHandle scriptHandle;

    double GetAngle() const;
    double GetPower() const;
};

// The largest radius an explosion is given after scaling; a larger record is cut to it with a
// log line, as rings beyond the terrain's diagonal change nothing.
constexpr int32_t MAX_EXPLOSION_RADIUS = 2048;
// Within this distance of a blast's centre a tank takes the full damage; explosions and
// shrapnel both weigh their damage with it.
constexpr int32_t FULL_DAMAGE_DISTANCE = 15;

// How a blast centred on (x, y) throws a tank, for the explosion and the shrapnel alike: the
// angle when the record names none (away from the centre, steeper the closer the tank stands
// below or above it), and the power, the record's magnitude itself (style 1) or grown with the
// damage dealt and the match's explosion kick.
double blastThrowAngle(int32_t x, int32_t y, const Tank& tank);
double blastThrowPower(int32_t style, double magnitude, int32_t damage);

// The class's records, live list and cursors.
WeaponObjectClass<Explosion, EXPLOSION_STRUCT>& explosionClass();
// Hands the class to the weapon scripting and the game.
void installExplosions();

void CreateExplosion(int tank, EXPLOSION_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers);
const char* loadExplosionConfig(const char* text, const char* name);
void DoExplosions(double deltaTime);
void ResetExplosions();
bool explosionsActive();
int totalExplosions();
Explosion* getExplosion(int n);
// Draws every live explosion's rings (from the match screen).
void DrawExplosions();
void DrawExplosion(const Explosion& explosion);
