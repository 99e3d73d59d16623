// The edges of what one SVG shape paints, on the pixel grid of a drawing at an offset and a
// scale: its fill (its paths flattened into polygons) and its stroke (along each flattened
// path a quad per segment, with its joins and caps). The rasteriser draws these edges and the
// reckoning of its cost counts them: both get them here.
#pragma once

#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/svgScanline.h"

#include <cstdint>

enum class SvgPass : uint8_t { Fill, Stroke };
constexpr SvgPass kSvgPasses[] = {SvgPass::Fill, SvgPass::Stroke};

// Whether the shape paints anything in the pass.
bool svgPaints(const SvgShape& shape, SvgPass pass);
// Stops early, with part of the edges, once the sink is exhausted.
void addSvgPassEdges(SvgEdgeSink& sink, const SvgShape& shape, SvgPass pass, float tx, float ty, float scale);
