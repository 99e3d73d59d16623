// The game's own fonts: the chisel vector font (rasterised from SVG outlines), the c64 bitmap
// font from the native bank, and the interface text in four sizes of a TrueType face, scaled
// so the 800 x 480 design screen reads as 7.76 x 5.2 inches.
#pragma once

class AFont;
class BitFont;
class TTFont;

struct GameFonts {
    BitFont& chisel;
    BitFont& c64;
    TTFont& font11;
    TTFont& font13;
    TTFont& font16;
    TTFont& font20;
};

GameFonts getGameFonts();
// Loads (or reloads, after a change of resolution) every game font onto the native sheet.
void loadGameFonts();
void freeGameFonts();
