#include "attributeRanges.h"

#include "scene/EzScrollBar.h"
#include "text/layout/EzText.h"
#include "zoom/widgets/ZImageRenderer.h"
#include "zoom/widgets/ZRectangleGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr ZValueRange number(double low, double high, ZValueRange::Fallback fallback = ZValueRange::CLAMP)
{
    return {ZValueRange::NUMBER, low, high, 0, fallback};
}

constexpr ZValueRange text(size_t maxBytes, ZValueRange::Fallback fallback)
{
    return {ZValueRange::TEXT, 0, 0, maxBytes, fallback};
}

// Positions, sizes, offsets, margins, radii, and what moves them (velocities, decelerations,
// steps), angles in degrees, the shares of a bar or a view, and the shapes of tweens (whose
// -999999 stands for the tween's own): a million design units is some five hundred design
// screens, far past any layout, and sums and products of a few such values stay finite and
// exact enough to draw.
constexpr ZValueRange kDistance = number(-1e6, 1e6);
// Scale factors: a thousand times makes a design screen of an element the size of a pixel.
constexpr ZValueRange kScale = number(-1000, 1000);
// Colour components: factors of the colours of the element and those below it, whose
// products the drawing takes as 0 to 1 (a bright child of a dim parent is brightened back).
constexpr ZValueRange kColour = number(-1e6, 1e6);
// Durations, delays and the time gathered towards an event, in seconds: a day at most.
constexpr ZValueRange kSeconds = number(0, 86400);
// Events and samples a second; a widget fires at most a thousand a frame whatever its rate.
constexpr ZValueRange kRate = number(0, 1000);
// Outline widths: every segment of an outline is drawn as a quad this thick, in every frame,
// and the software rasteriser's time grows with it. Shipped outlines are 1 to 2 units wide;
// five tall scroll bars outlined 4 wide take 40 frames a second longer than outlined 1 wide,
// 16 wide four seconds longer.
constexpr ZValueRange kLineWidth = number(0, 4);
// Text sizes: past the largest, infinite or not a number, the default (a size's glyphs grow
// with its square); a smaller one draws at a pixel at least.
constexpr ZValueRange kPointSize = number(-DBL_MAX, EzText::kMaxPointSize, ZValueRange::DEFAULT);
// Corner steps: as many as the drawing takes.
constexpr ZValueRange kRectangleSteps = number(0, ZRectangleGeometry::kMaxCornerSteps);
constexpr ZValueRange kBarSteps = number(0, EzScrollBar::kMaxCornerSteps);
// Whole numbers a widget keeps in 32 bits and that size nothing: counts, limits and places
// of text, orientations. Their reader refuses any other text, not a number and an infinite
// one included, and the value keeps.
constexpr ZValueRange kInteger = number(INT32_MIN, INT32_MAX, ZValueRange::KEEP);
// Spaces a tab types into a text field, one at a time.
constexpr ZValueRange kTabSpaces = number(0, 64);
// Button masks: 32 bits, a negative one counting down from all of them ("-1"). As whole
// numbers, their reader refuses any other text and the value keeps.
constexpr ZValueRange kMask = number(-double(UINT32_MAX), double(UINT32_MAX), ZValueRange::KEEP);
constexpr ZValueRange kSerial = number(0, UINT32_MAX);
constexpr ZValueRange kCacheBank = number(0, ZImageRenderer::kCacheBankLimit - 1);
// Texts laid out letter by letter, each letter costing its layout and its glyph's geometry
// every frame, and texts that read as much as is there (an element's data, a list of stops):
// 16 KiB is pages of text, and a longer one is cut there.
constexpr size_t kTextBytes = size_t(16) << 10;
constexpr ZValueRange kCutText = text(kTextBytes, ZValueRange::CLAMP);
// Names, paths, shapes, curves, tweens, addresses: a cut one would be another, so a longer one
// takes the default.
constexpr ZValueRange kWholeText = text(kTextBytes, ZValueRange::DEFAULT);

// `kinds`: the kinds the row is of, separated by blanks.
struct Row {
    const char* kinds;
    const char* name;
    ZValueRange range;
};

const Row kRows[] = {
    {"OBJECT", "data", kCutText},
    {"OBJECT", "serialNumber", kSerial},
    {"OBJECT", "id", kWholeText},
    {"OBJECT", "x", kDistance},
    {"OBJECT", "y", kDistance},
    {"OBJECT", "width", kDistance},
    {"OBJECT", "height", kDistance},
    {"OBJECT", "baseline", kDistance},
    {"OBJECT", "implicitWidth", kDistance},
    {"OBJECT", "implicitHeight", kDistance},
    {"OBJECT", "zOrder", kDistance},
    {"OBJECT", "r", kColour},
    {"OBJECT", "g", kColour},
    {"OBJECT", "b", kColour},
    {"OBJECT", "a", kColour},
    {"OBJECT", "scaleX", kScale},
    {"OBJECT", "scaleY", kScale},
    {"OBJECT", "rotation", kDistance},
    {"OBJECT", "translateX", kDistance},
    {"OBJECT", "translateY", kDistance},
    // Shares of the parent's size, in per cent.
    {"OBJECT", "anchorsRelativeWidth", kDistance},
    {"OBJECT", "anchorsRelativeHeight", kDistance},
    // A line's name, an offset or a share in per cent.
    {"OBJECT", "anchorsTop", kDistance},
    {"OBJECT", "anchorsBottom", kDistance},
    {"OBJECT", "anchorsLeft", kDistance},
    {"OBJECT", "anchorsRight", kDistance},
    {"OBJECT", "anchorsHorizontalCenter", kDistance},
    {"OBJECT", "anchorsVerticalCenter", kDistance},
    {"OBJECT", "anchorsBaseline", kDistance},
    {"OBJECT", "anchorsMargins", kDistance},
    {"OBJECT", "anchorsTopMargin", kDistance},
    {"OBJECT", "anchorsBottomMargin", kDistance},
    {"OBJECT", "anchorsLeftMargin", kDistance},
    {"OBJECT", "anchorsRightMargin", kDistance},
    {"OBJECT", "anchorsHorizontalCenterOffset", kDistance},
    {"OBJECT", "anchorsVerticalCenterOffset", kDistance},
    // A distance of the flattening, which stops at its finest steps whatever it is.
    {"OBJECT", "colliderPolygonCurveTolerance", kDistance},
    {"OBJECT", "colliderPolygon", kWholeText},
    {"OBJECT", "colliderCircleRadius", kDistance},
    {"OBJECT", "colliderBoxWidth", kDistance},
    {"OBJECT", "colliderBoxHeight", kDistance},

    {"SHAPE", "borderWidth", kLineWidth},
    {"SHAPE", "polygonCurveTolerance", kDistance},
    {"SHAPE", "polygon", kWholeText},
    {"SHAPE", "borderLeft", kDistance},
    {"SHAPE", "borderTop", kDistance},
    {"SHAPE", "borderRight", kDistance},
    {"SHAPE", "borderBottom", kDistance},

    {"RECTANGLE", "borderWidth", kLineWidth},
    {"RECTANGLE", "radius", kDistance},
    {"RECTANGLE", "cornerSteps", kRectangleSteps},

    // The text block both text kinds have.
    {"TEXT TEXTEDIT", "displayText", kCutText},
    {"TEXT TEXTEDIT", "font", kWholeText},
    {"TEXT TEXTEDIT", "letterSpacing", kDistance},
    {"TEXT TEXTEDIT", "lineHeight", kDistance},
    {"TEXT TEXTEDIT", "maximumLineCount", kInteger},
    {"TEXT TEXTEDIT", "pointSize", kPointSize},
    {"TEXT TEXTEDIT", "styleSize", kDistance},
    {"TEXT TEXTEDIT", "styleXOffset", kDistance},
    {"TEXT TEXTEDIT", "styleYOffset", kDistance},
    {"TEXT TEXTEDIT", "text", kCutText},
    {"TEXT TEXTEDIT", "textVisualTop", kDistance},
    {"TEXT TEXTEDIT", "textVisualBottom", kDistance},
    {"TEXT TEXTEDIT", "textVisualLeft", kDistance},
    {"TEXT TEXTEDIT", "textVisualRight", kDistance},
    {"TEXT TEXTEDIT", "textVisualWidth", kDistance},
    {"TEXT TEXTEDIT", "textVisualHeight", kDistance},
    {"TEXT", "overrideText", kCutText},

    {"TEXTEDIT", "blinkTime", kSeconds},
    {"TEXTEDIT", "blinkAmplitude", kDistance},
    {"TEXTEDIT", "blinkOvershoot", kDistance},
    {"TEXTEDIT", "blinkPeriod", kDistance},
    {"TEXTEDIT", "blinkBezierCurve", kWholeText},
    {"TEXTEDIT", "cursorPosition", kInteger},
    {"TEXTEDIT", "ensureVisibleMargins", kDistance},
    {"TEXTEDIT", "ensureVisibleXOffset", kDistance},
    {"TEXTEDIT", "ensureVisibleYOffset", kDistance},
    {"TEXTEDIT", "inputMask", kWholeText},
    {"TEXTEDIT", "length", kInteger},
    {"TEXTEDIT", "lineCount", kInteger},
    {"TEXTEDIT", "maximumLength", kInteger},
    {"TEXTEDIT", "passwordCharacter", kWholeText},
    {"TEXTEDIT", "passwordMaskDelayTime", kSeconds},
    {"TEXTEDIT", "placeholderText", kCutText},
    {"TEXTEDIT", "tabSpacesCount", kTabSpaces},

    {"MOUSEAREA", "doubleClickTestingButtonMask", kMask},
    {"MOUSEAREA", "doubleClickTestingTimeAccumulator", kSeconds},
    {"MOUSEAREA", "dragMinimumX", kDistance},
    {"MOUSEAREA", "dragMaximumX", kDistance},
    {"MOUSEAREA", "dragMinimumY", kDistance},
    {"MOUSEAREA", "dragMaximumY", kDistance},
    {"MOUSEAREA", "dragThreshold", kDistance},
    {"MOUSEAREA", "dragThresholdTestingX", kDistance},
    {"MOUSEAREA", "dragThresholdTestingY", kDistance},
    {"MOUSEAREA", "mouseX", kDistance},
    {"MOUSEAREA", "mouseY", kDistance},
    {"MOUSEAREA", "pressAndHoldTestingTimeAccumulator", kSeconds},
    {"MOUSEAREA", "suppressNextClickButtonMask", kMask},

    {"VIEWER", "contentOriginX", kDistance},
    {"VIEWER", "contentOriginY", kDistance},
    {"VIEWER", "contentX", kDistance},
    {"VIEWER", "contentY", kDistance},
    {"VIEWER", "contentWidth", kDistance},
    {"VIEWER", "contentHeight", kDistance},
    {"VIEWER", "contentScaleX", kScale},
    {"VIEWER", "contentScaleY", kScale},
    {"VIEWER", "tweenContentX", kWholeText},
    {"VIEWER", "tweenContentY", kWholeText},
    {"VIEWER", "tweenContentScaleX", kWholeText},
    {"VIEWER", "tweenContentScaleY", kWholeText},
    {"VIEWER", "scaleMinimum", kScale},
    {"VIEWER", "scaleMaximum", kScale},
    {"VIEWER", "leftMargin", kDistance},
    {"VIEWER", "topMargin", kDistance},
    {"VIEWER", "rightMargin", kDistance},
    {"VIEWER", "bottomMargin", kDistance},
    {"VIEWER", "doubleClickTestingButtonMask", kMask},
    {"VIEWER", "doubleClickTestingTimeAccumulator", kSeconds},
    {"VIEWER", "dragThreshold", kDistance},
    {"VIEWER", "dragThresholdTestingX", kDistance},
    {"VIEWER", "dragThresholdTestingY", kDistance},
    {"VIEWER", "dragHistorySamplesPerSecond", kRate},
    {"VIEWER", "dragHistoryAccumulator", kSeconds},
    // Lists of three: each of its numbers.
    {"VIEWER", "dragHistoryAnglesList", kDistance},
    {"VIEWER", "dragHistorySpeedsList", kDistance},
    {"VIEWER", "dragLastX", kDistance},
    {"VIEWER", "dragLastY", kDistance},
    {"VIEWER", "dragAngle", kDistance},
    {"VIEWER", "dragVelocity", kDistance},
    {"VIEWER", "flickDeceleration", kDistance},
    {"VIEWER", "flickOutOfBoundsDeceleration", kDistance},
    {"VIEWER", "flickMaximumVelocity", kDistance},
    {"VIEWER", "flickingAngle", kDistance},
    {"VIEWER", "flickVelocity", kDistance},
    {"VIEWER", "flickingHorizontalVelocity", kDistance},
    {"VIEWER", "flickingVerticalVelocity", kDistance},
    {"VIEWER", "mouseX", kDistance},
    {"VIEWER", "mouseY", kDistance},
    {"VIEWER", "movingAngle", kDistance},
    {"VIEWER", "movingVelocity", kDistance},
    {"VIEWER", "movementEventsPerSecond", kRate},
    {"VIEWER", "movementEventsAccumulator", kSeconds},
    {"VIEWER", "movingHorizontalVelocity", kDistance},
    {"VIEWER", "movingVerticalVelocity", kDistance},
    {"VIEWER", "movingLastX", kDistance},
    {"VIEWER", "movingLastY", kDistance},
    {"VIEWER", "pressAndHoldTestingTimeAccumulator", kSeconds},
    {"VIEWER", "pressedContentTestingTimeAccumulator", kSeconds},
    {"VIEWER", "reboundTime", kSeconds},
    {"VIEWER", "reboundAmplitude", kDistance},
    {"VIEWER", "reboundOvershoot", kDistance},
    {"VIEWER", "reboundPeriod", kDistance},
    {"VIEWER", "reboundBezierCurve", kWholeText},
    {"VIEWER", "suppressNextClickButtonMask", kMask},
    {"VIEWER", "visibleAreaXPosition", kDistance},
    {"VIEWER", "visibleAreaWidthRatio", kDistance},
    {"VIEWER", "visibleAreaYPosition", kDistance},
    {"VIEWER", "visibleAreaHeightRatio", kDistance},
    {"VIEWER", "lastVisibleAreaXPosition", kDistance},
    {"VIEWER", "lastVisibleAreaWidthRatio", kDistance},
    {"VIEWER", "lastVisibleAreaYPosition", kDistance},
    {"VIEWER", "lastVisibleAreaHeightRatio", kDistance},
    {"VIEWER", "lastLinkedVerticalScrollBarPosition", kDistance},
    {"VIEWER", "lastLinkedHorizontalScrollBarPosition", kDistance},
    {"VIEWER", "mouseWheelInputScaleStep", kScale},
    {"VIEWER", "mouseWheelInputDragStep", kDistance},
    {"VIEWER", "touchInputScaleFingersDistancePerStep", kDistance},
    {"VIEWER", "touchInputScaleSteppedScaleAmount", kScale},
    {"VIEWER", "scrollBarThickness", kDistance},
    {"VIEWER", "scrollBarSideMargin", kDistance},
    {"VIEWER", "scrollBarEndsMargin", kDistance},
    {"VIEWER", "verticalScrollBarId", kWholeText},
    {"VIEWER", "horizontalScrollBarId", kWholeText},

    {"SCROLLBAR", "position", kDistance},
    {"SCROLLBAR", "lastPosition", kDistance},
    {"SCROLLBAR", "size", kDistance},
    {"SCROLLBAR", "stepSize", kDistance},
    {"SCROLLBAR", "minimumBarLength", kDistance},
    {"SCROLLBAR", "scrollArrowLength", kDistance},
    {"SCROLLBAR", "mouseX", kDistance},
    {"SCROLLBAR", "mouseY", kDistance},
    {"SCROLLBAR", "tweenPosition", kWholeText},
    {"SCROLLBAR", "dragThreshold", kDistance},
    {"SCROLLBAR", "dragThresholdTestingX", kDistance},
    {"SCROLLBAR", "dragThresholdTestingY", kDistance},
    {"SCROLLBAR", "dragPosition", kDistance},
    {"SCROLLBAR", "movingEventsPerSecond", kRate},
    {"SCROLLBAR", "movingEventsAccumulator", kSeconds},
    {"SCROLLBAR", "movingLastPosition", kDistance},
    {"SCROLLBAR", "snapTime", kSeconds},
    {"SCROLLBAR", "snapAmplitude", kDistance},
    {"SCROLLBAR", "snapOvershoot", kDistance},
    {"SCROLLBAR", "snapPeriod", kDistance},
    {"SCROLLBAR", "snapBezierCurve", kWholeText},
    {"SCROLLBAR", "backgroundRadius", kDistance},
    {"SCROLLBAR", "backgroundCornerSteps", kBarSteps},
    {"SCROLLBAR", "backgroundBorderWidth", kLineWidth},
    {"SCROLLBAR", "barMargin", kDistance},
    {"SCROLLBAR", "barRadius", kDistance},
    {"SCROLLBAR", "barCornerSteps", kBarSteps},
    {"SCROLLBAR", "barBorderWidth", kLineWidth},
    {"SCROLLBAR", "barGripBorderWidth", kLineWidth},
    {"SCROLLBAR", "scrollArrowsButtonMargin", kDistance},
    {"SCROLLBAR", "scrollArrowsButtonRadius", kDistance},
    {"SCROLLBAR", "scrollArrowsButtonCornerSteps", kBarSteps},
    {"SCROLLBAR", "scrollArrowsButtonBorderWidth", kLineWidth},
    {"SCROLLBAR", "scrollArrowsIconBorderWidth", kLineWidth},

    {"LAYOUT", "gridLineSize", kInteger},
    {"LAYOUT", "leftPadding", kDistance},
    {"LAYOUT", "topPadding", kDistance},
    {"LAYOUT", "rightPadding", kDistance},
    {"LAYOUT", "bottomPadding", kDistance},
    {"LAYOUT", "horizontalSpacing", kDistance},
    {"LAYOUT", "verticalSpacing", kDistance},

    {"IMAGE", "source", kWholeText},
    {"IMAGE", "imageCacheBank", kCacheBank},
    {"IMAGE", "borderLeft", kDistance},
    {"IMAGE", "borderTop", kDistance},
    {"IMAGE", "borderRight", kDistance},
    {"IMAGE", "borderBottom", kDistance},

    // Stops past the cut are not read, as those past their count (ZGradient).
    {"GRADIENT", "gradient", kCutText},
    {"GRADIENT", "orientation", kInteger},
};

std::string keyOf(std::string_view kind, std::string_view name)
{
    std::string key(kind);
    key += '.';
    key += name;
    return key;
}

// Each kind of the row with its name.
std::vector<std::pair<std::string, std::string>> expanded(const Row& row)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::string_view kinds = row.kinds;
    for (size_t at = 0; at < kinds.size();) {
        const size_t end = std::min(kinds.find(' ', at), kinds.size());
        pairs.emplace_back(std::string(kinds.substr(at, end - at)), row.name);
        at = end + 1;
    }
    return pairs;
}

const std::unordered_map<std::string, ZValueRange>& rangesByKey()
{
    static const std::unordered_map<std::string, ZValueRange> ranges = [] {
        std::unordered_map<std::string, ZValueRange> table;
        for (const Row& row : kRows)
            for (const auto& [kind, name] : expanded(row))
                table.emplace(keyOf(kind, name), row.range);
        return table;
    }();
    return ranges;
}

} // namespace

ZValueRange attributeRange(std::string_view kind, std::string_view name)
{
    const auto& ranges = rangesByKey();
    const auto found = ranges.find(keyOf(kind, name));
    return found == ranges.end() ? ZValueRange{} : found->second;
}

ZValueRange customAttributeRange()
{
    return kWholeText;
}

std::vector<std::pair<std::string, std::string>> attributeRangeRows()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Row& row : kRows)
        for (auto& pair : expanded(row))
            rows.push_back(std::move(pair));
    return rows;
}
