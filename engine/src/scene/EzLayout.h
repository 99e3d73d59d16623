// The layout engine behind the scripted layout widget: from a list of item sizes and a few
// settings (grid or flow, direction, columns, margins, spacing, alignment in the cells) it
// computes a cell and a position for every item and the size of the whole content, and reports
// a change through a callback. Items are (id, width, height) records; positions are relative
// to the layout area's origin. The owner writes the settings directly.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class AFont;
class Matrix4;

// The settings a layout depends on; the area's position is not one of them.
struct EzLayoutSettings {
    enum Mode : int32_t { Grid = 0, Flow = 1, Free = 2 };
    enum Direction : int32_t { LeftToRight = 0, TopToBottom = 1, RightToLeft = 2, BottomToTop = 3 };
    // Cell alignment; any other value acts as the first.
    enum Alignment : int32_t { AlignStart = 0, AlignCenter = 1, AlignEnd = 2 };

    double width = 0, height = 0;
    int32_t mode = Grid;
    int32_t direction = LeftToRight;
    // Lines advance up (horizontal directions) or left (vertical ones) instead of down or right.
    bool reverseLines = false;
    int32_t columns = 0; // grid: items per line
    double leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    double spacingX = 0, spacingY = 0;
    int32_t horizontalAlignment = AlignStart, verticalAlignment = AlignStart;

    bool operator==(const EzLayoutSettings&) const = default;
};

class EzLayout : public EzLayoutSettings {
public:
    struct Item {
        int32_t id = 0;
        double width = 0, height = 0;
        int32_t column = 0, row = 0;
        double cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
        double itemX = 0, itemY = 0;
    };

    EzLayout() = default;
    virtual ~EzLayout();
    EzLayout(const EzLayout&) = delete;
    EzLayout& operator=(const EzLayout&) = delete;

    // Area, content size and settings 0, items and snapshot emptied, callback dropped.
    virtual void Reset();
    virtual void Clear();
    // Area, settings and items of another layout; content size 0, no callback, no snapshot.
    virtual void CopyFrom(const EzLayout& other);

    // With resetSettings the settings become the defaults (a left-to-right grid of 4 columns).
    void Init(bool resetSettings, double x, double y, double width, double height);
    void ClearItems() { items.clear(); }
    void AddItem(int32_t id, double itemWidth, double itemHeight);
    void SetLayoutCallback(std::function<void()> callback) { layoutCallback = std::move(callback); }
    void ClearLayoutCallback() { layoutCallback = nullptr; }
    // Lays the items out when a setting or an item changed since the last layout, or when
    // forced; false when nothing changed and nothing was done.
    bool Layout(bool force);
    // Shows the content, every cell and item and the items' numbers through the transform
    // (identity when null), in half the colour's alpha; with clip, only inside the area.
    void DrawDebug(AFont* font, const Matrix4* transform, bool clip, double r, double g, double b, double a) const;

    double x = 0, y = 0; // the area's position, for debug drawing
    double contentWidth = 0, contentHeight = 0;
    std::vector<Item> items;

private:
    struct Step {
        int32_t alongColumn, alongRow;
        int32_t nextColumn, nextRow;
        bool horizontal; // lines run along x
        bool farEdge;    // cells are placed with their far edge at the running position
    };
    Step step() const;
    bool changed() const;
    void takeSnapshot();
    void layoutGrid(const Step& s);
    void layoutFlow(const Step& s);
    void alignItems();
    void shiftIntoMargins(bool shiftIndices);

    std::function<void()> layoutCallback;
    EzLayoutSettings snapshot;
    std::vector<Item> snapshotItems;
};
