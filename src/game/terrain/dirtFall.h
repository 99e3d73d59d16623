// Dirt fall: when a shot cuts terrain away or drops dirt into the air, the dirt left hanging
// falls column by column, one row per 1/30 s, until it rests on solid ground, moving the mask
// and the colour image together. Weapons mark the rectangle they changed; zones may also be
// held back and released together. A rumble plays while anything falls. Game thread only.
#pragma once

#include <cstdint>

class StateHash;

// held: the zone waits until dropAllDirt; otherwise its columns are marked at once. 1.
int markDirtZone(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool held);
// One game step of falling dirt.
void DoDirtFall(double dt);
// Marks every held zone, in the order held, then forgets them.
void dropAllDirt();
bool isDirtFalling();
bool areDirtZonesHeld();
// Before each shot: timing and sound back to their start, held zones forgotten.
void ResetDirtFall();
// The refresh marks of the columns that have stopped falling are cleared.
void ClearDirtRefreshFlags();
// The held zones, the sub-step timing and the rumble's place.
void hashDirtFall(StateHash& hash);
