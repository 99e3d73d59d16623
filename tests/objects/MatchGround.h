// A terrain of the game's size with ground of our own shape, tanks standing where the tests
// put them, and damage that shows up as the shooter's score: what the classes that meet the
// terrain and the tanks are tested on.
#pragma once

#include "ObjectClassTest.h"

#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include <cstdint>

class MatchGroundTest : public ObjectClassTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Air above the row, dirt of value 1 from it down.
    static void FlatGround(int32_t groundRow);
    static void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t value);
    static uint8_t MaskAt(int32_t x, int32_t y);
    static Terrain& Ground();
    // Tank n (0 or 1) with its base and its centre where the test wants them.
    static void PlaceTank(int32_t n, double x, double y, double shieldX, double shieldY);
    // The damage dealt to tank 1 since the set-up, as tank 0's score.
    static int32_t DamageToTankOne();
};
