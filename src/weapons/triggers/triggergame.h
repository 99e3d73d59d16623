// What triggers and the end-of-shot test ask of the game. The game fills these in when it
// starts; an empty entry answers as a match without tanks, terrain or dirt would.
#pragma once

#include <cstdint>

struct TankPoints {
    double baseX, baseY;     // turret base
    double groundX, groundY; // the tank's own position
    double turretX, turretY; // turret tip
};

struct TriggerGameLinks {
    // False when the number names no tank.
    bool (*getTankPoints)(int tank, TankPoints* out) = nullptr;
    // The terrain height minus 1.
    int (*getTerrainBottom)() = nullptr;
    // The match's shared random generator: a number below bound, 0 without drawing for 0.
    uint32_t (*random)(uint32_t bound) = nullptr;
    // The game's terms of the end-of-shot test: a terrain effect still running, dirt still
    // falling, a tank still moving.
    bool (*terrainEffectsActive)() = nullptr;
    bool (*isDirtFalling)() = nullptr;
    bool (*tanksActive)() = nullptr;
};

TriggerGameLinks& triggerGameLinks();
