// Frame series drawn from one SVG picture: the same drawing turned about a pivot, one frame
// per step, so that a barrel or a hull at any angle comes from a single source.
#pragma once

#include "graphics/svg/SvgDocument.h"

class Image;

// Turns every point of the document by `degrees` about (pivotX, pivotY), in document pixels,
// with y pointing down: positive angles turn clockwise on screen, +x towards +y.
void rotateSvgDocument(SvgDocument& document, double degrees, double pivotX, double pivotY);

// Rasterises the document at the scale into a new 32-bit RGBA image of the document's size
// times the scale, rounded up. False when that size is empty or too large.
bool renderSvgDocument(const SvgDocument& document, double scale, Image& out);
