// The colours, rates, blur passes and kernels of the five plasma layers, which weapon scripts
// change for the length of one shot. A layer value v is drawn in the colour of entry v of its
// layer's palette. Game thread only.
#pragma once

struct PlasmaColor {
    double r, g, b, a;
};

// The palette of layer 1..4, or of layer 0 for any other number.
PlasmaColor* plasmaPalette(int layer);
// Every layer back to 100 steps a second, one pass, kernel 2 (layer 0) or 1, and its own
// colour with an opacity ramp that is full from entry 32 on.
void resetPlasma();
// A pack's rate (10 to 1000 steps a second) and passes (1 to 16) are held to their range and a
// kernel other than 1 to 5 is refused, each with a log line, so that every effect burns out.
void setPlasmaFrameRate(int layer, double rate);
void setPlasmaBurnRate(int layer, int passes);
void setPlasmaBurnDirection(int layer, int kernel);
void setPlasmaColor(int layer, double r, double g, double b);
// Colours, or opacities, from the colour table of an 8-bit BMP of the weapon data folder;
// another picture leaves the palette as it was.
void loadPlasmaPalette256(int layer, const char* name);
void loadPlasmaAlphaMask256(int layer, const char* name);
