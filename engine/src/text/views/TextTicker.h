// A one-line scrolling text (a marquee) that moves from right to left through a band of fixed
// width: characters enter whole at the right and drop off at the left, and a colour code that
// has scrolled off stays in effect for what follows. When everything has passed it starts
// again from the first character. Game thread only.
#pragma once

#include <string>

class AFont;

class TextTicker {
public:
    // "No colour code dropped yet".
    static constexpr int kNoColorCode = 255;

    TextTicker() { Reset(); }

    // width: the band, in the font's units; speed: units per second.
    void Setup(AFont* font, const char* text, int virtualCoordinates, double width, double speed);
    // Replaces the text and starts again.
    void SetText(const char* text);
    // Takes effect from where the ticker stands.
    void SetSpeed(double newSpeed) { speed = newSpeed; }
    void SetPaused(bool on) { paused = on; }
    // Starts again from the first character with the same font, text, band and speed.
    void Restart();
    void Update(double dt);
    // The band spans x .. x + width; y is passed to the font as it is.
    void Draw(double x, double y);
    void Reset();

    const std::string& GetWindow() const { return window; }
    double GetPosition() const { return position; }
    int GetColorCode() const { return colorCode; }

private:
    // The lookahead becomes the window plus the next visible character (and the colour codes
    // before it).
    void fill();
    // Drops the window's first character (a colour code with its escape), and the lookahead's.
    void dropFirst();
    // Removes the first character of the text, a colour escape as one; answers the code of a
    // removed escape, or -1.
    int removeFirst(std::string& text) const;
    double measure(const std::string& text) const;

    AFont* font = nullptr;
    double width = 0, speed = 0;
    std::string text;
    int virtualCoordinates = 0;
    std::string window;
    double windowWidth = 0;
    size_t windowEnd = 0; // byte of the text after the window
    int colorCode = kNoColorCode;
    double position = 0, slack = 0;
    std::string lookahead;
    double lookaheadWidth = 0;
    size_t lookaheadEnd = 0;
    double nextWidth = 0;
    bool paused = false;
};
