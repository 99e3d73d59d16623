// The scene a start-up or a developer's jump really enters: a match in which neither player
// holds a weapon cannot be played (nothing flies, turn after turn), so a jump into "GAME"
// then goes to the shop first, as "play again" does.
#pragma once

// The name itself, or "SHOP" in place of "GAME" while neither player has a weapon to fire.
const char* playableScene(const char* name);
