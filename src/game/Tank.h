// The two tanks of a match and the index of the tank whose turn it is. This is what the match's
// step loop, its turns and its shots read of a tank: where it stands, how it aims, which
// inventory slot it has selected and how many moves it has left. Game thread only.
#pragma once

#include <cstdint>

class StateHash;

struct Tank {
    Tank* next = nullptr;
    Tank* prev = nullptr;
    int32_t m_mode = 1;
    int32_t tankNumber = 0;
    double m_x = 0, m_y = 0;
    double m_vx = 0, m_vy = 0;
    double m_orientation = 0;
    double m_angle = 315;
    double m_power = 0;
    int32_t m_color = 0;
    int32_t m_weaponNumber = 0;
    int32_t m_moveUnits = 0;
    bool m_tankActiveFlag = false;

    // Places the tank on the terrain's surface at column x (kept 13 pixels from the edges).
    bool DropTank(int32_t x);
    // The turret's tip for the current m_angle, where a shot leaves the tank, in whole pixels.
    double GetTurretX() const;
    double GetTurretY() const;
    // The turret's angle in the world. Turrets aim in absolute angles, so the conversions
    // between absolute and turret angles only take whole degrees.
    double GetRelativeAngle() const { return m_angle; }
    double GetRelativeAngleTo(double absolute) const { return double(int32_t(absolute)); }
    double GetRelativeAngleFrom(double turret) const { return double(int32_t(turret)); }
    // 2 when the point lies on the tank's body or turret, else 0.
    int HitTest(double x, double y) const;
    // A sideways move of the tank: direction pixels at rate shifts a second for totalTime
    // seconds. Until tanks step on their own, the whole move is made at once.
    void ShiftTime(int32_t direction, double rate, double totalTime);
};

// Appends tank number with its colour and drops it at column x.
void createTanks(int32_t number, int32_t color, int32_t x);
// Empties the tank list; the turn goes back to tank 0.
void ClearTanks();
// The n-th tank (from 0), or null.
Tank* getTank(int32_t n);
int32_t totalTanks();
int32_t currentTank();
Tank* currentTankPtr();
// The turn passes to the next tank, from the last back to the first.
void nextTank();
// Every tank on whole pixels before a shot.
void ResetTanks();
// Whether a tank is still moving, which keeps a shot from ending.
bool tanksActive();
// The tanks in list order and the turn.
void hashTanks(StateHash& hash);
