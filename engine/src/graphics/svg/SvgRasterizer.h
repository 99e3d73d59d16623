// Draws a parsed SVG document into 32-bit pixels with anti-aliasing: each shape's fill by its
// fill rule, then its stroke (joins and caps as the shape asks), blended over what the
// pixels hold. Pixels are bytes red, green, blue, alpha, not premultiplied.
#pragma once

#include "graphics/svg/SvgDocument.h"

#include <cstdint>

// A document point p lands on pixel coordinates p x scale + (tx, ty).
void rasterizeSvg(const SvgDocument& document, float tx, float ty, float scale, uint8_t* pixels, int width,
                  int height, int pitch);

// What drawing the document at the scale into pixels of the size costs, in pixel steps: every
// painted fill and stroke walks each row its shape reaches across the whole width, and every
// point of its paths. A caller that draws a downloaded picture bounds this first: a small file
// can hold thousands of full-size shapes.
uint64_t svgDrawCost(const SvgDocument& document, float scale, int width, int height);
