/*
 * Turns the pointer's state, read once per Update, into a press and then a click that waits until
 * WasClicked takes it. One of the Init methods sets the pictures, the hit rectangles and the sheet
 * whose design units the pointer is read in. Update compares the mouse button with the state it
 * kept from the call before, so that only a fresh press inside a hit rectangle counts. The setters
 * drop whatever part of that state their change makes stale, and Draw shows the second picture
 * while the press lasts.
 */
#include "ViewButton.h"

#include "designPointer.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_inputstate.h"

void ViewButton::InitRect(Image* newImage, Image* newPressedImage, const SpriteSheet* newSheet, int newX, int newY,
                          int x1, int y1, int x2, int y2)
{
    image = newImage;
    pressedImage = newPressedImage;
    sheet = newSheet;
    x = newX;
    y = newY;
    hitRectCount = 1;
    hitRects[0] = {x1, y1, x2, y2};
    enabled = 1;
    passive = 0;
    params = DrawParams{};
    pressedParams = DrawParams{};
    pressed = false;
    clicked = false;
    // A press already down when the button appears never clicks it.
    held = cp_inputGetMouseButton();
}

void ViewButton::Init(Image* newImage, Image* newPressedImage, int newX, int newY, int margin, int bottomMargin)
{
    // Picture sizes are divided by the sheet's content scale to give design units. A width of 200
    // at scale 2 gives w = 50, so x = 300 with a margin of 10 reacts from 240 to 360.
    const SpriteSheet* imageSheet = newImage ? newImage->sheet : nullptr;
    double contentScale = imageSheet ? imageSheet->GetContentScale() : 1.0;
    if (!(contentScale > 0))
        contentScale = 1.0;
    const int w = newImage ? int((newImage->width / 2) / contentScale) : 0;
    const int h = newImage ? int((newImage->height / 2) / contentScale) : 0;
    InitRect(newImage, newPressedImage, imageSheet, newX, newY, newX - w - margin, newY - h - margin, newX + w + margin,
             newY + h + bottomMargin);
}

void ViewButton::Reinit(Image* newImage, Image* newPressedImage, int newX, int newY, int x1, int y1, int x2, int y2)
{
    *this = ViewButton{};
    // The reset before this also zeroes the pressed offsets, which InitRect leaves as they are.
    InitRect(newImage, newPressedImage, newImage ? newImage->sheet : nullptr, newX, newY, x1, y1, x2, y2);
}

void ViewButton::AddHitRect(int x1, int y1, int x2, int y2)
{
    hitRects[hitRectCount] = {x1, y1, x2, y2};
    if (hitRectCount < kMaxHitRects)
        ++hitRectCount;
}

void ViewButton::SetImageParams(double angle, double scaleX, double scaleY, double red, double green, double blue,
                                double alpha)
{
    params = {angle, scaleX, scaleY, red, green, blue, alpha};
}

void ViewButton::SetPressedParams(int offsetX, int offsetY, double angle, double scaleX, double scaleY, double red,
                                  double green, double blue, double alpha)
{
    pressedOffsetX = offsetX;
    pressedOffsetY = offsetY;
    pressedParams = {angle, scaleX, scaleY, red, green, blue, alpha};
}

void ViewButton::SetPlace(int newX, int newY, int x1, int y1, int x2, int y2)
{
    x = newX;
    y = newY;
    // Only the first rectangle moves; added ones stay, and the count is unchanged.
    hitRects[0] = {x1, y1, x2, y2};
}

void ViewButton::SetX(int value)
{
    // An owner may set the same place every frame without breaking a press. The hit rectangles do
    // not follow the picture.
    if (value == x)
        return;
    x = value;
    held = pressed = clicked = false;
}

void ViewButton::SetY(int value)
{
    if (value == y)
        return;
    y = value;
    held = pressed = clicked = false;
}

void ViewButton::SetEnabled(int value)
{
    enabled = value;
    if (!value)
        pressed = clicked = false;
}

void ViewButton::SetPassive(int value)
{
    // An untaken click survives here, unlike in SetEnabled, and WasClicked still hands it out.
    passive = value;
    if (value)
        pressed = false;
}

bool ViewButton::insideAny(int px, int py) const
{
    for (int i = 0; i < hitRectCount; ++i) {
        const ClipRect& r = hitRects[i];
        if (px >= r.x1 && px <= r.x2 && py >= r.y1 && py <= r.y2)
            return true;
    }
    return false;
}

bool ViewButton::HitTest(int px, int py) const
{
    return enabled && !passive && insideAny(px, py);
}

void ViewButton::Update()
{
    if (!enabled || passive)
        return;
    const IntPoint p = getDesignPointer(sheet);
    if (cp_inputGetMouseButton()) {
        // Only the change from up to down can start a press, so a pointer dragged in with the
        // button down does nothing.
        if (!held)
            pressed = insideAny(p.x, p.y);
        held = true;
    } else {
        held = false;
        // The release goes by the press as the last Update left it, so this must run before the
        // leaving check below.
        if (pressed) {
            pressed = false;
            clicked = true;
        }
    }
    // Leaving the button cancels the press; coming back does not restore it.
    if (!insideAny(p.x, p.y))
        pressed = false;
}

bool ViewButton::WasClicked()
{
    if (!enabled)
        return false;
    const bool result = clicked;
    clicked = false;
    return result;
}

void ViewButton::Draw(int layer) const
{
    if (!enabled)
        return;
    if ((layer == 0 || layer == 1) && image) {
        cp_3d_setBlendMode(1);
        image->Draw(x, y, params.angle, params.scaleX, params.scaleY, params.red, params.green, params.blue,
                    params.alpha);
    }
    if ((layer == 0 || layer == 2) && pressed && pressedImage) {
        cp_3d_setBlendMode(3);
        pressedImage->Draw(x + pressedOffsetX, y + pressedOffsetY, pressedParams.angle, pressedParams.scaleX,
                           pressedParams.scaleY, pressedParams.red, pressedParams.green, pressedParams.blue,
                           pressedParams.alpha);
    }
    // Mode 1 is left set for whatever is drawn next.
    cp_3d_setBlendMode(1);
}
