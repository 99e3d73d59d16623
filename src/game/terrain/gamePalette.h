// The game palette: the 256 colours of the picture "palette" of the game's image bank, which
// weapon records index with their colour fields. Game thread only.
#pragma once

struct Palette;

Palette& getGamePalette();
// Takes the colours of the bank's "palette" picture; without it the palette stays as it was
// (black at first).
void loadGamePalette();
