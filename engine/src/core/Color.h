// An RGBA colour of four doubles (nominally 0 to 1) with its packed form and its CSS-like
// text forms: "#RRGGBBAA", "#RRGGBB", "#RGBA", "#RGB", "rgba(r, g, b, a)", "rgb(r, g, b)",
// the percent forms of both, and the colour names.
#pragma once

#include <cstdint>
#include <string>

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    uint32_t ToPacked() const;
    void FromPacked(uint32_t packed);

    // A component times 255, truncated toward zero.
    int GetRed() const;
    int GetGreen() const;
    int GetBlue() const;
    int GetAlpha() const;

    // Forms 1 to 8 in the order listed above; 9: the name of the nearest named colour;
    // any other form gives "".
    std::string ToString(int form) const;

    // True when the text is one of the forms (a name in any case); otherwise false and the
    // colour is left as it was. Numbers are not limited: rgb(300, 0, 0) gives a red above 1.
    bool Parse(const std::string& text);

    // Component by component, exactly.
    bool operator==(const Color& other) const = default;
};
