// The art and widget helpers of the match screen: its pictures from the common banks, their
// sizes in design units, and the buttons' shown and input states.
#pragma once

class Image;
class ViewButton;

// A picture of the multi-resolution bank, or of the native bank; null when it is missing.
Image* viewArt(const char* name);
Image* viewNativeArt(const char* name);
// A picture's size in design units (0 without one).
double designWidthOf(const Image* image);
double designHeightOf(const Image* image);

// A button on the native sheet centred at (x, y), hit by the picture's rectangle widened by
// the margins (the top one on the left, right and top).
void initViewButton(ViewButton& button, Image* image, int x, int y, int margin, int bottomMargin);
// Shown buttons are drawn; enabled ones also take the pointer.
void setButtonState(ViewButton& button, bool shown, bool enabled);
// Keeps the button as shown or hidden and only turns its input on or off.
void setButtonInput(ViewButton& button, bool enabled);
