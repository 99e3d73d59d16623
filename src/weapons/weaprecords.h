// The small plain records that weapon scripts construct and pass to the global functions.
#pragma once

#include <cstdint>

struct lua_State;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct PALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A byte colour, as the terrain, image and scratch-bank globals take and return it.
struct RGBA {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

// Registers POINT, PALETTEENTRY, RECT, RGBA and the engine's Color in the state.
void registerWeaponRecords(lua_State* L);
