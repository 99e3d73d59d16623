// The game camera: the one scroller through which the terrain is shown above the instrument
// panel. Its zoom follows the engine setting "game.terrainZoomMode" (0: a whole multiple of
// the pixel zoom a little above the fit width, 1: the multiple of the pixel zoom nearest the
// view's width, 2: the fit width); the screen-lock setting pins every zoom to 1.
#pragma once

#include "graphics/raster/ClipRect.h"

class Matrix4;
class ViewScroller;

ViewScroller& getGameCamera();

// Read from the engine store at start-up; both default to 0.
void setGameCameraSettings(int zoomMode, bool screenLock);
int getTerrainZoomMode();

// Content of the terrain's size, then the layout; the terrain and every weapon object are then
// drawn through the camera.
void setupGameCamera();
// Fits the view rectangle between the safe area's sides, the top of the screen and the top of
// the panel; called again whenever the screen or its safe area changes. The camera, resting or
// in flight, is carried over: the old screen's overview and play zooms become the new one's.
void layoutGameCamera();
// The zoom of modes 0 and 1, cached until the next layout.
double computePixelZoom();
// The zoom the game plays at.
double cameraZoom();
// The panel's height in design units; 0 before the panel's art is loaded.
double panelDesignHeight();
// The smallest zoom the layout allows: the whole width (or the whole terrain) in view.
double overviewZoom();
// Flies the camera over the duration to the content point at the overview zoom. A layout during
// the flight (as during any other) carries it to the new screen's zooms and limits.
void flyToOverview(double seconds, double x, double y);
void updateGameCamera(double dt);
// The camera's rows across the full screen width, in screen pixels.
ClipRect gameClipRect();
// Clips drawing to gameClipRect, or stops clipping.
void setGameClip(bool on);
// A locked camera ignores drags, pinches and keys.
void setGameCameraLocked(bool locked);
// The camera's terrain-to-screen transform as the camera stands now. The pointer stays valid
// for the whole run, so what keeps it (the effects of the weapon objects' emitters) follows
// the camera as each step and each frame bring the matrix up to date.
const Matrix4* gameCameraTransform();

// The zoom choice itself, from the pixel zoom p, the fit-width zoom f and the view's width
// in design units.
double choosePixelZoom(int mode, double p, double f, double viewWidth);
