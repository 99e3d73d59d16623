/*
 * Draws 2D shapes and textures through OpenGL ES 1 with arrays kept in client memory, as the
 * display backend that the single instance registers when it is constructed. Init must run before
 * drawing: it sets the GL state that the fields then mirror, so later calls send only what
 * changed. A draw picks an array mode, binds and filters its texture where it has one, sets the
 * pointers and ends in drawArrays, which drops the geometry when the frame reaches no pixels.
 * Batches gather vertices in fixed arrays and are drawn when full or ended. Textures are known by
 * slot indices that are not reused, and an empty one gets its storage at first use.
 */
#include "H3DOpenGL.h"

#include "core/math/Matrix4.h"
#include "platform/display/GlesExtensions.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/cp_glview.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The scratch buffer's size at the start: 327680 bytes, room for 10240 triangle records of 32
// bytes before it has to grow.
constexpr size_t kScratchStart = 0x50000;
// A circle asking for more segments than this is refused whole, not drawn with fewer, which bounds
// the vertex array made for each call.
constexpr int kMaxSegments = 65536;
// Farther from the origin than any target's edge, and still exact in a float.
constexpr int kFarEdge = 1 << 24;

GlesExtensions g_ext;
// Set before the load is tried, so a failed load is not tried again by a later Init and its
// message comes once.
bool g_extLoaded = false;
// One flag serves all unknown factors: only the first is logged, since a draw loop would otherwise
// fill the log. The equation flag works alike.
bool g_factorReported = false;
bool g_equationReported = false;

// The order r, g, b, a in memory is what a colour pointer of four unsigned bytes reads, whatever
// the machine's byte order.
void toBytes(uint8_t out[4], double r, double g, double b, double a)
{
    out[0] = H3DOpenGL::ColorByte(r);
    out[1] = H3DOpenGL::ColorByte(g);
    out[2] = H3DOpenGL::ColorByte(b);
    out[3] = H3DOpenGL::ColorByte(a);
}

// Clamps where a bare cast would wrap: 40000 becomes 32767 and stays off to the right, instead of
// turning up at -25536 on the left.
int16_t toShort(int v)
{
    return int16_t(std::clamp(v, -32768, 32767));
}

// A truncated circle coordinate as a 16-bit vertex; NaN (a zero product with an infinite
// radius) becomes 0 rather than an undefined conversion.
int16_t truncatedShort(double v)
{
    if (!(v == v))
        return 0;
    // Truncation goes toward zero, so 2.7 gives 2 and -2.7 gives -2. The clamp comes before the
    // cast and turns an infinite value into the nearest limit.
    return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), so a whole-pixel width survives
// rounding wherever the shape stands; rounding away from zero would stretch one that spans the
// origin.
float roundPixel(double v)
{
    return float(std::floor(v + 0.5));
}

bool isPowerOfTwoSize(int v)
{
    // Clearing the lowest set bit leaves nothing of a power of two: 64 & 63 is 0, while 48 & 47 is
    // 32. Zero would pass that test, hence the first condition.
    return v > 0 && (v & (v - 1)) == 0;
}

// Factors are taken as GL's own numbers. Those outside the accepted set become GL_ZERO, so
// glBlendFunc is not handed an invalid enum, which it would reject and keep the previous factors.
GLenum blendFactor(int32_t factor)
{
    if (factor == GL_ZERO || factor == GL_ONE || (factor >= 0x300 && factor <= 0x307))
        return GLenum(factor);
    if (!g_factorReported) {
        g_factorReported = true;
        cp_log("H3DOpenGL: no OpenGL blend factor for %i\n", factor);
    }
    return GL_ZERO;
}

// Maps the engine's 0, 1 and 2 to GL's equations. The value 3 means blending off and is handled by
// SetBlend before it gets here; other values fall back to adding.
GLenum blendEquationOf(int32_t equation)
{
    switch (equation) {
    case 0:
        return GL_FUNC_ADD_OES;
    case 1:
        return GL_FUNC_SUBTRACT_OES;
    case 2:
        return GL_FUNC_REVERSE_SUBTRACT_OES;
    default:
        if (!g_equationReported) {
            g_equationReported = true;
            cp_log("H3DOpenGL: no OpenGL equation factor for %i\n", equation);
        }
        return GL_FUNC_ADD_OES;
    }
}

void finishGl()
{
    // Blocks until the GL commands issued so far are complete, which glFlush would not do.
    glFinish();
}

bool displayInit(int width, int height, int bitsPerPixel)
{
    return H3DOpenGL::Get().Init(width, height, bitsPerPixel);
}

void displayShutdown()
{
    H3DOpenGL::Get().Shutdown();
}

PixelFormat displayFormat()
{
    return H3DOpenGL::Get().GetScreenFormat();
}

// The table holds plain function pointers, so the three functions above reach the instance through
// Get. The destructor compares its address to tell whether this backend is still the installed
// one.
constexpr CP_DISPLAY_BACKEND kDisplayBackend = {displayInit, displayShutdown, displayFormat};

H3DOpenGL g_instance;

// Errors left by earlier calls, dropped so that the next check sees only its own call's.
void dropPendingErrors()
{
    // GL may hold more than one error flag and each call clears one, so a single call might leave
    // an old error to be blamed on the next check.
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

H3DOpenGL& H3DOpenGL::Get()
{
    return g_instance;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127, and only 1 or more gives 255. NaN
// fails the first comparison and gives 0.
uint8_t H3DOpenGL::ColorByte(double v)
{
    // Out-of-range values would be undefined in the conversion; callers keep them in 0..1.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return uint8_t(v * 255);
}

H3DOpenGL::H3DOpenGL()
{
    // Steps of pi/16 make 32 points around the circle, with k = 8 at a quarter turn. DrawCircle
    // reads them when asked for exactly 32 segments.
    for (int k = 0; k < 32; ++k) {
        unitCircle[k][0] = float(std::cos(k * M_PI / 16));
        unitCircle[k][1] = float(std::sin(k * M_PI / 16));
    }
    cp_setDisplayBackend(&kDisplayBackend);
}

H3DOpenGL::~H3DOpenGL()
{
    // At exit no thread holds the context any more, so the GL objects go with the context.
    // Not ready, the calls of objects destroyed after this one do nothing.
    ready = false;
    // Another backend may have been installed since the constructor ran; that one is left in
    // place.
    if (cp_getDisplayBackend() == &kDisplayBackend)
        cp_setDisplayBackend(nullptr);
}

// Changes the bookkeeping alone and makes no GL calls, so Shutdown has to come first, while the GL
// names are still known and ready is still set. Init then sets the states that differ from these
// values.
void H3DOpenGL::resetFields()
{
    glView = nullptr;
    ready = false;
    width = height = 0;
    bitsPerPixel = 0;
    screenFormat = {};
    // The dead slots stay: an owner that frees its index from before the reset must not hit a
    // texture created since, so indices are never handed out twice.
    textureMemory = textureCount = 0;
    boundTexture = -1;
    arrayMode = 0;
    snapshotPixels.clear();
    filterStyle = 0;
    blendSource = blendDestination = kFactorUnset;
    blendEquation = 3;
    viewportWidth = viewportHeight = 0;
    renderingToTexture = frameScopedTarget = false;
    savedWidth = savedHeight = 0;
    batchTextureWidth = batchTextureHeight = 0;
    batchTexture = -1;
    quadCount = pointCount = rectCount = lineCount = 0;
    scratch.clear();
}

// A call while already running is a full restart: textures and batched vertices are lost, and old
// indices stop being live. The GL context has to be current on the calling thread, since GL calls
// follow at once. The result is true in every case, even when framebuffer objects are missing.
bool H3DOpenGL::Init(int w, int h, int bpp)
{
    if (ready) {
        // Whoever holds a texture finds it gone (cp_3d_isLiveTexture) and makes it again.
        if (textureCount > 0)
            cp_log("H3DOpenGL: started again on a %i x %i screen; the %i textures of the last start are gone\n", w,
                   h, textureCount);
        Shutdown();
        resetFields();
    }
    glView = cp_getGLView();
    if (!g_extLoaded) {
        g_extLoaded = true;
        if (!g_ext.Load())
            cp_log("H3DOpenGL: framebuffer objects are not available; rendering to textures is off\n");
        if (!g_ext.blendEquation)
            cp_log("H3DOpenGL: blend equations are not available; blending always adds\n");
    }
    // Needs both the view and the loaded extensions from the lines above, and comes before the
    // clear below so that the clear lands in the view's framebuffer.
    bindViewFramebuffer();

    width = viewportWidth = w;
    height = viewportHeight = h;
    loadScreenProjection();

    // Vertex positions are an array in every draw, so this one stays enabled. Texture coordinates,
    // colours and texturing start off, which is the state that arrayMode 3 stands for further
    // down.
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glClearColor(0, 0, 0, 1);
    glShadeModel(GL_SMOOTH);

    // The masks put red in the lowest byte and alpha in the highest, matching the RGBA bytes
    // glReadPixels delivers when read as a little-endian 32-bit value. The format is 32 bits
    // whatever bpp says.
    PixelFormat::Set(screenFormat, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    if (g_ext.HasFramebuffers() && !offscreenFramebuffer)
        g_ext.genFramebuffers(1, &offscreenFramebuffer);
    scratch.assign(kScratchStart, 0);

    glClear(GL_COLOR_BUFFER_BIT);
    ready = true;
    // Records the array states set above. Left at another value, setArrayMode could take a mode
    // for already set and skip the calls it needs.
    arrayMode = 3;
    renderingToTexture = frameScopedTarget = false;
    bitsPerPixel = bpp;
    batchTexture = -1;
    quadCount = pointCount = rectCount = lineCount = 0;

    // The value 3 means blending is off, so it is enabled here and the factors are forgotten,
    // which makes the next test send them. The start always ends with adding and ordinary alpha
    // blending.
    if (blendEquation != 0) {
        if (blendEquation == 3) {
            glEnable(GL_BLEND);
            blendSource = blendDestination = kFactorUnset;
        }
        if (g_ext.blendEquation)
            g_ext.blendEquation(GL_FUNC_ADD_OES);
        blendEquation = 0;
    }
    if (blendSource != GL_SRC_ALPHA || blendDestination != GL_ONE_MINUS_SRC_ALPHA) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        blendSource = GL_SRC_ALPHA;
        blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    }
    cp_setParkHook(finishGl);
    return true;
}

// Needs the context still current, as it deletes GL objects. A second call returns at once because
// ready is already false.
void H3DOpenGL::Shutdown()
{
    if (!ready)
        return;
    // Must come before ready is cleared, since EndRenderToTexture does nothing when not ready and
    // the view's framebuffer would stay unbound.
    if (renderingToTexture)
        EndRenderToTexture();
    ready = false;
    filterStyle = 0;
    if (offscreenFramebuffer && g_ext.HasFramebuffers())
        g_ext.deleteFramebuffers(1, &offscreenFramebuffer);
    offscreenFramebuffer = 0;
    // Slots are marked unused but kept in the list, so an index from before the shutdown is seen
    // as dead by IsLiveTexture.
    for (Texture& t : textures) {
        if (t.used) {
            glDeleteTextures(1, &t.name);
            t.used = false;
        }
    }
    textureMemory = textureCount = 0;
    // The next start may be on a new context, whose states are GL's defaults: what this one
    // was last told is forgotten, so the start sets the blending and arrays again.
    boundTexture = -1;
    arrayMode = 0;
    blendSource = blendDestination = kFactorUnset;
    blendEquation = 3;
    batchTexture = -1;
    quadCount = pointCount = rectCount = lineCount = 0;
    // Clearing alone would keep the capacity; shrink_to_fit asks for the memory back.
    scratch.clear();
    scratch.shrink_to_fit();
    snapshotPixels.clear();
    snapshotPixels.shrink_to_fit();
}

// Before Init and after Shutdown this is a default-made format, not the one last used.
PixelFormat H3DOpenGL::GetScreenFormat() const
{
    return ready ? screenFormat : PixelFormat{};
}

// Resets the modelview matrix for the frame and leaves it as the current matrix, which the circle
// draws rely on for their translations. It does not clear the screen.
void H3DOpenGL::BeginFrame()
{
    if (!ready)
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool H3DOpenGL::Present()
{
    if (!ready)
        return false;
    // Having no view counts as a failed present, with the same message and result as a view that
    // reports failure.
    if (!glView || !glView->present()) {
        cp_log("present renderbuffer FAILED\n");
        return false;
    }
    return true;
}

// The buffer must hold at least 255 bytes, as that many are zeroed before the name is copied. A
// null buffer writes nothing and still returns true.
bool H3DOpenGL::GetRendererName(char* buffer)
{
    if (!buffer)
        return true;
    std::memset(buffer, 0, 255);
    std::strcpy(buffer, "opengl");
    return true;
}

// Adds the screen to the textures' count: 1024 x 768 at 32 bits adds 3145728 bytes. Textures count
// in full from their creation, even while their storage is still waiting.
int H3DOpenGL::GetTextureMemory() const
{
    if (!ready)
        return 0;
    return textureMemory + width * height * bitsPerPixel / 8;
}

// The reported number is the slot index, the same one callers draw with, so gaps show where
// textures were freed.
std::vector<H3DOpenGL::TextureInfo> H3DOpenGL::GetTextureList() const
{
    std::vector<TextureInfo> list;
    if (!ready)
        return list;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].used)
            list.push_back({int32_t(i), textures[i].width, textures[i].height, textures[i].bytes});
    return list;
}

// The range is tested before the slot is read, so -1 and any other number may be asked about. A
// freed slot stays in the list with used false.
bool H3DOpenGL::IsLiveTexture(int index) const
{
    return index >= 0 && size_t(index) < textures.size() && textures[size_t(index)].used;
}

// Returns the new slot's index, or -1 with the counts unchanged. Both sides must be powers of two,
// and pixels, when given, are w * h tightly packed RGBA values. Null pixels make an empty texture.
int H3DOpenGL::CreateTexture(const void* pixels, int w, int h)
{
    if (!ready || !isPowerOfTwoSize(w) || !isPowerOfTwoSize(h))
        return -1;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (w > maxSize || h > maxSize) {
        cp_log("H3DOpenGL: texture of %i x %i is larger than %i\n", w, h, maxSize);
        return -1;
    }
    // The byte counts are 32-bit: a texture they cannot count is refused.
    if (int64_t(w) * h * 4 > INT32_MAX - int64_t(textureMemory)) {
        cp_log("H3DOpenGL: texture of %i x %i does not fit the texture memory count\n", w, h);
        return -1;
    }
    dropPendingErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    // Binds directly because the texture has no slot yet, so bindTexture could not find it;
    // boundTexture is brought up to date at the end.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL's default minifying filter expects mipmaps. With only level 0 supplied the texture would
    // be incomplete and would not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // An empty texture is often never drawn (a run that leaves its frames out) or is fully
    // drawn over first; its storage waits for its first use (giveStorage).
    if (pixels)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (glGetError() != GL_NO_ERROR) {
        cp_log("H3DOpenGL: unable to create a texture of %i x %i\n", w, h);
        glDeleteTextures(1, &name);
        // Deleting the bound name makes GL bind texture 0, so the remembered binding no longer
        // holds.
        boundTexture = -1;
        return -1;
    }
    const int index = int(textures.size());
    // The filter -1 equals no GL filter, so the first chooseFilter sends its choice. The last
    // field records whether the pixels above already gave the texture its storage.
    textures.push_back({true, name, w, h, w * h * 4, -1, pixels != nullptr});
    textureMemory += w * h * 4;
    ++textureCount;
    boundTexture = index;
    return index;
}

// Replaces a rectangle of w x h tightly packed RGBA pixels with its first row at texel row y. A
// rectangle reaching over an edge is refused whole, not cut.
bool H3DOpenGL::UpdateTexture(int index, const void* pixels, int w, int h, int x, int y)
{
    if (!ready || !IsLiveTexture(index))
        return false;
    Texture& t = textures[size_t(index)];
    // The limits are written as subtractions because x + w could overflow an int. In a texture 256
    // wide, x = 200 leaves room for w up to 56.
    if (!pixels || w <= 0 || h <= 0 || x < 0 || y < 0 || w > t.width - x || h > t.height - y) {
        cp_log("H3DOpenGL: update of %i x %i at (%i, %i) does not fit texture %i (%i x %i)\n", w, h, x, y, index,
               t.width, t.height);
        return false;
    }
    bindTexture(index);
    // bindTexture leaves the storage out when the frame reaches no pixels, but an upload must be
    // kept for later frames, and glTexSubImage2D needs an image to write into.
    if (!t.storage)
        giveStorage(t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return true;
}

// Gives up the GL name and its share of the count, but the slot stays dead for good. Freeing an
// index twice, or one that was never live, does nothing.
void H3DOpenGL::FreeTexture(int index)
{
    if (!ready || !IsLiveTexture(index))
        return;
    Texture& t = textures[size_t(index)];
    glDeleteTextures(1, &t.name);
    textureMemory -= t.bytes;
    --textureCount;
    t.used = false;
    // GL falls back to texture 0 when the bound name is deleted. Without this, a new texture given
    // the same name would be bound only by luck of its index.
    if (boundTexture == index)
        boundTexture = -1;
}

// Style 0 lets each draw choose, 1 forces nearest, 2 forces linear, and other values leave
// textures as they are. It takes effect at a texture's next chooseFilter, and forgetting the
// binding makes the next draw bind again.
void H3DOpenGL::SetTextureFilter(int style)
{
    filterStyle = style;
    boundTexture = -1;
}

// Sends only what differs from the last call. Equation 3 turns blending off; any other turns it on
// when it was off.
void H3DOpenGL::SetBlend(int32_t source, int32_t destination, int32_t equation)
{
    if (equation != blendEquation) {
        if (equation == 3) {
            glDisable(GL_BLEND);
        } else {
            if (blendEquation == 3) {
                glEnable(GL_BLEND);
                // Forgetting the factors forces glBlendFunc below, so blending never resumes with
                // factors merely assumed to be current.
                blendSource = blendDestination = kFactorUnset;
            }
            const GLenum e = blendEquationOf(equation);
            if (g_ext.blendEquation)
                g_ext.blendEquation(e);
        }
        // The asked value is remembered, not the GL equation it was mapped to, so repeating an
        // unknown one counts as unchanged and sends nothing. The factors are remembered the same
        // way.
        blendEquation = equation;
    }
    if (source != blendSource || destination != blendDestination) {
        glBlendFunc(blendFactor(source), blendFactor(destination));
        blendSource = source;
        blendDestination = destination;
    }
}

// Mode 0 is a texture with one colour, 1 a texture with a colour per vertex, 2 colours per vertex
// without texture, and 3 one plain colour. An array left enabled by mistake would make
// glDrawArrays read through a stale pointer, so every draw comes through here first.
void H3DOpenGL::setArrayMode(int mode)
{
    if (mode == arrayMode)
        return;
    const bool textured = mode <= 1;
    const bool colors = mode == 1 || mode == 2;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // The next textured draw then binds its texture again, even when it is the one used last.
        boundTexture = -1;
    }
    if (colors)
        glEnableClientState(GL_COLOR_ARRAY);
    else
        glDisableClientState(GL_COLOR_ARRAY);
    arrayMode = mode;
}

// The index must be live, which callers check, as the slot is read without a test. The comparison
// with boundTexture saves the bind when consecutive draws share a texture.
void H3DOpenGL::bindTexture(int index)
{
    if (index != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, textures[size_t(index)].name);
        boundTexture = index;
    }
    // A draw that does not reach pixels does not read the texture either.
    Texture& t = textures[size_t(index)];
    if (!t.storage && ReachesPixels())
        giveStorage(t);
}

// Works on whatever texture is bound, so t must be bound first. The null pixels reserve memory
// whose contents are undefined until something is uploaded or drawn.
void H3DOpenGL::giveStorage(Texture& t)
{
    dropPendingErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR)
        cp_log("H3DOpenGL: no storage for a texture of %i x %i\n", t.width, t.height);
    // Set after a failure too, so the attempt and its message come once per texture and not at
    // every draw.
    t.storage = true;
}

// The texture must be bound already, because glTexParameteri changes the bound one.
// nearestWhenAutomatic counts only under style 0: DrawTexture asks for it when texels map one to
// one onto pixels.
void H3DOpenGL::chooseFilter(int index, bool nearestWhenAutomatic)
{
    GLint filter;
    switch (filterStyle) {
    case 0:
        filter = nearestWhenAutomatic ? GL_NEAREST : GL_LINEAR;
        break;
    case 1:
        filter = GL_NEAREST;
        break;
    case 2:
        filter = GL_LINEAR;
        break;
    default:
        return;
    }
    Texture& t = textures[size_t(index)];
    // Filters belong to the texture object in GL, so the last choice is remembered per texture and
    // survives binding others in between.
    if (t.filter != filter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        t.filter = filter;
    }
}

// Passing the height as the bottom edge turns the y axis over: (0, 0) is the top-left corner and y
// grows downward. Modelview is left as the current matrix, since later translations must not land
// in the projection.
void H3DOpenGL::loadScreenProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glOrthof(0, GLfloat(width), GLfloat(height), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Framebuffer 0 stands in when there is no view. Without the extension there is nothing to switch,
// and the current framebuffer stays.
void H3DOpenGL::bindViewFramebuffer()
{
    if (g_ext.HasFramebuffers())
        g_ext.bindFramebuffer(GL_FRAMEBUFFER_OES, glView ? glView->viewFramebuffer() : 0);
}

// The clear colour is set even in a frame that reaches no pixels, while the clear itself is
// skipped. An enabled clip rectangle limits the clear as well, as the scissor test applies to
// glClear.
void H3DOpenGL::Clear(double r, double g, double b, double a)
{
    if (!ready)
        return;
    glClearColor(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
    if (ReachesPixels())
        glClear(GL_COLOR_BUFFER_BIT);
}

// Yields the corners in the order bottom-left, top-left, top-right, bottom-right, with (x, y) as
// the centre. A 64 x 32 piece at (100, 50) gives (68, 66), (68, 34), (132, 34), (132, 66). The
// index must be live.
void H3DOpenGL::drawTexturedCorners(int index, int sx1, int sy1, int sx2, int sy2, double x, double y, float angle,
                                    float scaleX, float scaleY, float corners[8], float texCoords[8]) const
{
    // Subtracting as doubles keeps far apart int coordinates from overflowing.
    const float w = float(double(sx2) - sx1);
    const float h = float(double(sy2) - sy1);
    const float hw = w / 2;
    const float hh = h / 2;
    double p[4][2];
    if (angle == 0 && scaleX == 1 && scaleY == 1) {
        p[0][0] = x - hw, p[0][1] = y + hh;
        p[1][0] = x - hw, p[1][1] = y + hh - h;
        p[2][0] = x - hw + w, p[2][1] = y + hh - h;
        p[3][0] = x - hw + w, p[3][1] = y + hh;
    } else {
        Matrix4 m;
        m.Identity();
        if (scaleX != 1 || scaleY != 1)
            m.Scale(scaleX, scaleY, 1);
        if (angle != 0)
            m.RotateZ(angle * M_PI / 180);
        m.Translate(x, y, 0);
        // The corners lie around the origin so that scaling and turning work about the piece's
        // centre; the translation then carries it to (x, y).
        const double local[4][2] = {{-hw, hh}, {-hw, hh - h}, {w - hw, hh - h}, {w - hw, hh}};
        for (int i = 0; i < 4; ++i) {
            double v[4] = {local[i][0], local[i][1], 0, 1};
            m.TransformVector4(v);
            p[i][0] = v[0];
            p[i][1] = v[1];
        }
    }
    // Whole-pixel corners keep texels aligned with pixels. An odd width of 5 centred at 10 spans
    // 7.5 to 12.5, which becomes 8 to 13 and is still 5 wide.
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = roundPixel(p[i][0]);
        corners[2 * i + 1] = roundPixel(p[i][1]);
    }
    // Source pixels become fractions of the texture: pixel 32 of 128 is 0.25. The first pixel row
    // is t = 0, so the top edge takes the smaller t.
    const float tw = float(textures[size_t(index)].width);
    const float th = float(textures[size_t(index)].height);
    const float uLeft = float(sx1) / tw, uRight = float(sx2) / tw;
    const float tTop = float(sy1) / th, tBottom = float(sy2) / th;
    const float tc[8] = {uLeft, tBottom, uLeft, tTop, uRight, tTop, uRight, tBottom};
    std::memcpy(texCoords, tc, sizeof tc);
}

bool H3DOpenGL::DrawTexture(int index, int sx1, int sy1, int sx2, int sy2, double x, double y, float angle,
                            float scaleX, float scaleY, double r, double g, double b, double a)
{
    if (!ready)
        return false;
    if (!IsLiveTexture(index)) {
        cp_log("H3DOpenGL: DrawTexture with texture %i, which is not a live texture\n", index);
        return false;
    }
    setArrayMode(0);
    bindTexture(index);
    // A mirrored piece, with a scale of -1, still maps one texel to one pixel and so counts as
    // plain for the filter, although its corners are worked out through the matrix.
    const bool plain = angle == 0 && std::fabs(scaleX) == 1 && std::fabs(scaleY) == 1;
    chooseFilter(index, plain);

    float corners[8], tc[8];
    drawTexturedCorners(index, sx1, sy1, sx2, sy2, x, y, angle, scaleX, scaleY, corners, tc);
    // Triangles P1 P3 P0 and P1 P2 P3.
    static const int order[6] = {1, 3, 0, 1, 2, 3};
    float pos[12], tex[12];
    for (int i = 0; i < 6; ++i) {
        pos[2 * i] = corners[2 * order[i]];
        pos[2 * i + 1] = corners[2 * order[i] + 1];
        tex[2 * i] = tc[2 * order[i]];
        tex[2 * i + 1] = tc[2 * order[i] + 1];
    }
    // Set for every draw, because a draw with the colour array enabled leaves GL's current colour
    // undefined.
    glColor4f(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
    // The arrays are locals, which works because glDrawArrays reads client memory before it
    // returns. The pointers are stale after this call, so each draw sets its own.
    glVertexPointer(2, GL_FLOAT, 0, pos);
    glTexCoordPointer(2, GL_FLOAT, 0, tex);
    drawArrays(GL_TRIANGLES, 6);
    return true;
}

namespace {
// One interleaved vertex: 16 bytes of floats, 4 of colour and 12 of padding. The record's size is
// the stride given to GL, which steps over the padding.
struct TriangleRecord {
    float x, y, u, v;
    uint8_t color[4];
    uint8_t pad[12];
};
static_assert(sizeof(TriangleRecord) == 32, "triangle records are 32 bytes");

// Interleaves a triangle list into the scratch buffer, which grows to fit and never shrinks.
// colorStep 0 repeats one colour, 4 takes one per vertex.
TriangleRecord* fillTriangleRecords(std::vector<uint8_t>& scratch, const double* texCoords, const double* positions,
                                    const uint8_t* colors, int colorStep, int count)
{
    // Growing may move the buffer, so the returned pointer is good only until the next fill.
    // Missing texture coordinates are written as 0.
    const size_t need = size_t(count) * sizeof(TriangleRecord);
    if (scratch.size() < need)
        scratch.resize(need);
    auto* records = reinterpret_cast<TriangleRecord*>(scratch.data());
    for (int i = 0; i < count; ++i) {
        TriangleRecord& rec = records[i];
        rec.x = float(positions[2 * i]);
        rec.y = float(positions[2 * i + 1]);
        rec.u = texCoords ? float(texCoords[2 * i]) : 0;
        rec.v = texCoords ? float(texCoords[2 * i + 1]) : 0;
        std::memcpy(rec.color, colors + colorStep * i, 4);
    }
    return records;
}
} // namespace

// Draws count vertices as separate triangles in one colour; the index -1 means no texture. With a
// texture the colour goes through glColor4f, without one it is read from the records. Nothing to
// draw counts as success, while a dead texture gives false.
bool H3DOpenGL::DrawTriangles(int index, const double* texCoords, const double* positions, int count, double r,
                              double g, double b, double a)
{
    uint8_t color[4];
    toBytes(color, r, g, b, a);
    if (count <= 0 || !positions)
        return true;
    if (index != -1 && !IsLiveTexture(index)) {
        cp_log("H3DOpenGL: DrawTriangles with texture %i, which is not a live texture\n", index);
        return false;
    }
    TriangleRecord* records = fillTriangleRecords(scratch, texCoords, positions, color, 0, count);
    if (index != -1) {
        setArrayMode(0);
        bindTexture(index);
        chooseFilter(index, false);
    } else {
        setArrayMode(2);
    }
    glColor4f(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
    glVertexPointer(2, GL_FLOAT, sizeof(TriangleRecord), &records->x);
    if (index != -1)
        glTexCoordPointer(2, GL_FLOAT, sizeof(TriangleRecord), &records->u);
    else
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TriangleRecord), records->color);
    drawArrays(GL_TRIANGLES, count);
    return true;
}

// As DrawTriangles, but with four colour bytes per vertex, so the colour array is on with and
// without a texture and glColor4f is not needed.
bool H3DOpenGL::DrawTrianglesColored(int index, const double* texCoords, const double* positions,
                                     const uint8_t* colors, int count)
{
    if (count <= 0 || !positions || !colors)
        return true;
    if (index != -1 && !IsLiveTexture(index)) {
        cp_log("H3DOpenGL: DrawTrianglesColored with texture %i, which is not a live texture\n", index);
        return false;
    }
    TriangleRecord* records = fillTriangleRecords(scratch, texCoords, positions, colors, 4, count);
    if (index != -1) {
        setArrayMode(1);
        bindTexture(index);
        chooseFilter(index, false);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TriangleRecord), &records->u);
    } else {
        setArrayMode(2);
    }
    glVertexPointer(2, GL_FLOAT, sizeof(TriangleRecord), &records->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TriangleRecord), records->color);
    drawArrays(GL_TRIANGLES, count);
    return true;
}

void H3DOpenGL::DrawPixel(float x, float y, double r, double g, double b, double a)
{
    if (!ready)
        return;
    setArrayMode(2);
    // Half a pixel moves the point from the pixel's corner to its centre, so rounding cannot tip
    // it into a neighbour.
    const GLfloat pos[2] = {x + 0.5f, y + 0.5f};
    const GLfloat color[4] = {GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a)};
    glVertexPointer(2, GL_FLOAT, 0, pos);
    glColorPointer(4, GL_FLOAT, 0, color);
    drawArrays(GL_POINTS, 1);
}

void H3DOpenGL::DrawLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    if (!ready)
        return;
    FloatVertex v[2];
    lineEnds(x1, y1, x2, y2, v);
    toBytes(v[0].color, r, g, b, a);
    toBytes(v[1].color, r, g, b, a);
    drawFloatVertices(v, 2, GL_LINES);
}

// True for a texture target that is kept beyond the frame, when there is no view to ask, or when
// the view shows this frame. A frame-scoped target follows the screen, since its picture is only
// of use to a frame that is seen.
bool H3DOpenGL::ReachesPixels() const
{
    return (renderingToTexture && !frameScopedTarget) || !glView || glView->showsFrame();
}

// The one place where geometry is sent. Skipping here and not in the callers keeps the GL state
// and the remembered state in step through frames that are not shown.
void H3DOpenGL::drawArrays(unsigned primitive, int count)
{
    if (ReachesPixels())
        glDrawArrays(primitive, 0, count);
}

// Stride and offsets come from the struct, so colours and positions are read interleaved. The
// vertices must stay in place until the call returns, and no longer.
void H3DOpenGL::drawShortVertices(const ShortVertex* vertices, int count, unsigned primitive)
{
    setArrayMode(2);
    glVertexPointer(2, GL_SHORT, sizeof(ShortVertex), &vertices->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ShortVertex), vertices->color);
    drawArrays(primitive, count);
}

void H3DOpenGL::drawFloatVertices(const FloatVertex* vertices, int count, unsigned primitive)
{
    setArrayMode(2);
    glVertexPointer(2, GL_FLOAT, sizeof(FloatVertex), &vertices->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FloatVertex), vertices->color);
    drawArrays(primitive, count);
}

// A one-pixel line lights pixel (x1, y1), pixel (x2, y2) and the pixels between. The
// rasteriser leaves out the pixel in which a line ends, so the line goes on to just short of
// the centre of the pixel after the second; and it starts just before the first pixel's
// centre, because a start exactly on a centre is left out for some directions. A line of
// one point runs to the right.
void H3DOpenGL::lineEnds(int x1, int y1, int x2, int y2, FloatVertex v[2])
{
    // From (2, 3) to (5, 3) the step is (1, 0), so the line runs from x = 2.375 to 6.375 at y =
    // 3.5: it passes the centres of pixels 2 to 5 and stops before that of pixel 6.
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    const double steps = std::max(std::abs(dx), std::abs(dy));
    // One step along the line: a whole pixel along the longer axis.
    const double ux = steps > 0 ? dx / steps : 1;
    const double uy = steps > 0 ? dy / steps : 0;
    v[0].x = float(x1 + 0.5 - ux / 8);
    v[0].y = float(y1 + 0.5 - uy / 8);
    v[1].x = float(x2 + 0.5 + ux * 7 / 8);
    v[1].y = float(y2 + 0.5 + uy * 7 / 8);
}

namespace {
// The corners may come in any order and both belong to the rectangle, hence the 1 added on the far
// side: 10 and 19 give edges 10 and 20, ten pixels. INT32_MAX is passed on as it is, as adding 1
// would overflow; toShort clamps it anyway.
void rectEdges(int x1, int y1, int x2, int y2, int16_t& l, int16_t& t, int16_t& r, int16_t& b)
{
    l = toShort(std::min(x1, x2));
    r = toShort(std::max(x1, x2) == INT32_MAX ? INT32_MAX : std::max(x1, x2) + 1);
    t = toShort(std::min(y1, y2));
    b = toShort(std::max(y1, y2) == INT32_MAX ? INT32_MAX : std::max(y1, y2) + 1);
}
} // namespace

// Includes both corner pixels, so equal corners fill one pixel. The strip needs the vertices in
// zigzag order, left and right in turn, or its two triangles would not make up the rectangle.
void H3DOpenGL::FillRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    if (!ready)
        return;
    int16_t L, T, R, B;
    rectEdges(x1, y1, x2, y2, L, T, R, B);
    ShortVertex v[4] = {{L, T, {}}, {L, B, {}}, {R, T, {}}, {R, B, {}}};
    for (ShortVertex& vertex : v)
        toBytes(vertex.color, r, g, b, a);
    drawShortVertices(v, 4, GL_TRIANGLE_STRIP);
}

void H3DOpenGL::FillRectGradient(int x1, int y1, int x2, int y2, const double c[16])
{
    if (!ready)
        return;
    int16_t L, T, R, B;
    rectEdges(x1, y1, x2, y2, L, T, R, B);
    // Top-left, bottom-left, top-right, bottom-right.
    ShortVertex v[4] = {{L, T, {}}, {L, B, {}}, {R, T, {}}, {R, B, {}}};
    // The caller's four colours run top-left, top-right, bottom-left, bottom-right, while the
    // strip wants bottom-left second. So vertex 1 takes colour 2, which is c[8] to c[11].
    static const int colorOf[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        const double* k = c + 4 * colorOf[i];
        toBytes(v[i].color, k[0], k[1], k[2], k[3]);
    }
    drawShortVertices(v, 4, GL_TRIANGLE_STRIP);
}

// Takes four points as x, y pairs and four RGBA colours in the same order. The points are used as
// they stand, without the extra pixel FillRect adds on the far sides.
void H3DOpenGL::FillQuad(const int p[8], const double c[16])
{
    if (!ready)
        return;
    // P4, P1, P3, P2: the strip splits the quad along the diagonal from point 1 to point 3.
    static const int order[4] = {3, 0, 2, 1};
    ShortVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const int k = order[i];
        v[i].x = toShort(p[2 * k]);
        v[i].y = toShort(p[2 * k + 1]);
        toBytes(v[i].color, c[4 * k], c[4 * k + 1], c[4 * k + 2], c[4 * k + 3]);
    }
    drawShortVertices(v, 4, GL_TRIANGLE_STRIP);
}

// Joins the centres of the given pixels, and closed adds the side from the last point back to the
// first. Unlike DrawLine, the ends are not lengthened, so the last pixel of an open line is left
// to GL's own rule.
void H3DOpenGL::DrawPolygon(const int* pts, int count, bool closed, double r, double g, double b, double a)
{
    if (!ready || !pts || count <= 0)
        return;
    setArrayMode(3);
    glColor4f(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
    std::vector<GLfloat> pos(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        pos[2 * size_t(i)] = GLfloat(pts[2 * i]) + 0.5f;
        pos[2 * size_t(i) + 1] = GLfloat(pts[2 * i + 1]) + 0.5f;
    }
    glVertexPointer(2, GL_FLOAT, 0, pos.data());
    drawArrays(closed ? GL_LINE_LOOP : GL_LINE_STRIP, count);
}

void H3DOpenGL::DrawCircle(int segments, double x, double y, double radius, double r, double g, double b, double a)
{
    if (!ready || segments <= 0)
        return;
    if (segments > kMaxSegments) {
        cp_log("H3DOpenGL: circle of %i segments refused\n", segments);
        return;
    }
    setArrayMode(3);
    glColor4f(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
    std::vector<GLshort> pos(size_t(segments) * 2);
    for (int k = 0; k < segments; ++k) {
        double c, s;
        // The table saves the sines and cosines for this one count; other counts work out each
        // angle.
        if (segments == 32) {
            c = unitCircle[k][0];
            s = unitCircle[k][1];
        } else {
            const double angle = 2 * M_PI * k / segments;
            c = std::cos(angle);
            s = std::sin(angle);
        }
        // Offsets from the centre are cut to whole pixels toward it. With 4 segments and radius 10
        // the points are (10, 0), (0, 10), (-10, 0) and (0, -10).
        pos[2 * size_t(k)] = truncatedShort(c * radius);
        pos[2 * size_t(k) + 1] = truncatedShort(s * radius);
    }
    // The points are relative to the centre, so the matrix carries them to (x, y + 1). This relies
    // on modelview being the current matrix, as BeginFrame and both projection setups leave it.
    glTranslatef(GLfloat(x), GLfloat(y + 1), 0);
    glVertexPointer(2, GL_SHORT, 0, pos.data());
    drawArrays(GL_LINE_LOOP, segments);
    // Undoes the move with its opposite, or every later draw would be shifted by the circle's
    // position.
    glTranslatef(GLfloat(-x), GLfloat(-(y + 1)), 0);
}

void H3DOpenGL::FillCircle(int segments, double x, double y, double radius, double r, double g, double b, double a)
{
    if (!ready || segments <= 0)
        return;
    if (segments > kMaxSegments) {
        cp_log("H3DOpenGL: circle of %i segments refused\n", segments);
        return;
    }
    setArrayMode(3);
    glColor4f(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
    // A fan needs the centre, the rim points and the first rim point once more to close it: 8
    // segments take 10 vertices. The offsets stay floats here and are not cut to whole pixels as
    // in DrawCircle.
    std::vector<GLfloat> pos(size_t(segments + 2) * 2);
    pos[0] = pos[1] = 0;
    for (int k = 0; k < segments; ++k) {
        const double angle = 2 * M_PI * k / segments;
        pos[2 * size_t(k + 1)] = GLfloat(std::cos(angle) * radius);
        pos[2 * size_t(k + 1) + 1] = GLfloat(std::sin(angle) * radius);
    }
    // Repeats the point at angle 0, where the cosine is 1 and the sine 0, so the last slice meets
    // the first without a gap.
    pos[2 * size_t(segments + 1)] = GLfloat(radius);
    pos[2 * size_t(segments + 1) + 1] = 0;
    glTranslatef(GLfloat(x), GLfloat(y + 1), 0);
    glVertexPointer(2, GL_FLOAT, 0, pos.data());
    drawArrays(GL_TRIANGLE_FAN, segments + 2);
    glTranslatef(GLfloat(-x), GLfloat(-(y + 1)), 0);
}

// Only switches the scissor test; the rectangle set by SetClipRect is kept by GL while clipping is
// off.
void H3DOpenGL::EnableClipping(bool on)
{
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

// Both corners belong to the clip area and may come in any order. The box is worked out for the
// target of the moment, so it has to be set again after switching between the screen and a
// texture.
void H3DOpenGL::SetClipRect(double x1, double y1, double x2, double y2)
{
    // Edges far beyond any target are pulled in, so the box fits the library's integers; the
    // pixels that pass stay the same.
    auto bounded = [](double v) { return v == v ? std::clamp(v, -double(kFarEdge), double(kFarEdge)) : 0.0; };
    const double L = bounded(std::min(x1, x2)), R = bounded(std::max(x1, x2) + 1);
    const double T = bounded(std::min(y1, y2)), B = bounded(std::max(y1, y2) + 1);
    // GL counts scissor rows from the bottom. On a screen 600 high, rows 10 to 19 give T = 10 and
    // B = 20, so the box starts at 580 and is 10 high. In a texture target row y is already texel
    // row y, and no turning over is needed.
    const double Y = renderingToTexture ? T : viewportHeight - B;
    glScissor(GLint(L), GLint(Y), GLsizei(R - L), GLsizei(B - T));
}

// Redirects drawing into the texture until EndRenderToTexture. On false the target is not switched
// and drawing continues on the view. The texture's old contents are not cleared.
bool H3DOpenGL::BeginRenderToTexture(int index, bool frameScoped)
{
    if (!ready || !IsLiveTexture(index) || !g_ext.HasFramebuffers() || !offscreenFramebuffer)
        return false;
    Texture& t = textures[size_t(index)];
    // A picture drawn anew in each shown frame, in a frame nobody sees, reaches no pixels: a
    // target with no storage yet is left without it, and the draws go nowhere.
    const bool unseen = frameScoped && glView && !glView->showsFrame();
    if (!t.storage && !unseen) {
        bindTexture(index);
        // bindTexture may have given the storage already, or held back because the present target
        // reaches no pixels; the second test covers the latter.
        if (!t.storage)
            giveStorage(t);
    }
    // Without storage the framebuffer stays the view's, yet the target's sizes and projection are
    // still set below, so callers run the same way. ReachesPixels is false in that case, which
    // keeps their draws off the view.
    if (t.storage) {
        g_ext.bindFramebuffer(GL_FRAMEBUFFER_OES, offscreenFramebuffer);
        g_ext.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, t.name, 0);
        if (g_ext.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
            bindViewFramebuffer();
            return false;
        }
    }
    savedWidth = viewportWidth;
    savedHeight = viewportHeight;
    viewportWidth = t.width;
    viewportHeight = t.height;
    renderingToTexture = true;
    frameScopedTarget = frameScoped;
    glViewport(0, 0, t.width, t.height);

    // The net mapping is an orthographic projection left 0, right w, bottom 0, top h: drawing
    // row y lands in texel row y, the first row of the texture's pixel data.
    const GLfloat hw = GLfloat(t.width) / 2, hh = GLfloat(t.height) / 2;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // In a texture 256 high, row 0 is moved to -128, the bottom edge of the projection, and the
    // bottom of the viewport is texel row 0. The screen's projection has its top there instead.
    glOrthof(-hw, hw, -hh, hh, -1, 1);
    glScalef(1, 1, -1);
    glTranslatef(-hw, -hh, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

// Returns to the screen itself and not to an earlier target, so texture targets do not nest. The
// viewport fields go back too, as clipping and snapshots use them.
void H3DOpenGL::EndRenderToTexture()
{
    if (!ready)
        return;
    loadScreenProjection();
    bindViewFramebuffer();
    viewportWidth = width;
    viewportHeight = height;
    renderingToTexture = false;
    frameScopedTarget = false;
}

// Quads of an earlier batch that was not ended are dropped. After a dead texture batchTexture is
// -1, which makes the following adds do nothing, so callers need not check.
void H3DOpenGL::BeginTextureBatch(int index)
{
    quadCount = 0;
    if (!ready || !IsLiveTexture(index)) {
        cp_log("H3DOpenGL: texture batch on texture %i, which is not a live texture\n", index);
        batchTexture = -1;
        return;
    }
    batchTexture = index;
    setArrayMode(1);
    bindTexture(index);
    chooseFilter(index, false);
    batchTextureWidth = float(textures[size_t(index)].width);
    batchTextureHeight = float(textures[size_t(index)].height);
}

// Adds the same corners as an unrotated DrawTexture, worked out in floats. Nothing is drawn yet,
// so the texture must stay alive until the batch is ended.
void H3DOpenGL::BatchTexture(int sx1, int sy1, int sx2, int sy2, int x, int y, double r, double g, double b, double a)
{
    if (batchTexture < 0)
        return;
    const float w = float(double(sx2) - sx1), h = float(double(sy2) - sy1);
    const float hw = w / 2, hh = h / 2;
    const float L = std::floor(float(x) - hw + 0.5f);
    const float R = std::floor(float(x) - hw + w + 0.5f);
    const float B = std::floor(float(y) + hh + 0.5f);
    const float T = std::floor(float(y) + hh - h + 0.5f);
    const float uL = float(sx1) / batchTextureWidth, uR = float(sx2) / batchTextureWidth;
    const float tT = float(sy1) / batchTextureHeight, tB = float(sy2) / batchTextureHeight;
    // There is room for six more vertices, because quadAdded empties the array as soon as it is
    // full.
    QuadVertex* q = quads + quadCount * 6;
    const QuadVertex v[6] = {{L, B, uL, tB, {}}, {L, T, uL, tT, {}}, {R, B, uR, tB, {}},
                             {R, B, uR, tB, {}}, {L, T, uL, tT, {}}, {R, T, uR, tT, {}}};
    for (int i = 0; i < 6; ++i) {
        q[i] = v[i];
        toBytes(q[i].color, r, g, b, a);
    }
    quadAdded();
}

void H3DOpenGL::BatchTextureRotated(int sx1, int sy1, int sx2, int sy2, int x, int y, double angle, double scaleX,
                                    double scaleY, double r, double g, double b, double a)
{
    // A quad with no area or no opacity is left out before any work is done on it. The test on
    // opacity assumes alpha blending, under which such a quad would change nothing.
    if (batchTexture < 0 || a <= 0 || scaleX == 0 || scaleY == 0)
        return;
    float corners[8], tc[8];
    drawTexturedCorners(batchTexture, sx1, sy1, sx2, sy2, x, y, float(angle), float(scaleX), float(scaleY), corners,
                        tc);
    static const int order[6] = {1, 3, 0, 1, 2, 3};
    QuadVertex* q = quads + quadCount * 6;
    for (int i = 0; i < 6; ++i) {
        q[i].x = corners[2 * order[i]];
        q[i].y = corners[2 * order[i] + 1];
        q[i].u = tc[2 * order[i]];
        q[i].v = tc[2 * order[i] + 1];
        toBytes(q[i].color, r, g, b, a);
    }
    quadAdded();
}

// A full array is drawn and the batch reopened on the same texture, so a caller may add any number
// of quads between begin and end.
void H3DOpenGL::quadAdded()
{
    if (++quadCount == kMaxQuads) {
        const int texture = batchTexture;
        EndTextureBatch();
        BeginTextureBatch(texture);
    }
}

// Sets mode, texture and filter again because other draws may have come between, and checks the
// texture again because it may have been freed; then the quads are dropped. batchTexture is kept,
// so quads added afterwards still belong to it.
void H3DOpenGL::EndTextureBatch()
{
    if (quadCount == 0)
        return;
    if (!ready || !IsLiveTexture(batchTexture)) {
        quadCount = 0;
        return;
    }
    setArrayMode(1);
    bindTexture(batchTexture);
    chooseFilter(batchTexture, false);
    glVertexPointer(2, GL_FLOAT, sizeof(QuadVertex), &quads->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(QuadVertex), &quads->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(QuadVertex), quads->color);
    drawArrays(GL_TRIANGLES, quadCount * 6);
    quadCount = 0;
}

void H3DOpenGL::BeginPixelBatch()
{
    pointCount = 0;
}

// Points are stored at pixel centres, like DrawPixel's. The array is drawn when it fills, so the
// next index is always within it.
void H3DOpenGL::BatchPixel(int x, int y, double r, double g, double b, double a)
{
    FloatVertex& p = points[pointCount];
    p.x = float(x) + 0.5f;
    p.y = float(y) + 0.5f;
    toBytes(p.color, r, g, b, a);
    if (++pointCount == kMaxPoints)
        EndPixelBatch();
}

// Points gathered while not ready are thrown away here. The count returns to 0 either way, so
// gathering can go on after an automatic flush.
void H3DOpenGL::EndPixelBatch()
{
    if (pointCount == 0)
        return;
    if (ready)
        drawFloatVertices(points, pointCount, GL_POINTS);
    pointCount = 0;
}

void H3DOpenGL::BeginRectBatch()
{
    rectCount = 0;
}

// Each rectangle is two separate triangles of six vertices, since one strip would join
// neighbouring rectangles together. The edges follow FillRect's rule, both corners included.
void H3DOpenGL::BatchRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    int16_t L, T, R, B;
    rectEdges(x1, y1, x2, y2, L, T, R, B);
    ShortVertex* v = rects + rectCount * 6;
    const ShortVertex corners[6] = {{L, T, {}}, {L, B, {}}, {R, T, {}}, {R, T, {}}, {R, B, {}}, {L, B, {}}};
    for (int i = 0; i < 6; ++i) {
        v[i] = corners[i];
        toBytes(v[i].color, r, g, b, a);
    }
    if (++rectCount == kMaxRects)
        EndRectBatch();
}

void H3DOpenGL::EndRectBatch()
{
    if (rectCount == 0)
        return;
    if (ready)
        drawShortVertices(rects, rectCount * 6, GL_TRIANGLES);
    rectCount = 0;
}

void H3DOpenGL::BeginLineBatch()
{
    lineCount = 0;
}

// Uses lineEnds as DrawLine does, so a line lights the same pixels batched or alone. A full array
// is drawn at once and refilled from the start.
void H3DOpenGL::BatchLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a)
{
    FloatVertex* v = lines + lineCount * 2;
    lineEnds(x1, y1, x2, y2, v);
    toBytes(v[0].color, r, g, b, a);
    toBytes(v[1].color, r, g, b, a);
    if (++lineCount == kMaxLines)
        EndLineBatch();
}

void H3DOpenGL::EndLineBatch()
{
    if (lineCount == 0)
        return;
    if (ready)
        drawFloatVertices(lines, lineCount * 2, GL_LINES);
    lineCount = 0;
}

// The pixels handed out belong to this object: they hold until the next snapshot, FreeSnapshot or
// Shutdown. It reads the current target, which is the texture while rendering to one.
bool H3DOpenGL::GetSnapshot(CP_SNAPSHOT* snapshot)
{
    if (!ready || !snapshot)
        return false;
    if (!ReachesPixels()) {
        cp_log("H3DOpenGL: no snapshot of a screen whose frame is not drawn\n");
        return false;
    }
    snapshotPixels.clear();
    glFinish();
    const int w = viewportWidth, h = viewportHeight;
    // Four bytes per pixel make each row a multiple of 4, so the pack alignment of 4 adds no
    // padding and the pitch is exact.
    const size_t pitch = size_t(w) * 4;
    snapshotPixels.resize(pitch * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, snapshotPixels.data());
    // The screen's rows come bottom row first. A texture target already reads top row first
    // (its row 0 is drawing row 0), so only the screen is turned over.
    if (!renderingToTexture) {
        std::vector<uint8_t> row(pitch);
        // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and
        // the middle row stays.
        for (int i = 0; i < h / 2; ++i) {
            uint8_t* a = snapshotPixels.data() + size_t(i) * pitch;
            uint8_t* b = snapshotPixels.data() + size_t(h - 1 - i) * pitch;
            std::memcpy(row.data(), a, pitch);
            std::memcpy(a, b, pitch);
            std::memcpy(b, row.data(), pitch);
        }
    }
    snapshot->pixels = snapshotPixels.data();
    snapshot->width = w;
    snapshot->height = h;
    snapshot->pitch = int32_t(pitch);
    snapshot->format = screenFormat;
    return true;
}

// Releases the memory, so pixels from GetSnapshot must not be used afterwards. When not ready
// there is nothing to do, as Shutdown has already released them.
void H3DOpenGL::FreeSnapshot()
{
    if (!ready)
        return;
    snapshotPixels.clear();
    snapshotPixels.shrink_to_fit();
}
