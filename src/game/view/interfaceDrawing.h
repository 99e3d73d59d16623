// Drawing helpers that the game view and the menus share. Positions are design units of the
// common native sheet, turned into screen pixels here.
#pragma once

#include "core/math/shapes2d.h"
#include "graphics/raster/ClipRect.h"

#include <cstdint>
#include <vector>

class AFont;
class Image;

// Clears the screen and draws the backdrop picture, stretched across the width, with its
// fill colour below it, down to the screen row `bottom` (exclusive; -1 for the whole screen):
// a screen that covers its lower part draws no backdrop there. Leaves alpha blending on and
// clipping off.
void drawKVBackdrop(int bottom = -1);

// The number (at most its first two characters) on a round badge tinted with colour (red in
// the lowest byte, opacity in the highest), centred at (x, y); the text is drawn again offset
// by offset pixels on top of the badge.
void drawNumberBadge(int x, int y, int number, uint32_t color, AFont* font, int offset, double scale);
// "badge1" for one digit, "badge2" for anything else.
const char* badgeImageName(int number);

// The 33 screen points outlining a pill between two design corners: the left half circle from
// its bottom round to its top, then the right one from its top round to its bottom.
std::vector<Point2d> makePillPolygon(int x1, int y1, int x2, int y2);
// The same between two screen corners.
std::vector<Point2d> pillPolygonOnScreen(int left, int top, int right, int bottom);

// The rectangle of an image of the multi-resolution banks centred at (x, y), in design units.
ClipRect imageRectAt(int x, int y, const Image* image);
ClipRect imageRectAt(int x, int y, const Image* image, double artScale);
