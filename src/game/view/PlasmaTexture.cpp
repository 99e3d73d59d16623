/*
 * Turns a layer of palette indices into an RGBA texture and draws its tiles as one batch of quads.
 * A pass is Begin, AddTile for the tiles, then Draw; Begin decides whether the pass can be drawn,
 * and the other two do nothing when it cannot. Tiles that continue one another gather in a run,
 * which is converted and uploaded when a tile breaks it or at Draw, so the pixels handed over must
 * stay valid and unchanged until then.
 */
#include "PlasmaTexture.h"

#include "game/effects/plasmaSettings.h"

#include "core/math/trigTables.h"
#include "graphics/gles/H3DOpenGL.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_log.h"

#include <cstring>

PlasmaTexture::~PlasmaTexture()
{
    Free();
}

void PlasmaTexture::Free()
{
    if (texture >= 0)
        cp_3d_freeTexture(texture);
    texture = -1;
    textureWidth = textureHeight = 0;
    refused = false;
}

bool PlasmaTexture::ensureTexture(int width, int height)
{
    // Both sides round up to powers of two: a layer of 800 x 425 gets a texture of 1024 x 512.
    const int w = int(nextPowerOfTwo(uint32_t(width))), h = int(nextPowerOfTwo(uint32_t(height)));
    if (texture >= 0 && !cp_3d_isLiveTexture(texture)) {
        // The back end started again (a new screen size) and took the texture with it.
        texture = -1;
        textureWidth = textureHeight = 0;
        refused = false;
    }
    if (texture >= 0 && w == textureWidth && h == textureHeight)
        return true;
    // A refusal is remembered, so a failed creation is not tried and logged again on each pass. A
    // back end that is not ready yet does not count as one, and the next pass asks again.
    if (refused || !cp_3d_isReady())
        return false;
    Free();
    texture = cp_3d_createTexture(nullptr, w, h);
    if (texture < 0) {
        refused = true;
        cp_log("PlasmaTexture: no texture of %i x %i for a plasma layer; it is not drawn\n", w, h);
        return false;
    }
    textureWidth = w;
    textureHeight = h;
    return true;
}

void PlasmaTexture::Begin(const PlasmaColor* palette, int width, int height)
{
    tiles.clear();
    runW = 0;
    usable = palette && width > 0 && height > 0 && ensureTexture(width, height);
    if (!usable)
        return;
    colours[0] = 0;
    for (int v = 1; v < 256; ++v) {
        const PlasmaColor& c = palette[v];
        const uint8_t bytes[4] = {H3DOpenGL::ColorByte(c.r), H3DOpenGL::ColorByte(c.g), H3DOpenGL::ColorByte(c.b), H3DOpenGL::ColorByte(c.a)};
        // Copying bytes keeps red, green, blue, alpha in memory order on any processor.
        std::memcpy(&colours[v], bytes, 4);
    }
}

void PlasmaTexture::AddTile(const uint8_t* pixels, int pitch, int x, int y, int w, int h, int screenX, int screenY)
{
    if (!usable || !pixels || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > textureWidth || y + h > textureHeight)
        return;
    // A run grows only to the right: one at x 32 that is 32 wide goes on only with a tile at x 64
    // of the same row, height and image.
    if (runW > 0 && (pixels != runPixels || pitch != runPitch || y != runY || h != runH || x != runX + runW))
        sendRun();
    if (runW == 0) {
        runPixels = pixels;
        runPitch = pitch;
        runX = x;
        runY = y;
        runH = h;
    }
    runW += w;
    tiles.push_back({x, y, w, h, screenX, screenY});
}

void PlasmaTexture::sendRun()
{
    if (runW == 0)
        return;
    packed.resize(size_t(runW) * size_t(runH));
    for (int j = 0; j < runH; ++j) {
        // The image has a border of one pixel: with a pitch of 802, terrain pixel (0, 0) is at
        // offset 803.
        const uint8_t* row = runPixels + size_t(runY + 1 + j) * size_t(runPitch) + size_t(runX + 1);
        uint32_t* out = packed.data() + size_t(j) * size_t(runW);
        for (int i = 0; i < runW; ++i)
            out[i] = colours[row[i]];
    }
    cp_3d_updateTexture(texture, packed.data(), runW, runH, runX, runY);
    runW = 0;
}

void PlasmaTexture::Draw(int blendMode)
{
    if (!usable || tiles.empty())
        return;
    // The last run has had no successor to push it out, so it is uploaded before the quads read
    // the texture.
    sendRun();
    cp_3d_setBlendMode(blendMode);
    // One texel to one target pixel, never a blend of two.
    const int filter = cp_3d_getTextureFilter();
    cp_3d_setTextureFilter(1);
    cp_3d_beginTextureBatch(texture);
    for (const Tile& t : tiles)
        cp_3d_batchTexture(t.x, t.y, t.x + t.w, t.y + t.h, t.screenX + t.w / 2, t.screenY + t.h / 2, 1, 1, 1, 1);
    cp_3d_endTextureBatch();
    cp_3d_setTextureFilter(filter);
    tiles.clear();
}
