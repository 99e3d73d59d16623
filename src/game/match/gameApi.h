// What the weapon objects and the weapon scripts reach of the match besides the tanks and the
// terrain's pixels: damage and scoring with the floating damage numbers, the terrain texture
// that follows every change of the terrain, and the game's sound effects. Game thread only.
#pragma once

#include <cstdint>

struct PixelRing;
class StateHash;
class ViewScroller;

// Damage to tank n, credited as points to the side whose turn it is (to the other side while
// damage is inverted), kept within the shot's cap, with a floating number. Nothing for an
// amount of 0 or less.
void tankDamage(int32_t n, int32_t amount);
void invertDamage(bool flag);
bool isDamageInverted();
// Both sides' totals of the shot back to 0 and both caps to cap.
void resetShotDamage(int32_t cap);

// The floating damage numbers: cleared with their sway counter at a game start, freed at its
// end, risen and swayed once a step of the match (which lets those out of sight go), drawn
// every frame.
void clearDamageNumbers();
void freeDamageNumbers();
void updateDamageNumbers();
int32_t totalDamageNumbers();
// The number at a place of the list (in the order they were born): where it was born and its
// value; false past the last.
bool damageNumberAt(int32_t index, double& x, double& y, int32_t& value);

// The terrain texture mirrors the terrain's colour image; every change of the image or the
// mask is followed by updateTerrainBackground on the changed rectangle, which the next
// refreshTerrainTexture uploads. Without a texture (no display) the marks are dropped. The
// objects texture is made and freed with it.
void createTerrainTexture();
void freeTerrainTexture();
void refreshTerrainTexture();
void updateTerrainBackground(int32_t x, int32_t y, int32_t w, int32_t h);
// The texture's GL index, -1 without one.
int terrainTextureIndex();

// The objects texture: a square the match screen draws the weapon objects into, one texel a
// terrain pixel, then lays over the terrain through the camera, so objects scale with the
// terrain. Made with the terrain texture when the display can draw; -1 without one.
constexpr int OBJECTS_TEXTURE_SIZE = 1024;
// Where terrain row 0 lies in the objects texture.
constexpr int OBJECTS_LAYOUT_TOP = 425;
int objectsRenderTarget();
// While the objects are drawn into their texture, terrain points map to its fixed layout
// (x unchanged, y + OBJECTS_LAYOUT_TOP) instead of through the terrain view.
void setObjectsLayout(bool on);

// The view through which terrain pixels reach the screen (the match screen's camera); without
// one a terrain pixel is a screen pixel.
void setTerrainView(const ViewScroller* view);
const ViewScroller* terrainView();
double terrainToScreenX(double x);
double terrainToScreenY(double y);
// When the view shows the terrain's bottom edge above its own bottom, the terrain and all on it
// are lowered to sit on the view's bottom: by this many screen pixels (0 otherwise).
double terrainViewDrop();
// The thickest line a weapon object draws: the sizes of squares, trails and background trails
// are held to it, as the packs' sections give them and where scripts change them.
constexpr int32_t MAX_DRAW_SIZE = 32;
// A line of squares of side size + 1 (size held to MAX_DRAW_SIZE) into the open point batch,
// cut to the terrain, each pixel once while the ring remembers it, in the colour and opacity
// given.
void plotThickLine(PixelRing& seen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t size, double r, double g,
                   double b, double a);
// Draws the terrain texture through the terrain view.
void drawTerrainTexture();
// Lays the objects texture over the terrain through the terrain view (premultiplied alpha),
// lowered by yOffset screen pixels.
void drawObjectsTexture(double yOffset);
// Draws the damage numbers with the common bitmap font.
void drawDamageNumbers();

// Plays a loaded sound effect; the button click only while button clicks are not silenced
// (the main setting "silenceButtonSfx").
void playSfx(int handle);

// The shot's damage totals and the inverted flag.
void hashGameApi(StateHash& hash);
