// Vector shapes from SVG: every path of a document, whatever its paint or visibility, flattened
// into straight segments within a distance tolerance (document pixels, 96 dots per inch); and
// bare path data (a path's d attribute) read the same way by wrapping it in a document.
#pragma once

#include "core/containers/DynArray.h"
#include "graphics/svg/SvgDocument.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An outline holds at most this many segments; flattening stops there with a log line.
constexpr int kMaxOutlineSegments = 1 << 20;
// Pieces of curves one outline may weigh (each is kept as a segment or halved): a curve that
// never comes within the tolerance weighs 8,191 and gives no point, so the points alone do not
// bound the work.
constexpr int64_t kMaxOutlineHalvings = int64_t(2) * kMaxOutlineSegments;

// The file variant: false, the segments untouched, when the file cannot be read or parsed.
bool loadSVGSegments(DynArray32& segments, const char* path, double* outWidth, double* outHeight,
                     double tolerance, int maxSegments = kMaxOutlineSegments, bool* cut = nullptr);
// The document's segments, all paths one after another; the size outputs (may be null) get
// the document's width and height rounded up. A caller may bound the segments lower than
// kMaxOutlineSegments (the pieces weighed with them, two a segment); with `cut` it learns
// whether the drawing stopped at a bound and reports it itself, without it a log line says so.
bool parseSVGSegments(DynArray32& segments, const char* text, size_t length, double* outWidth, double* outHeight,
                      double tolerance, int maxSegments = kMaxOutlineSegments, bool* cut = nullptr);
// Path data such as "M 0 0 L 10 0 Z": the segments are emptied first; false for no data or
// data the reader refuses.
bool loadSVGPathText(DynArray32& segments, const char* pathData, double tolerance,
                     int maxSegments = kMaxOutlineSegments, bool* cut = nullptr);

// One path's cubics cut into segments appended to `out`: each cubic is halved (in single
// precision) until its middle lies within the tolerance of the chord, at most 12 times; a piece
// that needs more is left out. A closed path ends where it started. Answers the points of the
// path's outline (one more than its segments), at most `maxPoints`. Every piece weighed spends
// one of `halvingsLeft` (kMaxOutlineHalvings of its own when null); when they run out the path ends.
int flattenSVGPath(std::vector<Segment2d>& out, const SvgPath& path, double tolerance,
                   int maxPoints = kMaxOutlineSegments + 1, int64_t* halvingsLeft = nullptr);
