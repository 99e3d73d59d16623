/*
 * Draws the backdrop and number badges and computes pill outlines and picture rectangles, taking
 * design positions to screen pixels through the common native sheet where needed. Drawing goes
 * through shared state: the backdrop ends with a fixed blend mode and clipping off, while the
 * badge puts back the sheet's transform and the font's spacing and virtual coordinates that it
 * changes.
 */
#include "interfaceDrawing.h"

#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/AFont.h"
#include "text/fonts/BitFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The fill under the backdrop: the colour its gradient ends in.
constexpr double kFillRed = 0.4549019607843137;
constexpr double kFillBlue = 0.6745098039215687;

// Degrees to radians with the game's value of pi.
constexpr double kRadiansPerDegree = 3.1415927 / 180.0;

} // namespace

void drawKVBackdrop(int bottom)
{
    // The bank is asked on the first call only, and its answer, null included, is kept for the
    // whole run.
    static Image* backdrop = getCommonNativeBank().GetImage("kvbackdrop");
    const SpriteSheet& sheet = getCommonNativeSheet();
    cp_3d_setBlendMode(0);
    cp_3d_clear(0, 0, 0, 1);
    if (!backdrop || backdrop->width <= 0 || backdrop->height <= 0) {
        cp_3d_setBlendMode(1);
        return;
    }
    const int screenWidth = cp_getScreenWidth();
    // Turns the exclusive bottom into the last row drawn: 600 gives 599, and a value beyond the
    // screen stops at its last row.
    const int lastRow = bottom < 0 ? cp_getScreenHeight() - 1 : std::min(bottom, cp_getScreenHeight()) - 1;
    const double scaleX = screenWidth / backdrop->width + 2;
    // Makes the picture 480 design units high, whatever its own pixel height.
    const double scaleY = sheet.ScaleY(1) * 480 / backdrop->height;
    // The fill starts at the picture's lower edge: centre row 340 plus half of 480 is design row
    // 580.
    const int fillTop = int(sheet.ToScreenY(340) + scaleY * backdrop->height * 0.5);
    if (fillTop <= lastRow)
        cp_3d_fillRect(0, fillTop, screenWidth - 1, lastRow, kFillRed, 0, kFillBlue, 1);
    // The picture is opaque: drawn without blending, the renderer need not read the screen
    // under it, which on a software renderer is a good part of a full-screen layer's cost.
    cp_3d_enableClipping(true);
    cp_3d_setClipRect(0, 0, screenWidth - 1, lastRow);
    backdrop->Draw(400, 340, 0, scaleX, scaleY, 1, 1, 1, 1);
    cp_3d_enableClipping(false);
    cp_3d_setBlendMode(1);
}

const char* badgeImageName(int number)
{
    // A negative number needs room for its sign, so it takes the same badge as two digits.
    return number >= 0 && number <= 9 ? "badge1" : "badge2";
}

void drawNumberBadge(int x, int y, int number, uint32_t color, AFont* font, int offset, double scale)
{
    if (!font)
        return;
    // Room for two characters and the terminator: 123 is cut to "12", while -5 fits whole.
    char text[3];
    std::snprintf(text, sizeof text, "%d", number);

    SpriteSheet& sheet = getCommonNativeSheet();
    BitFont* bitFont = dynamic_cast<BitFont*>(font);
    font->ResetDrawState();
    if (bitFont)
        bitFont->SetSVGMetrics(1);
    // The font is shared with other drawing, so the values changed here are put back at the end.
    const int virtualCoordinates = font->GetVirtualCoordinates();
    const int spacing = font->GetCharacterSpacing();
    font->SetCharacterSpacing(1);
    font->SetVirtualCoordinates(0);
    font->SetJustification(2);

    const int halfHeight = int(std::floor(font->StringHeight(text) * 0.5 + 0.5));
    // This first drawing serves to measure: the badge is centred on the rectangle the text really
    // covered, then hides it.
    const ClipRect area = font->Draw(int(sheet.ToScreenX(x)), int(sheet.ToScreenY(y)) - halfHeight, text);
    const int cx = (area.x1 + area.x2) / 2;
    const int cy = (area.y1 + area.y2) / 2;

    if (const Image* badge = getCommonNativeBank().GetImage(badgeImageName(number))) {
        const bool transform = sheet.IsTransformEnabled();
        // The centre is already in screen pixels; with the transform on, the sheet would convert
        // it a second time.
        sheet.SetTransformEnabled(false);
        badge->Draw(cx, cy, 0, scale, scale, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                    ((color >> 16) & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
        sheet.SetTransformEnabled(transform);
    }
    font->Draw(cx + offset, int(cy - halfHeight + offset), text);

    font->SetVirtualCoordinates(virtualCoordinates);
    if (bitFont)
        bitFont->SetSVGMetrics(0);
    font->SetCharacterSpacing(spacing);
}

std::vector<Point2d> makePillPolygon(int x1, int y1, int x2, int y2)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    return pillPolygonOnScreen(int(sheet.ToScreenX(x1)), int(sheet.ToScreenY(y1)), int(sheet.ToScreenX(x2)),
                               int(sheet.ToScreenY(y2)));
}

std::vector<Point2d> pillPolygonOnScreen(int left, int top, int right, int bottom)
{
    // Rows are inclusive: top 10 and bottom 29 make 20 rows, a radius of 10 and a centre at 20.
    const int r = (bottom - top + 1) / 2;
    const int cy = top + r;
    std::vector<Point2d> points(33);
    for (int k = 0; k < 16; ++k) {
        // Sixteen steps of 12 degrees run from 0 to 180, from (left, cy + r) round to (left, cy -
        // r). The half circles lie outside the corners, so the pill is wider than left to right by
        // a radius at each end.
        const double a = 12 * k * kRadiansPerDegree;
        points[size_t(k)] = {left - r * std::sin(a), cy + r * std::cos(a)};
    }
    points[16] = {double(right), double(cy - r)};
    // Mirrors the left half in reverse order, so the outline continues downwards: a point 5 to the
    // left of left lands 5 to the right of right, and index 32 closes at the bottom.
    for (int k = 15; k >= 0; --k)
        points[size_t(32 - k)] = {right + (left - points[size_t(k)].x), points[size_t(k)].y};
    return points;
}

ClipRect imageRectAt(int x, int y, const Image* image, double artScale)
{
    // Without a picture or a usable scale the rectangle shrinks to the point itself.
    if (!image || artScale <= 0)
        return {x, y, x, y};
    // A picture 100 pixels wide at scale 2, centred at x 400, spans 375 to 425.
    const double halfWidth = image->width / artScale / 2;
    const double halfHeight = image->height / artScale / 2;
    return {int(x - halfWidth), int(y - halfHeight), int(x + halfWidth), int(y + halfHeight)};
}

ClipRect imageRectAt(int x, int y, const Image* image)
{
    return imageRectAt(x, y, image, image ? loadedCommonMultiresbankfileScaleFactor() : 1);
}
