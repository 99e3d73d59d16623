#include "clipTriangles.h"

#include <cstddef>
#include <cstdint>

namespace {

// Pieces one source triangle may need at most, and the room the clipper asks for per source.
constexpr int kPiecesPerTriangle = 16;
// A triangle cut by four edges has at most seven corners.
constexpr int kMaxCorners = 7;

struct Corner {
    Point2d position;
    Point2d texCoord;
};

// Which side of one rectangle edge a corner lies on, and where an edge of the polygon meets it.
struct Edge {
    bool vertical; // a line x = value, else y = value
    bool keepAbove; // keep coordinates >= value, else <= value
    double value;

    bool inside(const Corner& c) const
    {
        const float v = float(vertical ? c.position.x : c.position.y);
        return keepAbove ? v >= float(value) : v <= float(value);
    }

    Corner cross(const Corner& p, const Corner& q) const
    {
        const double from = vertical ? p.position.x : p.position.y;
        const double to = vertical ? q.position.x : q.position.y;
        const double t = to == from ? 0 : (value - from) / (to - from);
        Corner c;
        c.position = {p.position.x + t * (q.position.x - p.position.x), p.position.y + t * (q.position.y - p.position.y)};
        c.texCoord = {p.texCoord.x + t * (q.texCoord.x - p.texCoord.x), p.texCoord.y + t * (q.texCoord.y - p.texCoord.y)};
        (vertical ? c.position.x : c.position.y) = value;
        return c;
    }
};

// One pass of the polygon against one edge; answers the corners left.
int clipAgainst(const Edge& edge, const Corner* in, int count, Corner* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& p = in[i];
        const Corner& q = in[(i + 1) % count];
        const bool pIn = edge.inside(p), qIn = edge.inside(q);
        if (pIn)
            out[n++] = p;
        if (pIn != qIn && n < kMaxCorners)
            out[n++] = edge.cross(p, q);
    }
    return n;
}

} // namespace

int clipOutputCapacity(int count, int power)
{
    return count * (1 << power);
}

bool clipTrianglesToRect(const Triangle2d* positions, const Triangle2d* texCoords, const int32_t* keys, int keyStride,
                         const int32_t* colors, int count, int* outCount, Triangle2d* outPositions, double x1,
                         double y1, double x2, double y2, int positionCapacity, Triangle2d* outTexCoords,
                         int texCoordCapacity, int32_t* outKeys, int keyCapacity, int32_t* outColors)
{
    const int64_t needed = int64_t(count) * kPiecesPerTriangle;
    if (positionCapacity < needed || texCoordCapacity < needed || keyCapacity < needed)
        return false;
    const Edge edges[4] = {{true, true, x1}, {true, false, x2}, {false, true, y1}, {false, false, y2}};
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const Triangle2d& p = positions[i];
        const Triangle2d& t = texCoords[i];
        Corner polygon[2][kMaxCorners] = {{{p.a, t.a}, {p.b, t.b}, {p.c, t.c}}};
        int corners = 3;
        int current = 0;
        for (const Edge& edge : edges) {
            corners = clipAgainst(edge, polygon[current], corners, polygon[1 - current]);
            current = 1 - current;
            if (corners < 3)
                break;
        }
        const Corner* kept = polygon[current];
        for (int k = 1; k + 1 < corners; ++k) {
            outPositions[written] = {kept[0].position, kept[k].position, kept[k + 1].position};
            outTexCoords[written] = {kept[0].texCoord, kept[k].texCoord, kept[k + 1].texCoord};
            outKeys[written] = keys[size_t(i) * size_t(keyStride)];
            if (colors)
                for (int v = 0; v < 3; ++v)
                    outColors[3 * written + v] = colors[3 * i + v];
            ++written;
        }
    }
    *outCount = written;
    return true;
}
