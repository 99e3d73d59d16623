// Draws a parsed SVG document into 32-bit pixels with anti-aliasing: each shape's fill by its
// fill rule, then its stroke (joins and caps as the shape asks), blended over what the
// pixels hold. Pixels are bytes red, green, blue, alpha, not premultiplied.
#pragma once

#include "graphics/svg/SvgDocument.h"

#include <cstdint>
#include <limits>

// The most steps a picture that comes from outside the program (a file of content, a download)
// may take to draw, a step a nanosecond or a few of one core: well under a second. A small
// file can hold a path whose every edge crosses every row, which would draw for minutes.
constexpr uint64_t kMaxSvgDrawSteps = uint64_t(1) << 27;

// A document point p lands on pixel coordinates p x scale + (tx, ty). Answers the steps the
// drawing took, counted as svgDrawCost reckons them.
uint64_t rasterizeSvg(const SvgDocument& document, float tx, float ty, float scale, uint8_t* pixels, int width,
                      int height, int pitch);

// The steps rasterizeSvg takes to draw the document so, reckoned before drawing and never
// fewer: the curves it flattens, the outlines of the strokes, the edges of each fill and
// stroke, every edge's crossing of every sub-row it spans, and sorting those crossings, and the
// pixels of every row a pass walks. Past `limit` the reckoning stops and answers a number past
// it, so a picture far too costly is refused for little more work than the limit allows.
uint64_t svgDrawCost(const SvgDocument& document, float tx, float ty, float scale, int width, int height,
                     uint64_t limit = std::numeric_limits<uint64_t>::max());
