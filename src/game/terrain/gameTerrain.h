// The match's one terrain, and what sees it: the weapon scripts' terrain globals and the two
// particle lists that hide their particles inside the dirt read its mask and colour image.
#pragma once

#include <cstdint>

class Terrain;

// The game's terrain size.
constexpr int32_t GAME_TERRAIN_WIDTH = 800;
constexpr int32_t GAME_TERRAIN_HEIGHT = 425;

// The terrain of the match being played (Match).
Terrain& getTerrain();
// The weapon scripts and the particle lists let go of the terrain, which is about to go with
// its match.
void forgetGameTerrain();
// Generates the terrain in the display's pixel format and shows it to the weapon scripts and
// the particle lists; false, with the terrain as it was, when the size is refused.
bool generateGameTerrain(int32_t width, int32_t height, int32_t type);
