/*
 * Forwards drawing, texture, clipping and batch calls to the single H3DOpenGL object, and stands
 * between it and the callers while OpenGL is not the graphics mode. The drawing calls test only
 * the mode and otherwise do nothing or answer false. Calls that create, change or free textures,
 * begin or present a frame, or switch the render target also wait while the app is suspended, and
 * the texture and frame ones among them assert the game thread. Blend modes are numbers here,
 * translated through a table into factors and an equation for the back end.
 */
#include "cp_3d.h"

#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cmath>

namespace {

bool inGL()
{
    return cp_getGraphicsMode() == CP_GRAPHICS_OPENGL;
}

H3DOpenGL& gl()
{
    return H3DOpenGL::Get();
}

struct BlendModeEntry {
    int source, destination, equation;
};

// The row number is the mode taken by cp_3d_setBlendMode. With equation 0 the result is source *
// first factor + target * second factor: in row 1 a source of 1.0 at alpha 0.25 over 0.4 gives
// 0.25 + 0.3 = 0.55. Row 6 yields 2 * source * target, so a source of 0.5 leaves the target as it
// was.
constexpr BlendModeEntry kBlendModes[8] = {
    {GL_ONE, GL_ZERO, 3},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0},
    {GL_ONE, GL_ONE, 0},
    {GL_SRC_ALPHA, GL_ONE, 0},
    {GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0},
    {GL_DST_COLOR, GL_ZERO, 0},
    {GL_DST_COLOR, GL_SRC_COLOR, 0},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0},
};

} // namespace

int cp_3d_getRenderer()
{
    return inGL() ? 0 : -1;
}

int cp_3d_getNumRenderers()
{
    return 1;
}

bool cp_3d_getRendererName(int, char* buffer)
{
    // The renderer number is ignored, as there is just one, and the graphics mode is not tested,
    // so this call reaches the back end in other modes too.
    return gl().GetRendererName(buffer);
}

void cp_3d_selectRenderer(const char*) {}

bool cp_3d_setGraphicsMode(const char*)
{
    // The name plays no part; the answer is whatever cp_setVideoMode returns.
    return cp_setVideoMode(0, 0, 32, 0);
}

bool cp_3d_reachesPixels()
{
    return inGL() && gl().ReachesPixels();
}

bool cp_3d_isReady()
{
    if (!inGL())
        return false;
    // The wait happens only once the mode is known to be OpenGL; a caller in another mode gets
    // false without blocking.
    cp_waitIfSuspended();
    return gl().IsReady();
}

void cp_3d_beginFrame()
{
    cp_assertGameThread("cp_3d_beginFrame");
    if (!inGL())
        return;
    cp_waitIfSuspended();
    gl().BeginFrame();
}

bool cp_3d_present()
{
    cp_assertGameThread("cp_3d_present");
    if (!inGL())
        return false;
    cp_waitIfSuspended();
    return gl().Present();
}

int cp_3d_createTexture(const void* pixels, int size)
{
    return cp_3d_createTexture(pixels, size, size);
}

int cp_3d_createTexture(const void* pixels, int width, int height)
{
    cp_assertGameThread("cp_3d_createTexture");
    // Waiting before the mode test means the mode is read as it stands after the wait, not as it
    // was when the call came in.
    cp_waitIfSuspended();
    if (!inGL()) {
        cp_consolePrintf("WARN: cp_3d_createTexture() with invalid graphicsMode\n");
        // -1 is the no-texture index, which RenderTarget tests for before it frees.
        return -1;
    }
    return gl().CreateTexture(pixels, width, height);
}

bool cp_3d_updateTexture(int texture, const void* pixels, int width, int height, int x, int y)
{
    cp_assertGameThread("cp_3d_updateTexture");
    cp_waitIfSuspended();
    if (!inGL()) {
        cp_consolePrintf("WARN: cp_3d_updateTexture() with invalid graphicsMode\n");
        return false;
    }
    return gl().UpdateTexture(texture, pixels, width, height, x, y);
}

void cp_3d_freeTexture(int texture)
{
    cp_assertGameThread("cp_3d_freeTexture");
    cp_waitIfSuspended();
    if (!inGL()) {
        cp_consolePrintf("WARN: cp_3d_freeTexture() with invalid graphicsMode\n");
        return;
    }
    gl().FreeTexture(texture);
}

bool cp_3d_isLiveTexture(int texture)
{
    // Neither waits nor asserts the thread, unlike the calls that change textures.
    return inGL() && gl().IsLiveTexture(texture);
}

int cp_3d_getTextureCount()
{
    return inGL() ? gl().GetTextureCount() : 0;
}

int cp_3d_getTextureMemory()
{
    return inGL() ? gl().GetTextureMemory() : 0;
}

std::vector<H3DOpenGL::TextureInfo> cp_3d_getTextureList()
{
    return inGL() ? gl().GetTextureList() : std::vector<H3DOpenGL::TextureInfo>{};
}

void cp_3d_setTextureFilter(int style)
{
    if (inGL())
        gl().SetTextureFilter(style);
}

int cp_3d_getTextureFilter()
{
    return inGL() ? gl().GetTextureFilter() : 0;
}

void cp_3d_setBlendFunc(int source, int destination, int equation)
{
    if (inGL())
        gl().SetBlend(source, destination, equation);
}

CP_BLENDFUNC cp_3d_getBlendFunc()
{
    // Equation 3 is off, so the neutral answer describes disabled blending.
    return inGL() ? gl().GetBlend() : CP_BLENDFUNC{0, 0, 3};
}

void cp_3d_setBlendMode(int mode)
{
    // Out-of-range modes leave the current blending, which also keeps the table index within its 8
    // rows.
    if (!inGL() || mode < 0 || mode > 7)
        return;
    const BlendModeEntry& e = kBlendModes[mode];
    gl().SetBlend(e.source, e.destination, e.equation);
}

int cp_3d_getBlendMode()
{
    if (!inGL())
        return 1;
    const CP_BLENDFUNC b = gl().GetBlend();
    if (b.source == GL_ONE && b.destination == GL_ZERO && b.equation == 3)
        return 0;
    if (b.source == GL_SRC_ALPHA && b.destination == GL_ONE_MINUS_SRC_ALPHA && b.equation == 2)
        return 4;
    // From here only equation 0 is left, so the tests below compare factors alone. A state they do
    // not match answers 8, a number cp_3d_setBlendMode ignores.
    if (b.equation != 0)
        return 8;
    if (b.source == GL_SRC_ALPHA && b.destination == GL_ONE_MINUS_SRC_ALPHA)
        return 1;
    if (b.source == GL_ONE && b.destination == GL_ONE)
        return 2;
    if (b.source == GL_SRC_ALPHA && b.destination == GL_ONE)
        return 3;
    return 8;
}

void cp_3d_clear(double r, double g, double b, double a)
{
    if (inGL())
        gl().Clear(r, g, b, a);
}

bool cp_3d_drawTexture(int texture, int sx1, int sy1, int sx2, int sy2, double x, double y, double angle,
                       double scaleX, double scaleY, double r, double g, double b, double a)
{
    if (!inGL())
        return false;
    // Angle and scales narrow to float while the position stays double, so large coordinates keep
    // their precision up to the back end.
    return gl().DrawTexture(texture, sx1, sy1, sx2, sy2, x, y, float(angle), float(scaleX), float(scaleY), r, g, b,
                            a);
}

bool cp_3d_drawTriangles(int texture, const double* texCoords, const double* positions, int count, double r,
                         double g, double b, double a)
{
    if (!inGL())
        return false;
    return gl().DrawTriangles(texture, texCoords, positions, count, r, g, b, a);
}

bool cp_3d_drawTrianglesColored(int texture, const double* texCoords, const double* positions,
                                const uint8_t* colors, int count)
{
    if (!inGL())
        return false;
    return gl().DrawTrianglesColored(texture, texCoords, positions, colors, count);
}

void cp_3d_drawPixel(int x, int y, double r, double g, double b, double a)
{
    if (inGL())
        gl().DrawPixel(float(x), float(y), r, g, b, a);
}

void cp_3d_drawLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    if (inGL())
        gl().DrawLine(x1, y1, x2, y2, r, g, b, a);
}

void cp_3d_fillRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    if (inGL())
        gl().FillRect(x1, y1, x2, y2, r, g, b, a);
}

void cp_3d_fillRectGradient(int x1, int y1, int x2, int y2, double r1, double g1, double b1, double a1, double r2,
                            double g2, double b2, double a2, double r3, double g3, double b3, double a3, double r4,
                            double g4, double b4, double a4)
{
    if (!inGL())
        return;
    // Four colours in argument order, r, g, b, a each, so corner n starts at index 4 * (n - 1):
    // corner 3 at 8.
    const double colors[16] = {r1, g1, b1, a1, r2, g2, b2, a2, r3, g3, b3, a3, r4, g4, b4, a4};
    gl().FillRectGradient(x1, y1, x2, y2, colors);
}

void cp_3d_fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double r1, double g1, double b1,
                    double a1, double r2, double g2, double b2, double a2, double r3, double g3, double b3, double a3,
                    double r4, double g4, double b4, double a4)
{
    if (!inGL())
        return;
    const int points[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    const double colors[16] = {r1, g1, b1, a1, r2, g2, b2, a2, r3, g3, b3, a3, r4, g4, b4, a4};
    gl().FillQuad(points, colors);
}

void cp_3d_drawPolygon(const int* points, int count, bool closed, double r, double g, double b, double a)
{
    if (inGL())
        gl().DrawPolygon(points, count, closed, r, g, b, a);
}

namespace {
int segmentCount(double segments)
{
    // Truncated to an integer; NaN and out-of-range values become no segments or the refused maximum.
    if (!(segments >= 1))
        return 0;
    // The limit is applied in double first, because casting a value beyond int is undefined. 12.9
    // becomes 12 and 1e12 becomes 2147483647. The negated test above also catches NaN, for which
    // segments < 1 would be false.
    return int(std::min(segments, 2147483647.0));
}
} // namespace

void cp_3d_drawCircle(int x, int y, double radius, double segments, double r, double g, double b, double a)
{
    if (inGL())
        gl().DrawCircle(segmentCount(segments), x, y, radius, r, g, b, a);
}

void cp_3d_fillCircle(int x, int y, double radius, double segments, double r, double g, double b, double a)
{
    if (inGL())
        gl().FillCircle(segmentCount(segments), x, y, radius, r, g, b, a);
}

void cp_3d_enableClipping(bool on)
{
    if (inGL())
        gl().EnableClipping(on);
}

void cp_3d_setClipRect(int x1, int y1, int x2, int y2)
{
    if (inGL())
        gl().SetClipRect(x1, y1, x2, y2);
}

void cp_3d_setClipRectF(double x1, double y1, double x2, double y2)
{
    // Cut toward zero, as an int cast cuts: 10.9 becomes 10 and -3.7 becomes -3, where floor would
    // give -4.
    if (inGL())
        gl().SetClipRect(std::trunc(x1), std::trunc(y1), std::trunc(x2), std::trunc(y2));
}

bool cp_3d_beginRenderToTexture(int texture)
{
    cp_waitIfSuspended();
    // False marks a picture that must be rasterised even in an unseen frame, since later frames
    // may read it.
    return inGL() && gl().BeginRenderToTexture(texture, false);
}

bool cp_3d_beginFrameRenderToTexture(int texture)
{
    cp_waitIfSuspended();
    return inGL() && gl().BeginRenderToTexture(texture, true);
}

void cp_3d_endRenderToTexture()
{
    cp_waitIfSuspended();
    if (inGL())
        gl().EndRenderToTexture();
}

void cp_3d_beginTextureBatch(int texture)
{
    // Begin, adds and end are forwarded one at a time without a check here that a batch is open,
    // so the caller keeps the order.
    if (inGL())
        gl().BeginTextureBatch(texture);
}

void cp_3d_batchTexture(int sx1, int sy1, int sx2, int sy2, int x, int y, double r, double g, double b, double a)
{
    if (inGL())
        gl().BatchTexture(sx1, sy1, sx2, sy2, x, y, r, g, b, a);
}

void cp_3d_batchTextureRotated(int sx1, int sy1, int sx2, int sy2, int x, int y, double angle, double scaleX,
                               double scaleY, double r, double g, double b, double a)
{
    if (inGL())
        gl().BatchTextureRotated(sx1, sy1, sx2, sy2, x, y, angle, scaleX, scaleY, r, g, b, a);
}

void cp_3d_endTextureBatch()
{
    if (inGL())
        gl().EndTextureBatch();
}

void cp_3d_beginPixelBatch()
{
    if (inGL())
        gl().BeginPixelBatch();
}

void cp_3d_batchPixel(int x, int y, double r, double g, double b, double a)
{
    if (inGL())
        gl().BatchPixel(x, y, r, g, b, a);
}

void cp_3d_endPixelBatch()
{
    if (inGL())
        gl().EndPixelBatch();
}

void cp_3d_beginRectBatch()
{
    if (inGL())
        gl().BeginRectBatch();
}

void cp_3d_batchRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    if (inGL())
        gl().BatchRect(x1, y1, x2, y2, r, g, b, a);
}

void cp_3d_endRectBatch()
{
    if (inGL())
        gl().EndRectBatch();
}

void cp_3d_beginLineBatch()
{
    if (inGL())
        gl().BeginLineBatch();
}

void cp_3d_batchLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    if (inGL())
        gl().BatchLine(x1, y1, x2, y2, r, g, b, a);
}

void cp_3d_endLineBatch()
{
    if (inGL())
        gl().EndLineBatch();
}

bool cp_3d_getSnapshot(CP_SNAPSHOT* snapshot)
{
    // The mode test short-circuits, so in another mode the snapshot struct stays unwritten and
    // only the false answer tells.
    return inGL() && gl().GetSnapshot(snapshot);
}

void cp_3d_freeSnapshot()
{
    if (inGL())
        gl().FreeSnapshot();
}
