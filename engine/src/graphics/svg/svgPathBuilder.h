// Builds the cubic paths of one SVG shape from path data and the basic shapes, in the shape's
// own coordinates; the parser applies the transform afterwards.
#pragma once

#include "graphics/svg/SvgDocument.h"

#include <string>
#include <vector>

class SvgPathBuilder {
public:
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CubicTo(float x1, float y1, float x2, float y2, float x, float y);
    void QuadTo(float x1, float y1, float x, float y);
    // The elliptical arc of the path data's A command, as cubics.
    void ArcTo(float rx, float ry, float rotation, bool largeArc, bool sweep, float x, float y);
    void Close();

    // The "d" attribute; a command that cannot be read ends the data, as SVG renderers do.
    void AddPathData(const std::string& data);
    void AddRect(float x, float y, float w, float h, float rx, float ry);
    void AddEllipse(float cx, float cy, float rx, float ry);
    void AddPolyline(const std::string& points, bool closed);

    std::vector<SvgPath> Take();

private:
    void finishPath();
    SvgPoint current{0, 0};
    SvgPoint start{0, 0};
    SvgPath path;
    std::vector<SvgPath> paths;
};

// Reads numbers separated by white space and commas; returns the count read, at most max.
int readSvgNumbers(const char*& text, float* out, int max);
// One number; false when none starts here (white space and a comma before it are skipped).
bool readSvgNumber(const char*& text, float& out);
