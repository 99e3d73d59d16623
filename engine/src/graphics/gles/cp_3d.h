// The drawing interface: everything that reaches the screen goes through these calls. Each
// one draws only in graphics mode 3 (OpenGL ES) and otherwise answers a neutral value.
// Coordinates are pixels of the current target, origin top left, y down; colours are doubles
// 0..1; filled and clip rectangles are two inclusive corners; texture source rectangles are
// pixel edges (end exclusive); textures are indices, -1 for none.
#pragma once

#include "graphics/gles/H3DOpenGL.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <vector>

struct CP_SNAPSHOT {
    uint8_t* pixels; // owned by the back end until the next snapshot or cp_3d_freeSnapshot
    int32_t width;
    int32_t height;
    int32_t pitch;
    PixelFormat format;
};

using CP_BLENDFUNC = H3DOpenGL::BlendState;

// Renderer and frame.
int cp_3d_getRenderer();
int cp_3d_getNumRenderers();
bool cp_3d_getRendererName(int renderer, char* buffer); // buffer of at least 255 characters
void cp_3d_selectRenderer(const char* name);
bool cp_3d_setGraphicsMode(const char* name);
bool cp_3d_isReady();
// False while what is drawn now reaches no pixels (a frame the view leaves unseen): work done
// only for the picture can wait for a frame that is drawn.
bool cp_3d_reachesPixels();
void cp_3d_beginFrame();
bool cp_3d_present();

// Textures: 32-bit RGBA rows, top row first; sizes are powers of two.
int cp_3d_createTexture(const void* pixels, int size);
int cp_3d_createTexture(const void* pixels, int width, int height);
bool cp_3d_updateTexture(int texture, const void* pixels, int width, int height, int x, int y);
void cp_3d_freeTexture(int texture);
// False for an index never handed out, freed, or lost with the graphics (a reset frees them all).
bool cp_3d_isLiveTexture(int texture);
int cp_3d_getTextureCount();
int cp_3d_getTextureMemory();
std::vector<H3DOpenGL::TextureInfo> cp_3d_getTextureList();
void cp_3d_setTextureFilter(int style); // 0 automatic, 1 nearest, 2 linear
int cp_3d_getTextureFilter();

// Blending. Equations: 0 add, 1 subtract, 2 reverse subtract, 3 off.
void cp_3d_setBlendFunc(int source, int destination, int equation);
CP_BLENDFUNC cp_3d_getBlendFunc();
void cp_3d_setBlendMode(int mode);
int cp_3d_getBlendMode();

// Drawing.
void cp_3d_clear(double r, double g, double b, double a);
bool cp_3d_drawTexture(int texture, int sx1, int sy1, int sx2, int sy2, double x, double y, double angle,
                       double scaleX, double scaleY, double r, double g, double b, double a);
bool cp_3d_drawTriangles(int texture, const double* texCoords, const double* positions, int count, double r,
                         double g, double b, double a);
bool cp_3d_drawTrianglesColored(int texture, const double* texCoords, const double* positions,
                                const uint8_t* colors, int count);
void cp_3d_drawPixel(int x, int y, double r, double g, double b, double a);
void cp_3d_drawLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
void cp_3d_fillRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
void cp_3d_fillRectGradient(int x1, int y1, int x2, int y2, double r1, double g1, double b1, double a1, double r2,
                            double g2, double b2, double a2, double r3, double g3, double b3, double a3, double r4,
                            double g4, double b4, double a4);
void cp_3d_fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double r1, double g1, double b1,
                    double a1, double r2, double g2, double b2, double a2, double r3, double g3, double b3, double a3,
                    double r4, double g4, double b4, double a4);
void cp_3d_drawPolygon(const int* points, int count, bool closed, double r, double g, double b, double a);
void cp_3d_drawCircle(int x, int y, double radius, double segments, double r, double g, double b, double a);
void cp_3d_fillCircle(int x, int y, double radius, double segments, double r, double g, double b, double a);

// Clipping and render to texture.
void cp_3d_enableClipping(bool on);
void cp_3d_setClipRect(int x1, int y1, int x2, int y2);
// The same for edges reckoned in floating point, which content can put anywhere: each is cut to
// a whole pixel as a cast to int would, without the cast's overflow, and one that is no number
// counts as 0.
void cp_3d_setClipRectF(double x1, double y1, double x2, double y2);
bool cp_3d_beginRenderToTexture(int texture);
// For a picture cleared and drawn anew in every frame, read only within that frame: while the
// screen leaves the frame unseen, its draws are built as ever but not rasterised.
bool cp_3d_beginFrameRenderToTexture(int texture);
void cp_3d_endRenderToTexture();

// Batches: begin, any number of adds, end.
void cp_3d_beginTextureBatch(int texture);
void cp_3d_batchTexture(int sx1, int sy1, int sx2, int sy2, int x, int y, double r, double g, double b, double a);
void cp_3d_batchTextureRotated(int sx1, int sy1, int sx2, int sy2, int x, int y, double angle, double scaleX,
                               double scaleY, double r, double g, double b, double a);
void cp_3d_endTextureBatch();
void cp_3d_beginPixelBatch();
void cp_3d_batchPixel(int x, int y, double r, double g, double b, double a);
void cp_3d_endPixelBatch();
void cp_3d_beginRectBatch();
void cp_3d_batchRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
void cp_3d_endRectBatch();
void cp_3d_beginLineBatch();
void cp_3d_batchLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
void cp_3d_endLineBatch();

// Reads the whole current target back, rows from top to bottom.
bool cp_3d_getSnapshot(CP_SNAPSHOT* snapshot);
void cp_3d_freeSnapshot();
