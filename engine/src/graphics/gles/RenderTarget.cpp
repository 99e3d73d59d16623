/*
 * Keeps a texture plus the two triangles that show it, and tracks whether it holds a finished
 * picture. Create sizes the texture and calls Rebuild, which makes it and computes the
 * untranslated corners. Begin or BeginFrame withdraws the picture, End makes it drawable again if
 * the begin succeeded, and Draw offsets the corners into a scratch array before sending them off.
 */
#include "RenderTarget.h"

#include "graphics/gles/cp_3d.h"

namespace {

template <typename T>
void forget(DynArray<T>& array)
{
    array.data = nullptr;
    array.count = array.capacity = array.byteSize = 0;
}

int32_t powerOfTwoAbove(int32_t size)
{
    // 600 gives 1024 and 512 stays 512; the cap at 2^30 stops the doubling before int32_t
    // overflows.
    int32_t p = 2;
    while (p < size && p < (1 << 30))
        p *= 2;
    return p;
}

} // namespace

RenderTarget::~RenderTarget()
{
    Free();
}

void RenderTarget::Create(int32_t newWidth, int32_t newHeight)
{
    Free();
    width = newWidth;
    height = newHeight;
    textureWidth = powerOfTwoAbove(width);
    textureHeight = powerOfTwoAbove(height);
    Rebuild();
}

void RenderTarget::Rebuild()
{
    texture = cp_3d_createTexture(nullptr, textureWidth, textureHeight);
    textures.Resize(6);
    for (int i = 0; i < 6 && textures.data; ++i)
        textures.data[i] = texture;
    const double w = width - 1, h = height - 1;
    positions.Resize(2);
    texCoords.Resize(2);
    scratch.Resize(6);
    if (positions.data && texCoords.data) {
        positions.data[0] = {{0, 0}, {0, h}, {w, 0}};
        positions.data[1] = {{0, h}, {w, h}, {w, 0}};
        // Texture coordinates span the same extent as the positions, so a texel maps to a pixel:
        // width 600 in a 1024 texture gives 599 pixels over 599 / 1024.
        const double u = w / textureWidth, v = h / textureHeight;
        texCoords.data[0] = {{0, 0}, {0, v}, {u, 0}};
        texCoords.data[1] = {{0, v}, {u, v}, {u, 0}};
    }
    rendering = 0;
    ready = 0;
}

void RenderTarget::Free()
{
    if (texture >= 0)
        cp_3d_freeTexture(texture);
    textures.Free();
    positions.Free();
    texCoords.Free();
    scratch.Free();
    // Comes last, since it sets the texture to -1 and forgets the array blocks freed above; a
    // second Free then has no texture to give back.
    Reset();
}

void RenderTarget::Reset()
{
    // The arrays' blocks are forgotten, not freed: their owner has taken or freed them.
    forget(textures);
    forget(positions);
    forget(texCoords);
    forget(scratch);
    width = height = textureWidth = textureHeight = 0;
    texture = -1;
    rendering = ready = 0;
}

bool RenderTarget::Begin()
{
    // Cleared before the attempt, so a failed begin hides the earlier picture too.
    ready = 0;
    rendering = cp_3d_beginRenderToTexture(texture) ? 1 : 0;
    return rendering != 0;
}

bool RenderTarget::BeginFrame()
{
    ready = 0;
    rendering = cp_3d_beginFrameRenderToTexture(texture) ? 1 : 0;
    return rendering != 0;
}

void RenderTarget::End()
{
    if (rendering) {
        cp_3d_endRenderToTexture();
        ready = 1;
    }
    rendering = 0;
}

int RenderTarget::Draw(bool outline, double x, double y, double r, double g, double b, double a)
{
    if (!ready || !positions.data || !texCoords.data || !scratch.data || !textures.data)
        return 0;
    for (int i = 0; i < 2; ++i) {
        const Triangle2d& t = positions.data[i];
        scratch.data[i] = {{t.a.x + x, t.a.y + y}, {t.b.x + x, t.b.y + y}, {t.c.x + x, t.c.y + y}};
    }
    // The triangles are passed as flat doubles, x then y: 2 triangles of 3 corners make 6
    // vertices.
    const int result = cp_3d_drawTriangles(textures.data[0], &texCoords.data[0].a.x, &scratch.data[0].a.x, 6, r, g,
                                           b, a)
                           ? 1
                           : 0;
    if (outline)
        for (int i = 0; i < 2; ++i) {
            const Triangle2d& t = scratch.data[i];
            const Point2d corners[3] = {t.a, t.b, t.c};
            for (int k = 0; k < 3; ++k) {
                const Point2d& p = corners[k];
                const Point2d& q = corners[(k + 1) % 3];
                // The shared diagonal belongs to both triangles and is drawn twice.
                cp_3d_drawLine(int(p.x), int(p.y), int(q.x), int(q.y), 0, 0, 0, 0.25);
            }
        }
    return result;
}

void RenderTarget::GetTextureSize(int32_t* textureWidthOut, int32_t* textureHeightOut) const
{
    if (textureWidthOut)
        *textureWidthOut = textureWidth;
    if (textureHeightOut)
        *textureHeightOut = textureHeight;
}
