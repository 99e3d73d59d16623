/*
 * Builds subpaths out of path data and basic shapes, storing every segment as a cubic: one start
 * point, then three points per segment. Lines, quadratics and arcs are converted and end up in
 * CubicTo, which appends to the open subpath and moves the current point. MoveTo and Close hand
 * the open subpath to the finished list through finishPath, and Take does so for the last one
 * before giving the list away. Text is read by readSvgNumber, which moves the caller's pointer
 * along, so parsing simply continues where the last number ended.
 */
#include "svgPathBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The control-point distance of a quarter circle drawn as one cubic.
constexpr float kKappa = 0.5522847493f;

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// Keeps every coordinate finite and far from the float range, so later arithmetic stays
// defined whatever the document says.
float tame(float v)
{
    // Only NaN differs from itself; it becomes 0, while infinities fall to the limits below.
    if (!(v == v))
        return 0;
    constexpr float kLimit = 1e7f;
    return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v;
}

} // namespace

// Skips leading separators, then measures the number by hand before converting it. Since a number
// ends at the first character that cannot continue it, "10-5" reads as 10 and -5, and "1.5.5" as
// 1.5 and .5. On failure text and out are left untouched.
bool readSvgNumber(const char*& text, float& out)
{
    const char* p = text;
    while (*p && isSeparator(*p))
        ++p;
    // strtod would also take "inf", "nan" and hexadecimal numbers, which SVG has not.
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    bool digits = false;
    while (*q >= '0' && *q <= '9')
        ++q, digits = true;
    if (*q == '.') {
        ++q;
        while (*q >= '0' && *q <= '9')
            ++q, digits = true;
    }
    if (!digits)
        return false;
    // The exponent counts only if a digit follows. In "2em" the number is 2 and text stops at the
    // "e".
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            q = e;
        }
    }
    char buffer[64];
    // At most 63 characters are converted, but text still moves past the whole number.
    const size_t n = size_t(q - p) < sizeof buffer - 1 ? size_t(q - p) : sizeof buffer - 1;
    for (size_t i = 0; i < n; ++i)
        buffer[i] = p[i];
    buffer[n] = 0;
    out = tame(float(std::strtod(buffer, nullptr)));
    text = q;
    return true;
}

// Returns how many numbers were read. On a short count, text has already moved past those that
// were read.
int readSvgNumbers(const char*& text, float* out, int max)
{
    int count = 0;
    while (count < max && readSvgNumber(text, out[count]))
        ++count;
    return count;
}

void SvgPathBuilder::finishPath()
{
    // A lone start point draws no segment and is dropped. The fresh SvgPath afterwards also clears
    // the closed flag, so it cannot leak into the next subpath.
    if (path.points.size() > 1)
        paths.push_back(std::move(path));
    path = SvgPath();
}

void SvgPathBuilder::MoveTo(float x, float y)
{
    // Must come first: it files the previous subpath, as an open one, before its successor gets a
    // start point.
    finishPath();
    current = start = {tame(x), tame(y)};
    path.points.push_back(current);
}

void SvgPathBuilder::LineTo(float x, float y)
{
    x = tame(x), y = tame(y);
    const float dx = x - current.x, dy = y - current.y;
    // Control points at the thirds make the cubic a straight line, evenly paced: from (0, 0) to
    // (9, 0) they are (3, 0) and (6, 0). This keeps the three-points-per-segment layout that
    // readers of the path step through.
    CubicTo(current.x + dx / 3, current.y + dy / 3, x - dx / 3, y - dy / 3, x, y);
}

void SvgPathBuilder::CubicTo(float x1, float y1, float x2, float y2, float x, float y)
{
    // Drawing without a MoveTo, as after a Close, begins a subpath at the current point.
    if (path.points.empty())
        path.points.push_back(current);
    path.points.push_back({tame(x1), tame(y1)});
    path.points.push_back({tame(x2), tame(y2)});
    current = {tame(x), tame(y)};
    path.points.push_back(current);
}

void SvgPathBuilder::QuadTo(float x1, float y1, float x, float y)
{
    // Raises the quadratic to an identical cubic by going two thirds of the way from each end to
    // its control point. From (0, 0) by (3, 6) to (6, 0) the new control points are (2, 4) and (4,
    // 4).
    const float cx1 = current.x + 2.0f / 3.0f * (x1 - current.x);
    const float cy1 = current.y + 2.0f / 3.0f * (y1 - current.y);
    const float cx2 = x + 2.0f / 3.0f * (x1 - x);
    const float cy2 = y + 2.0f / 3.0f * (y1 - y);
    CubicTo(cx1, cy1, cx2, cy2, x, y);
}

void SvgPathBuilder::ArcTo(float rx, float ry, float rotation, bool largeArc, bool sweep, float x, float y)
{
    // The endpoint form of the SVG implementation notes, turned into the centre form and cut
    // into arcs of at most a quarter turn.
    const double x1 = current.x, y1 = current.y;
    double arx = std::fabs(rx), ary = std::fabs(ry);
    const double dx = x1 - x, dy = y1 - y;
    // A flat radius or coinciding ends leave no usable ellipse and would lead to divisions by zero
    // below.
    if (arx < 1e-6 || ary < 1e-6 || (dx * dx + dy * dy) < 1e-12) {
        LineTo(x, y);
        return;
    }
    const double phi = rotation * M_PI / 180.0;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double x1p = cosPhi * dx / 2 + sinPhi * dy / 2;
    const double y1p = -sinPhi * dx / 2 + cosPhi * dy / 2;
    double lambda = (x1p * x1p) / (arx * arx) + (y1p * y1p) / (ary * ary);
    // Radii too short to span the ends grow together until they just do. Ends 10 apart with radii
    // of 1 give lambda = 25, so both radii become 5 and the centre falls midway.
    if (lambda > 1) {
        lambda = std::sqrt(lambda);
        arx *= lambda;
        ary *= lambda;
    }
    double sa = arx * arx * ary * ary - arx * arx * y1p * y1p - ary * ary * x1p * x1p;
    const double sb = arx * arx * y1p * y1p + ary * ary * x1p * x1p;
    // Rounding can push this just below zero when the ends span a full diameter, and the square
    // root would then give NaN.
    if (sa < 0)
        sa = 0;
    double s = sb > 0 ? std::sqrt(sa / sb) : 0;
    // Two ellipses fit the ends, and the flags choose between their centres. From (1, 0) to (0, 1)
    // with radii of 1, sweep without largeArc gives the centre (0, 0); equal flags give (1, 1).
    if (largeArc == sweep)
        s = -s;
    const double cxp = s * arx * y1p / ary;
    const double cyp = -s * ary * x1p / arx;
    const double cx = (x1 + x) / 2 + cosPhi * cxp - sinPhi * cyp;
    const double cy = (y1 + y) / 2 + sinPhi * cxp + cosPhi * cyp;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double ux = (x1p - cxp) / arx, uy = (y1p - cyp) / ary;
    const double vx = (-x1p - cxp) / arx, vy = (-y1p - cyp) / ary;
    const double a1 = angle(1, 0, ux, uy);
    double da = angle(ux, uy, vx, vy);
    // atan2 yields the shorter way round, so a full turn is added or taken off where its sign
    // disagrees with sweep: -90 degrees with sweep set becomes 270.
    if (!sweep && da > 0)
        da -= 2 * M_PI;
    else if (sweep && da < 0)
        da += 2 * M_PI;
    // The small subtraction stops rounding from adding a piece when the angle is an exact number
    // of quarter turns: 270 degrees stays at 3 pieces.
    const int segments = std::max(1, int(std::ceil(std::fabs(da) / (M_PI / 2) - 1e-9)));
    const double step = da / segments;
    // Scales the tangents into control-point distances; for a quarter turn this comes to about
    // 0.5523, the value of kKappa.
    const double kappa = 4.0 / 3.0 * std::tan(step / 4);
    // Gives the ellipse point at angle a, and in tx, ty its derivative by the angle, both rotated
    // into place.
    auto point = [&](double a, double& px, double& py, double& tx, double& ty) {
        const double ex = std::cos(a) * arx, ey = std::sin(a) * ary;
        px = cx + cosPhi * ex - sinPhi * ey;
        py = cy + sinPhi * ex + cosPhi * ey;
        const double dex = -std::sin(a) * arx, dey = std::cos(a) * ary;
        tx = cosPhi * dex - sinPhi * dey;
        ty = sinPhi * dex + cosPhi * dey;
    };
    double px, py, tx, ty;
    point(a1, px, py, tx, ty);
    for (int i = 1; i <= segments; ++i) {
        double qx, qy, sx, sy;
        point(a1 + step * i, qx, qy, sx, sy);
        // The last piece ends on the requested point itself, so rounding in the centre form cannot
        // shift where the next command starts.
        if (i == segments)
            qx = x, qy = y;
        CubicTo(float(px + kappa * tx), float(py + kappa * ty), float(qx - kappa * sx), float(qy - kappa * sy),
                float(qx), float(qy));
        px = qx, py = qy, tx = sx, ty = sy;
    }
}

void SvgPathBuilder::Close()
{
    if (path.points.empty())
        return;
    // The closing line becomes a real segment, and is left out if the path has already returned to
    // its start.
    if (current.x != start.x || current.y != start.y)
        LineTo(start.x, start.y);
    path.closed = true;
    // A command after the close starts again from the subpath's start.
    const SvgPoint from = start;
    finishPath();
    current = start = from;
}

// Each round takes a command letter, or repeats the previous command when numbers follow directly,
// so "L1 1 2 2" draws two lines. Malformed input ends the reading but keeps the segments added so
// far. Every round either moves p on or leaves, so the loop ends.
void SvgPathBuilder::AddPathData(const std::string& data)
{
    const char* p = data.c_str();
    char command = 0;
    float lastCtrlX = current.x, lastCtrlY = current.y;
    char lastCommand = 0;
    for (;;) {
        while (*p && isSeparator(*p))
            ++p;
        if (!*p)
            break;
        const char c = *p;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter) {
            command = c;
            ++p;
        } else if (command == 0) {
            break;
        }
        const bool rel = command >= 'a';
        // Taken once per command, so all points of a relative curve are offset from where that
        // curve began.
        const float ox = rel ? current.x : 0, oy = rel ? current.y : 0;
        float v[7];
        // Setting this bit lowers the letter's case, so one label serves both forms.
        switch (command | 0x20) {
        case 'm':
            if (readSvgNumbers(p, v, 2) != 2)
                return;
            MoveTo(v[0] + ox, v[1] + oy);
            // Further pairs are lines.
            command = rel ? 'l' : 'L';
            lastCtrlX = current.x, lastCtrlY = current.y;
            break;
        case 'l':
            if (readSvgNumbers(p, v, 2) != 2)
                return;
            LineTo(v[0] + ox, v[1] + oy);
            break;
        case 'h':
            if (readSvgNumbers(p, v, 1) != 1)
                return;
            LineTo(v[0] + ox, current.y);
            break;
        case 'v':
            if (readSvgNumbers(p, v, 1) != 1)
                return;
            LineTo(current.x, v[0] + oy);
            break;
        case 'c':
            if (readSvgNumbers(p, v, 6) != 6)
                return;
            CubicTo(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy, v[4] + ox, v[5] + oy);
            lastCtrlX = v[2] + ox, lastCtrlY = v[3] + oy;
            break;
        case 's': {
            if (readSvgNumbers(p, v, 4) != 4)
                return;
            const bool follows = (lastCommand | 0x20) == 'c' || (lastCommand | 0x20) == 's';
            // Mirrors the last control point through the current point for a smooth joint: with
            // the current point at (10, 0) and the last control at (8, 4), the new one is (12,
            // -4). After anything but a cubic, the current point itself is used.
            const float cx = follows ? 2 * current.x - lastCtrlX : current.x;
            const float cy = follows ? 2 * current.y - lastCtrlY : current.y;
            CubicTo(cx, cy, v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
            lastCtrlX = v[0] + ox, lastCtrlY = v[1] + oy;
            break;
        }
        case 'q':
            if (readSvgNumbers(p, v, 4) != 4)
                return;
            QuadTo(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
            lastCtrlX = v[0] + ox, lastCtrlY = v[1] + oy;
            break;
        case 't': {
            if (readSvgNumbers(p, v, 2) != 2)
                return;
            const bool follows = (lastCommand | 0x20) == 'q' || (lastCommand | 0x20) == 't';
            const float cx = follows ? 2 * current.x - lastCtrlX : current.x;
            const float cy = follows ? 2 * current.y - lastCtrlY : current.y;
            QuadTo(cx, cy, v[0] + ox, v[1] + oy);
            // The mirrored point is remembered, so a run of T commands keeps reflecting from one
            // curve to the next.
            lastCtrlX = cx, lastCtrlY = cy;
            break;
        }
        case 'a': {
            // The two flags may be written without separators ("a1 1 0 0110 10").
            if (readSvgNumbers(p, v, 3) != 3)
                return;
            float flags[2];
            for (float& f : flags) {
                while (*p && isSeparator(*p))
                    ++p;
                if (*p != '0' && *p != '1')
                    return;
                // Takes exactly one character per flag: "0110 10" yields the flags 0 and 1, then
                // the end point 10, 10. Read as a number, "0110" would swallow them.
                f = float(*p++ - '0');
            }
            if (readSvgNumbers(p, v + 3, 2) != 2)
                return;
            ArcTo(v[0], v[1], v[2], flags[0] != 0, flags[1] != 0, v[3] + ox, v[4] + oy);
            break;
        }
        case 'z':
            Close();
            command = 0; // numbers after Z without a command end the data
            break;
        default:
            return;
        }
        // For M this records the line command that replaced it, and for Z the cleared command is
        // noted as 'z'.
        lastCommand = command == 0 ? 'z' : command;
        const char kind = char(lastCommand | 0x20);
        if (kind != 'c' && kind != 's' && kind != 'q' && kind != 't')
            lastCtrlX = current.x, lastCtrlY = current.y;
    }
}

void SvgPathBuilder::AddRect(float x, float y, float w, float h, float rx, float ry)
{
    if (w <= 0 || h <= 0)
        return;
    // A negative radius stands for one not given and copies the other if that is positive. Both
    // are then held to half the side, so a width of 10 turns rx = 8 into 5.
    if (rx < 0 && ry > 0)
        rx = ry;
    if (ry < 0 && rx > 0)
        ry = rx;
    rx = std::min(std::max(rx, 0.0f), w / 2);
    ry = std::min(std::max(ry, 0.0f), h / 2);
    if (rx < 0.00001f || ry < 0.00001f) {
        MoveTo(x, y);
        LineTo(x + w, y);
        LineTo(x + w, y + h);
        LineTo(x, y + h);
    } else {
        // Starts right of the top-left corner and alternates sides with quarter-ellipse corners.
        // In the plain case above, the fourth side comes from Close.
        MoveTo(x + rx, y);
        LineTo(x + w - rx, y);
        CubicTo(x + w - rx * (1 - kKappa), y, x + w, y + ry * (1 - kKappa), x + w, y + ry);
        LineTo(x + w, y + h - ry);
        CubicTo(x + w, y + h - ry * (1 - kKappa), x + w - rx * (1 - kKappa), y + h, x + w - rx, y + h);
        LineTo(x + rx, y + h);
        CubicTo(x + rx * (1 - kKappa), y + h, x, y + h - ry * (1 - kKappa), x, y + h - ry);
        LineTo(x, y + ry);
        CubicTo(x, y + ry * (1 - kKappa), x + rx * (1 - kKappa), y, x + rx, y);
    }
    Close();
}

void SvgPathBuilder::AddEllipse(float cx, float cy, float rx, float ry)
{
    if (rx <= 0 || ry <= 0)
        return;
    // Four quarter arcs from the rightmost point, ending exactly on the start, so Close adds no
    // line.
    MoveTo(cx + rx, cy);
    CubicTo(cx + rx, cy + ry * kKappa, cx + rx * kKappa, cy + ry, cx, cy + ry);
    CubicTo(cx - rx * kKappa, cy + ry, cx - rx, cy + ry * kKappa, cx - rx, cy);
    CubicTo(cx - rx, cy - ry * kKappa, cx - rx * kKappa, cy - ry, cx, cy - ry);
    CubicTo(cx + rx * kKappa, cy - ry, cx + rx, cy - ry * kKappa, cx + rx, cy);
    Close();
}

void SvgPathBuilder::AddPolyline(const std::string& points, bool closed)
{
    const char* p = points.c_str();
    float v[2];
    bool first = true;
    // Stops at the first incomplete pair: "0,0 10,0 10" gives two points and the odd 10 is
    // dropped.
    while (readSvgNumbers(p, v, 2) == 2) {
        if (first)
            MoveTo(v[0], v[1]);
        else
            LineTo(v[0], v[1]);
        first = false;
    }
    if (closed)
        Close();
}

std::vector<SvgPath> SvgPathBuilder::Take()
{
    // Without this the last subpath, if not closed, would be missing from the result.
    finishPath();
    std::vector<SvgPath> out = std::move(paths);
    paths.clear();
    return out;
}
