// The start-up screen and the stand-by notice. Start-up loads for a while before any scene
// runs, so it draws and presents frames itself: the bumper (a picture with a green progress
// bar) after each of its steps, and the "please stand by" notice while the graphics are
// rebuilt. Game thread only.
#pragma once

// The picture, a file of the resource folder (or its variant that serves the scale at which
// the design size fits the safe area), and the bar's rectangle in screen pixels. The progress
// starts at 0. The picture is read at the first frame drawn that reaches pixels; one that
// cannot be read leaves the bar alone on black, with a log line.
void loadCommonBumper(const char* file, int x0, int y0, int x1, int y1, int designWidth, int designHeight);
// Draws and presents one frame: the picture centred at its own size, or larger where that
// leaves part of the screen bare, and the bar filled to the progress (0..100; 0 still shows
// a sliver). Answers the present's result.
bool drawCommonBumper(int progress);
int getCommonBumperProgress();
// The texture and the picture; a later draw shows the bar alone.
void freeCommonBumper();
// After the graphics were rebuilt (every texture is gone): the texture again from the picture;
// nothing, silently, once the bumper is freed.
void reformatCommonBumper();

// Draws "PLEASE STAND BY..." in the vector font across a quarter of the screen's width at its
// centre, clearing the screen first when asked, and presents it at once. Answers the present's
// result.
bool showCommonPleaseStandBy(bool clear);
