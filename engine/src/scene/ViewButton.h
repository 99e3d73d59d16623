// An image button of the game's hand-built screens: one picture, an optional second picture
// laid over it while pressed, and up to nine rectangles that react to the pointer. The owner
// calls Update every frame and polls WasClicked. A click needs a press that began inside a hit
// rectangle and stayed inside until the release. Coordinates are design units of the sheet.
#pragma once

#include "graphics/raster/ClipRect.h"

#include <cstdint>

class Image;
class SpriteSheet;

class ViewButton {
public:
    // Hit rectangles that count; a tenth slot takes later additions and is never read.
    static constexpr int kMaxHitRects = 9;

    struct DrawParams {
        double angle = 0;
        double scaleX = 1, scaleY = 1;
        double red = 1, green = 1, blue = 1, alpha = 1;
    };

    // One hit rectangle around the picture, widened by the margins; the sheet is the image's.
    void Init(Image* image, Image* pressedImage, int x, int y, int margin, int bottomMargin);
    void InitRect(Image* image, Image* pressedImage, const SpriteSheet* sheet, int x, int y, int x1, int y1, int x2,
                  int y2);
    // Clears the button, then as InitRect with the image's sheet (none without an image).
    void Reinit(Image* image, Image* pressedImage, int x, int y, int x1, int y1, int x2, int y2);

    void AddHitRect(int x1, int y1, int x2, int y2);
    void ClearHitRects() { hitRectCount = 0; }
    void SetImage(Image* newImage) { image = newImage; }
    Image* GetImage() const { return image; }
    void SetImageParams(double angle, double scaleX, double scaleY, double red, double green, double blue,
                        double alpha);
    void SetPressedParams(int offsetX, int offsetY, double angle, double scaleX, double scaleY, double red,
                          double green, double blue, double alpha);
    void SetPlace(int x, int y, int x1, int y1, int x2, int y2);
    // A new position forgets the press in progress and an untaken click.
    void SetX(int value);
    void SetY(int value);
    int GetX() const { return x; }
    int GetY() const { return y; }
    void SetEnabled(int value);
    void SetPassive(int value);
    bool IsEnabled() const { return enabled != 0; }
    bool IsPassive() const { return passive != 0; }
    bool IsPressed() const { return pressed; }

    bool HitTest(int px, int py) const;
    void Update();
    // Takes the click: true once per click.
    bool WasClicked();
    // Layer 0 draws both pictures, 1 the picture only, 2 the pressed picture only.
    void Draw(int layer) const;

private:
    bool insideAny(int px, int py) const;

    int32_t enabled = 0;
    Image* image = nullptr;
    Image* pressedImage = nullptr;
    const SpriteSheet* sheet = nullptr;
    int32_t x = 0, y = 0;
    int32_t hitRectCount = 0;
    ClipRect hitRects[kMaxHitRects + 1] = {};
    DrawParams params;
    int32_t pressedOffsetX = 0, pressedOffsetY = 0;
    DrawParams pressedParams;
    int32_t passive = 0;
    bool held = false;
    bool pressed = false;
    bool clicked = false;
};
