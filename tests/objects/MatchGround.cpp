/*
 * Prepares the ground for tests in which weapon objects meet terrain and tanks. SetUp builds on
 * the object class fixture, generates a terrain of the game's size and then empties its mask, so
 * that each test adds the dirt and the tanks it needs. The helpers write straight into the shared
 * terrain mask and the tank records.
 */
#include "MatchGround.h"

#include "core/math/trigTables.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/match/gameApi.h"
#include "game/terrain/gameTerrain.h"
#include "graphics/images/Image.h"

#include <cstring>

void MatchGroundTest::SetUp()
{
    ObjectClassTest::SetUp();
    initTrigTables();
    ASSERT_TRUE(generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, 0));
    // No row reaches the terrain's height, so this leaves air everywhere.
    FlatGround(GAME_TERRAIN_HEIGHT);
    ClearTanks();
    resetPlayers();
    resetShotDamage(1000000);
}

void MatchGroundTest::TearDown()
{
    ClearTanks();
    ObjectClassTest::TearDown();
}

Terrain& MatchGroundTest::Ground()
{
    return getTerrain();
}

void MatchGroundTest::FlatGround(int32_t groundRow)
{
    Image& mask = Ground().Mask();
    for (int32_t y = 0; y < mask.height; ++y)
        std::memset(mask.pixels + y * mask.pitch, y >= groundRow ? 1 : 0, size_t(mask.width));
}

// Both corners belong to the rectangle and must lie on the mask, as nothing is clipped here.
void MatchGroundTest::Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t value)
{
    Image& mask = Ground().Mask();
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            mask.pixels[y * mask.pitch + x] = value;
}

uint8_t MatchGroundTest::MaskAt(int32_t x, int32_t y)
{
    const Image& mask = Ground().Mask();
    return mask.pixels[y * mask.pitch + x];
}

void MatchGroundTest::PlaceTank(int32_t n, double x, double y, double shieldX, double shieldY)
{
    // Tanks are created in order until number n exists, so placing tank 1 also creates tank 0.
    while (totalTanks() <= n)
        createTanks(totalTanks(), totalTanks(), 400);
    Tank* tank = getTank(n);
    tank->m_x = x;
    tank->m_y = y;
    tank->m_shieldX = shieldX;
    tank->m_shieldY = shieldY;
    tank->m_mode = 1;
}

int32_t MatchGroundTest::DamageToTankOne()
{
    return playerRecord(0).score;
}
