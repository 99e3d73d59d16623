// The geometry the elements of one document may keep together, however many elements it
// holds: the segments of their outlines, the triangles of their fills and the triangles of
// their pictures' meshes (a tiled picture's every tile), one unit each. Drawing a frame, and
// the work of building what is kept, grow with the units, so the document's whole cost is
// bounded with them. An element takes units as it builds and gives them back when it builds
// anew or goes; one that would take the document past the allowance keeps nothing and draws
// its fallback.
#pragma once

#include <cstdint>
#include <memory>

class GeometryAllowance {
public:
    // A shipped layout keeps a few hundred units; an outline at the finest steps of one
    // element (1,024 segments, its copy and its triangles) takes a few thousand.
    static constexpr uint64_t kUnits = uint64_t(1) << 16;
    // A border is drawn as six triangles a segment of its outline, each frame.
    static constexpr uint64_t kBorderUnits = 6;

    uint64_t Left() const { return kUnits - held; }
    uint64_t Held() const { return held; }
    bool Take(uint64_t units)
    {
        if (units > Left())
            return false;
        held += units;
        return true;
    }
    void Give(uint64_t units) { held -= units < held ? units : held; }
    // True only the first time: a document says once that it reached the allowance, not once
    // for each of its elements past it.
    bool FirstRefusal()
    {
        const bool first = !refused;
        refused = true;
        return first;
    }

private:
    uint64_t held = 0;
    bool refused = false;
};

// What one element keeps of its document's allowance. A copy belongs to the same document
// and holds nothing until it takes its own.
class GeometryClaim {
public:
    GeometryClaim() = default;
    GeometryClaim(const GeometryClaim& other) : allowance(other.allowance) {}
    GeometryClaim& operator=(const GeometryClaim& other)
    {
        if (this != &other) {
            Release();
            allowance = other.allowance;
        }
        return *this;
    }
    ~GeometryClaim() { Release(); }

    // The document's allowance; none leaves the element bounded by its own limits only.
    void Bind(std::shared_ptr<GeometryAllowance> document)
    {
        Release();
        allowance = std::move(document);
    }
    // Gives back what it held, then takes `units`; false, holding nothing, when the document
    // has not that many left.
    bool Hold(uint64_t units)
    {
        Release();
        if (allowance && !allowance->Take(units))
            return false;
        held = units;
        return true;
    }
    // The most a Hold may take now.
    uint64_t Room() const { return allowance ? held + allowance->Left() : UINT64_MAX; }
    void Release()
    {
        if (allowance)
            allowance->Give(held);
        held = 0;
    }
    uint64_t Held() const { return held; }
    // True the first time the document is refused (GeometryAllowance::FirstRefusal).
    bool FirstRefusal() const { return allowance && allowance->FirstRefusal(); }

private:
    std::shared_ptr<GeometryAllowance> allowance;
    uint64_t held = 0;
};
