// A tank of the match as any part may read it: its script-visible data, its physics, the
// point hit test that shots ask and the turret geometry; how many tanks there are and whose
// turn it is; and the drawing of them. The list of tanks is changed only by the match
// (Tank.h); the match screen includes this header alone, so that it reads the tanks through
// the const Game and never writes them. Positions are terrain pixels, y down; m_x, m_y is the
// ground contact in the middle of the tracks. Angles are degrees, 270 straight up. Game thread
// only.
#pragma once

#include "lua/ScriptHandle.h"

#include <cstdint>

class Image;

// The slide history that catches a tank sliding to and fro for ever.
constexpr int32_t TANK_SLIDE_HISTORY = 50;
// How far past its shield centre a tank can be touched by fire, fog or a bouncing ball: a
// radius around the centre, or a half side of a square.
constexpr double TANK_REACH = 14;

struct Tank {
    Tank* next = nullptr;
    Tank* prev = nullptr;
    int32_t m_mode = 1; // 1 on the ground, 2 thrown, 3 dropping straight down; others: no motion
    int32_t tankNumber = 0;
    double m_x = 0, m_y = 0;
    double m_vx = 0, m_vy = 0; // flight velocity, pixels per 1/50 s
    double m_orientation = 0;  // tilt of the body, 0..360, 0 level
    double m_angle = 315;
    double m_power = 0;
    int32_t m_color = 0;
    double m_shieldX = 0, m_shieldY = 0; // the tank's centre, 8 pixels up from the base
    bool m_flashMode = false;
    double m_flashAccumulator = 0;
    int32_t m_flashPosition = 15, m_flashDirection = 1, m_flashHigh = 15, m_flashLow = 3;
    double m_particleAccumulator = 0;
    double m_groundAccumulator = 0;
    int32_t m_weaponNumber = 0;
    int32_t m_moveUnits = 0;
    bool m_movingFlag = false;
    int32_t m_moveDirection = 0;
    double m_moveShiftAccumulator = 0;
    double m_moveShiftTime = 0;
    double m_moveShiftTotalTimeAccumulator = 0;
    double m_moveShiftTotalTime = 0;
    // The frames chosen at the last drawing; null until the tank is drawn.
    const Image* bodySprite = nullptr;
    const Image* overlaySprite = nullptr;
    const Image* turretSprite = nullptr;
    bool m_slidingFlag = false;
    bool m_slideFallFlag = false;
    double m_cumulativeDamageTime = 0;
    double m_cumulativeDamageAccumulator = 0;
    double m_cumulativeDamage = 0;
    int32_t m_slideGlitchCount = 0;
    int32_t m_slideGlitchIndex = 0;
    int32_t slideHistoryX[TANK_SLIDE_HISTORY] = {};
    int32_t slideHistoryY[TANK_SLIDE_HISTORY] = {};
    bool m_tankMovedFlag = false;
    bool m_tankActiveFlag = false;
    double m_tankActiveAccumulator = 0;
    // Scripts hold tanks through it; a tank that leaves the list is a Lua error to them.
    kvlua::ScriptHandle scriptHandle;

    // Places the tank on the top of the terrain at column x (kept 13 pixels from the sides).
    bool DropTank(int32_t x);
    // Starts a thrown flight; the tank moves by one velocity unit at once.
    void ThrowTank(double angle, double power);
    // At rest where it stands, as a shot of a network match takes it: no velocity, and in its
    // ground mode unless it is in one without motion, so that one standing in the air falls from
    // there the same way wherever its flight or drop had reached.
    void StandStill();
    // 2 when the point lies on the body or the turret, else 0.
    int HitTest(double x, double y) const;
    int IsTouching(double x, double y) const { return HitTest(x, y); }
    // A timed shift: direction pixels a shift, rate shifts a second, for totalTime seconds.
    void ShiftTime(int32_t direction, double rate, double totalTime);
    double GetTurretBaseX() const;
    double GetTurretBaseY() const;
    // The turret's tip in whole pixels, where shots leave the tank.
    double GetTurretX() const;
    double GetTurretY() const;
    // The turret angle as drawn, in whole degrees; with relative turrets it follows the tilt.
    double GetRelativeAngle() const;
    double GetRelativeAngleFrom(double angle) const;
    double GetRelativeAngleTo(double angle) const;
    void AddCumulativeDamage(double damage) { m_cumulativeDamage += damage; }
    void ClearCumulativeDamage() { m_cumulativeDamage = 0; }
    // Whether the point d pixels up from the base is solid.
    bool CheckDirtDepth(double d) const;
    // Whether dirt lies on the tank, and whether it is buried.
    bool SlideCheck() const;
    bool UndergroundCheck() const;
    void TiltTank();
    double TerrainSlope(int32_t x, int32_t y, int32_t halfWidth) const;

    // One fixed step of the tank's physics.
    void Update(double dt);
    void GroundStep(double dt);
    void FlightStep(double dt);
    void DropStep(double dt);
    // One sideways shift by d pixels.
    void Shift(int32_t d);

    // The turret frame of its angle, and the body tinted in the tank's colour with its
    // overlay, through the terrain view; a buried tank glows through the ground.
    void DrawTurret(double offX, double offY);
    void DrawBody(double offX, double offY);
    void DrawBuried(double offX, double offY);

private:
    // The turret angle in the world: m_angle, or with relative turrets m_angle + the tilt.
    double TurretAngle() const;
    // Walls, bottom and landing of a flight or drop step.
    void LandOrBounce();
    void StartFalling();
    bool PointUpIsSolid(double k) const;
};

int32_t totalTanks();
int32_t currentTank();
// Whether turret angles follow the tank's tilt (the match setting turretOrientation).
bool relativeTurrets();
// Every tank's turret and body; then every buried tank's glow.
void drawTanks(double offX, double offY);
void drawBuriedTanks(double offX, double offY);
