// Draws a parsed SVG document into 32-bit pixels with anti-aliasing: each shape's fill by its
// fill rule, then its stroke (joins and caps as the shape asks), blended over what the
// pixels hold. Pixels are bytes red, green, blue, alpha, not premultiplied.
#pragma once

#include "graphics/svg/SvgDocument.h"

#include <cstdint>

// A document point p lands on pixel coordinates p x scale + (tx, ty).
void rasterizeSvg(const SvgDocument& document, float tx, float ty, float scale, uint8_t* pixels, int width,
                  int height, int pitch);
