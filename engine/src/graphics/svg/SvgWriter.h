// Writes a small SVG document: path elements, optionally inside groups that carry a style, in
// a document of a given size. Turning bare path data into a whole document lets the one SVG
// reader read it.
#pragma once

#include <string>

class SvgWriter {
public:
    // The style attributes a group can carry, in the order they are written.
    enum Style {
        Opacity,
        Stroke,
        StrokeWidth,
        StrokeLinejoin,
        StrokeLinecap,
        StrokeDasharray,
        StrokeOpacity,
        Fill,
        FillOpacity,
        FillRule,
        TextAnchor,
        FontSize,
        FontFamily,
        Transform,
        StyleCount
    };

    // Sets one style attribute (empty: not written); the next path opens a group with the
    // styles, closing the group before.
    void SetStyle(Style style, const std::string& value);
    // Appends a path element with the data; false for no data.
    bool AddPath(const char* pathData);
    // Appends a group start tag carrying every style that is set.
    void OpenGroup();
    // The whole document; a size below 0 takes the writer's own (0 unless set).
    void WriteDocument(std::string& out, double documentWidth, double documentHeight) const;
    void Reset();

private:
    std::string body;
    double width = 0, height = 0;
    bool noGroupOpen = true;
    bool stylePending = false;
    std::string styles[StyleCount];
};
