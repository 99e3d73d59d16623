// Fills a screen rectangle with copies of one sprite-sheet picture laid edge to edge, and
// scrolls the pattern in steps at a fixed rate, clipped to the rectangle. On either axis the
// picture can be stretched to the rectangle instead of tiled, and each tile scaled by a whole
// factor; the scrolling can be held to a time window of the roller's own clock. The intro
// stacks sixteen of them for its copper bars. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class Image;
class SpriteSheet;

class ImageRoller {
public:
    // One vertex of the triangles: its texture, position (pixels) and texture coordinates.
    struct Vertex {
        int32_t texture;
        double x, y, u, v;
    };

    // The picture of the sheet, with every setting at its default: rectangle (0, 0, 256, 256),
    // nearest filtering, alpha blending, tiling with factor 1, white, no scroll, 60 steps of 1
    // pixel a second on each axis, no time window.
    void SetImage(SpriteSheet* sheet, Image* image);
    void SetRect(double x, double y, double width, double height);
    void SetFilter(int filter) { textureFilter = filter; }
    void SetBlendMode(int mode) { blendMode = mode; }
    void SetFit(bool fitWidthOn, bool fitHeightOn);
    void SetRepeat(int x, int y);
    void SetColor(double r, double g, double b, double a);
    void SetScrollX(double pixels) { scrollX = pixels; }
    void SetScrollY(double pixels) { scrollY = pixels; }
    // A rate of 0 steps never.
    void SetScrollSpeedX(double stepsPerSecond, double step);
    void SetScrollSpeedY(double stepsPerSecond, double step);
    void SetStartTime(bool enabled, double seconds);
    void SetEndTime(bool enabled, double seconds);

    void Update(double dt);
    // The tiled triangles for the current scroll (rebuilt from the sheet when its texture
    // changed).
    void BuildTiles();
    void Draw();

    double GetScrollX() const { return scrollX; }
    double GetScrollY() const { return scrollY; }
    double GetClock() const { return clock; }
    const std::vector<Vertex>& GetTiles() const { return tiles; }

private:
    struct Axis {
        double stepsPerSecond = 60, step = 1, accumulator = 0;
    };

    void BuildBase();
    int32_t CurrentTexture() const;
    bool IsScrolling() const;
    // The whole steps of the axis's rate in dt.
    static double Advance(Axis& axis, double dt);

    SpriteSheet* sheet = nullptr;
    Image* image = nullptr;
    int32_t x = 0, y = 0, width = 256, height = 256;
    int textureFilter = 1;
    int blendMode = 1;
    bool fitWidth = false, fitHeight = false;
    int repeatX = 1, repeatY = 1;
    double red = 1, green = 1, blue = 1, alpha = 1;
    double scrollX = 0, scrollY = 0;
    Axis axisX, axisY;
    bool startEnabled = false, endEnabled = false;
    double startTime = 0, endTime = 0;
    double clock = 0;
    std::vector<Vertex> base;
    std::vector<Vertex> tiles;
    int32_t baseTexture = -1;
    bool rebuild = true;
};
