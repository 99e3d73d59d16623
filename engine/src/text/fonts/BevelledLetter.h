// A letter drawn in two layers: the letter image, then (when the highlight is on) a highlight
// image added over it in the highlight colour. The record owns its three images.
#pragma once

#include "graphics/images/Image.h"

class BevelledLetter {
public:
    // Frees the three images and clears the record (highlight off, white).
    void Free();
    void SetHighlightColor(double r, double g, double b);
    // The letter with normal blending, then the highlight added (blend mode 3) at the same
    // place with the same opacity; the blend mode is left as set. False when the letter image
    // is on no sprite sheet.
    bool Draw(double x, double y, double angle, double xScale, double yScale, double r, double g, double b,
              double alpha) const;

    Image letter;
    Image highlight;
    Image shadow;
    bool highlighted = false;
    double highlightRed = 1, highlightGreen = 1, highlightBlue = 1;
};
