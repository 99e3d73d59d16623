// Remembers which parts of a software image changed since the last refresh. The area is cut
// into equal cells; each changed rectangle is split at the cell borders and kept per cell,
// either as one growing bounding box (mode 1) or as a short list of rectangles that merges
// overlapping neighbours and collapses to the whole cell when it fills up (any other mode).
#pragma once

#include "graphics/raster/ClipRect.h"

struct RectGridCell {
    ClipRect* rects;
    int count;
};

class RectGrid {
public:
    RectGrid();
    ~RectGrid();
    RectGrid(const RectGrid&) = delete;
    RectGrid& operator=(const RectGrid&) = delete;

    // Zeroes every field without freeing anything.
    void Reset();
    // Frees the cells and stores the layout; allocates nothing.
    void Configure(int areaWidth, int areaHeight, int cellWidth, int cellHeight, int rectsPerCell, int mode);
    void Allocate();
    void Clear();
    void Free();
    // Records the pixels x..x + w - 1 by y..y + h - 1; the caller has clipped them to the image.
    void AddRect(int x, int y, int w, int h);
    // Clips against the inclusive window first; nothing happens when nothing is left.
    void MarkScreenRect(int x, int y, int w, int h, const ClipRect& clip);

    RectGridCell* cells;
    int cellWidth, cellHeight;
    int cellsAcross, cellsDown;
    int mode;
    int rectsPerCell;
    int cellCount;
};
