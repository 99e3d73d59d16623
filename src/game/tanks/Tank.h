// The list of the match's two tanks as the match changes it: made, emptied, stepped, reset and
// handed out to change, and the turn passed on. What a tank is, and what any part may read of
// the list, is in TankRecord.h. Game thread only.
#pragma once

#include "TankRecord.h"

#include <cstdint>

class StateHash;

// Appends a tank with its number and colour and drops it at column x.
void createTanks(int32_t number, int32_t color, int32_t x);
// Empties the tank list; the turn goes back to tank 0. loadTankImages does the same and looks
// the first frames of the tank pictures up.
void ClearTanks();
void loadTankImages();
// The n-th tank (from 0), or null.
Tank* getTank(int32_t n);
Tank* currentTankPtr();
// The turn passes to the next tank, from the last back to the first.
void nextTank();
// The turn to tank n, clamped to the tanks there are (-1 with none).
void setCurrentTank(int32_t n);
// The per-shot reset: whole pixels, and every accumulator and motion flag cleared.
void ResetTanks();
// One physics step of every tank.
void DoTanks(double dt);
// Whether a tank is still moving, which keeps a shot from ending.
bool tanksActive();
// The tanks in list order and the turn.
void hashTanks(StateHash& hash);
// The first frame indices of the body, overlay and turret pictures in the game bank (-1 none).
int32_t tankBodyFirstFrame();
int32_t tankOverlayFirstFrame();
int32_t tankTurretFirstFrame();
