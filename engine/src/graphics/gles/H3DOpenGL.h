// The OpenGL ES 1.1 renderer behind the cp_3d_ drawing calls: fixed-function drawing from
// client-side arrays, with every piece of GL state it touches cached so redundant changes are
// skipped. One static instance lives for the whole process; the display set-up initialises it
// and shuts it down.
#pragma once

#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <vector>

class CP_GLVIEW;
struct CP_SNAPSHOT;

class H3DOpenGL {
public:
    struct Texture {
        bool used;
        uint32_t name;
        int32_t width, height;
        int32_t bytes;
        int32_t filter; // GL_NEAREST, GL_LINEAR, or -1 until set through the table
        // False while a texture created empty has no pixels yet: the library clears new
        // storage, so it is given only when something first reaches the texture's pixels.
        bool storage;
    };

    struct TextureInfo {
        int32_t index, width, height, bytes;
    };

    struct BlendState {
        int32_t source, destination, equation;
    };

    static constexpr int kMaxQuads = 256;
    static constexpr int kMaxPoints = 1536;
    static constexpr int kMaxRects = 256;
    static constexpr int kMaxLines = 256;
    static constexpr int32_t kFactorUnset = 0xFFFF;

    static H3DOpenGL& Get();
    // The byte a colour channel of 0..1 becomes in the vertex colours, so that a texture can
    // carry the same colour.
    static uint8_t ColorByte(double v);

    H3DOpenGL();
    ~H3DOpenGL();
    H3DOpenGL(const H3DOpenGL&) = delete;
    H3DOpenGL& operator=(const H3DOpenGL&) = delete;

    bool Init(int width, int height, int bitsPerPixel);
    void Shutdown();
    PixelFormat GetScreenFormat() const;
    bool IsReady() const { return ready; }
    void BeginFrame();
    bool Present();
    bool GetRendererName(char* buffer);

    int GetTextureMemory() const;
    int GetTextureCount() const { return textureCount; }
    std::vector<TextureInfo> GetTextureList() const;
    int CreateTexture(const void* pixels, int width, int height);
    bool UpdateTexture(int index, const void* pixels, int width, int height, int x, int y);
    void FreeTexture(int index);
    void SetTextureFilter(int style);
    int GetTextureFilter() const { return filterStyle; }
    bool IsLiveTexture(int index) const;
    // False while the screen, or a texture drawn anew in each frame, is the target and the
    // view leaves this frame unseen: the draws are built as ever and only the rasterising is
    // left out.
    bool ReachesPixels() const;

    void SetBlend(int32_t source, int32_t destination, int32_t equation);
    BlendState GetBlend() const { return {blendSource, blendDestination, blendEquation}; }

    void Clear(double r, double g, double b, double a);
    bool DrawTexture(int index, int sx1, int sy1, int sx2, int sy2, double x, double y, float angle, float scaleX,
                     float scaleY, double r, double g, double b, double a);
    bool DrawTriangles(int index, const double* texCoords, const double* positions, int count, double r, double g,
                       double b, double a);
    bool DrawTrianglesColored(int index, const double* texCoords, const double* positions, const uint8_t* colors,
                              int count);
    void DrawPixel(float x, float y, double r, double g, double b, double a);
    void DrawLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
    void FillRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
    // colors: top-left, top-right, bottom-left, bottom-right, four doubles each.
    void FillRectGradient(int x1, int y1, int x2, int y2, const double colors[16]);
    // points: x1, y1 ... x4, y4; colors: four doubles per point.
    void FillQuad(const int points[8], const double colors[16]);
    void DrawPolygon(const int* points, int count, bool closed, double r, double g, double b, double a);
    void DrawCircle(int segments, double x, double y, double radius, double r, double g, double b, double a);
    void FillCircle(int segments, double x, double y, double radius, double r, double g, double b, double a);

    void EnableClipping(bool on);
    void SetClipRect(double x1, double y1, double x2, double y2);
    // A target drawn anew in each frame (frameScoped) matters only in a frame somebody sees.
    bool BeginRenderToTexture(int index, bool frameScoped);
    void EndRenderToTexture();
    bool IsRenderingToTexture() const { return renderingToTexture; }

    void BeginTextureBatch(int index);
    void BatchTexture(int sx1, int sy1, int sx2, int sy2, int x, int y, double r, double g, double b, double a);
    void BatchTextureRotated(int sx1, int sy1, int sx2, int sy2, int x, int y, double angle, double scaleX,
                             double scaleY, double r, double g, double b, double a);
    void EndTextureBatch();
    void BeginPixelBatch();
    void BatchPixel(int x, int y, double r, double g, double b, double a);
    void EndPixelBatch();
    void BeginRectBatch();
    void BatchRect(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
    void EndRectBatch();
    void BeginLineBatch();
    void BatchLine(int x1, int y1, int x2, int y2, double r, double g, double b, double a);
    void EndLineBatch();

    bool GetSnapshot(CP_SNAPSHOT* snapshot);
    void FreeSnapshot();

private:
    struct QuadVertex {
        float x, y, u, v;
        uint8_t color[4];
    };
    // Points and lines: pixel centres and line ends fall between whole pixels.
    struct FloatVertex {
        float x, y;
        uint8_t color[4];
    };
    struct ShortVertex {
        int16_t x, y;
        uint8_t color[4];
    };

    void resetFields();
    void setArrayMode(int mode);
    void bindTexture(int index);
    // Storage, cleared, for the bound texture created empty.
    void giveStorage(Texture& texture);
    void chooseFilter(int index, bool nearestWhenAutomatic);
    void loadScreenProjection();
    void bindViewFramebuffer();
    void drawTexturedCorners(int index, int sx1, int sy1, int sx2, int sy2, double x, double y, float angle,
                             float scaleX, float scaleY, float corners[8], float texCoords[8]) const;
    void quadAdded();
    void drawArrays(unsigned primitive, int count);
    void drawShortVertices(const ShortVertex* vertices, int count, unsigned primitive);
    void drawFloatVertices(const FloatVertex* vertices, int count, unsigned primitive);
    static void lineEnds(int x1, int y1, int x2, int y2, FloatVertex v[2]);

    CP_GLVIEW* glView = nullptr;
    bool ready = false;
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    PixelFormat screenFormat = {};
    std::vector<Texture> textures;
    int32_t textureMemory = 0;
    int32_t textureCount = 0;
    int32_t boundTexture = -1;
    int32_t arrayMode = 0;
    std::vector<uint8_t> snapshotPixels;
    int32_t filterStyle = 0;
    int32_t blendSource = kFactorUnset, blendDestination = kFactorUnset;
    int32_t blendEquation = 3;
    int32_t viewportWidth = 0, viewportHeight = 0;
    bool renderingToTexture = false;
    bool frameScopedTarget = false;
    int32_t savedWidth = 0, savedHeight = 0;
    float batchTextureWidth = 0, batchTextureHeight = 0;
    int32_t batchTexture = -1;
    int32_t quadCount = 0, pointCount = 0, rectCount = 0, lineCount = 0;
    QuadVertex quads[kMaxQuads * 6];
    FloatVertex points[kMaxPoints];
    ShortVertex rects[kMaxRects * 6];
    FloatVertex lines[kMaxLines * 2];
    std::vector<uint8_t> scratch;
    float unitCircle[32][2];
    uint32_t offscreenFramebuffer = 0;
};
