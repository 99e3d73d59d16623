// The drawing and texture side of SpriteSheet: sprites drawn as quads or piece by piece,
// batches, the letterbox around the design area, and the page textures.
#include "SpriteSheet.h"

#include "graphics/gles/cp_3d.h"
#include "graphics/images/pixelConvert.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Multi-piece sprites go to the drawing interface in chunks of this many vertices (30 pieces).
constexpr int32_t kChunkVertices = 180;

} // namespace

// Frees the textures of the pages that can be uploaded again and uploads them; a page that
// ends without a texture leaves the sheet dirty, so the next draw tries again. Pages waiting
// for their first use take no new sprites, so they are not dirty: they wait on.
void SpriteSheet::rebuildDirtyTextures()
{
    // All old textures go before the first new one is made, so the two sets never take up memory
    // together. A page without pixels keeps its texture, as nothing here could make it again.
    for (SpritePage& page : pages)
        if (page.pixels && page.texture >= 0) {
            cp_3d_freeTexture(page.texture);
            page.texture = -1;
        }
    for (SpritePage& page : pages) {
        if (page.uploadOnUse)
            continue;
        if (page.pixels)
            page.texture = cp_3d_createTexture(page.pixels.get(), pageSize);
        // Leaving here skips both resets below: dirtyCount stays above zero, and the pages after
        // this one wait for the next attempt, which starts over from the first page.
        if (page.texture < 0)
            return;
    }
    dirtyCount = 0;
    // The batch's texture may just have been freed. With -1, the next batchQuad begins a batch
    // even if the new texture got the same index.
    batchTexture = -1;
}

bool SpriteSheet::DrawSprite(int32_t index, double x, double y, double angle, double sx, double sy, double red,
                             double green, double blue, double alpha)
{
    const SpriteEntry* entry = GetSprite(index);
    if (!entry || entry->pieces.empty())
        return false;
    // Nothing of a frame nobody sees is rasterised: the pages wait for a frame that is drawn
    // before they go up as textures.
    if (!cp_3d_reachesPixels())
        return cp_3d_isReady();
    // This has to come before GetPageTexture is asked for an index, because a rebuild replaces the
    // indices.
    if (dirtyCount > 0)
        rebuildDirtyTextures();
    if (transformEnabled) {
        x = ToScreenX(x);
        y = ToScreenY(y);
    }
    sx *= refitX(*entry);
    sy *= refitY(*entry);
    if (entry->pieceCount == 1) {
        const SpritePiece& p = entry->pieces[0];
        // x2 and y2 are the last texels inside the piece, while the quad wants the edge after
        // them: a piece from 1 to 64 is drawn from 1 to 65, which is 64 texels.
        return cp_3d_drawTexture(GetPageTexture(p.page), p.x1, p.y1, p.x2 + 1, p.y2 + 1, x, y, angle, sx, sy,
                                 red, green, blue, alpha);
    }
    return drawPieces(*entry, index, x, y, angle, sx, sy, red, green, blue, alpha);
}

// Fetches the triangles chunk by chunk, places each vertex on the screen and sends every stretch
// of equal textures in one call. A failed call does not stop the others, it only turns the result
// to false.
bool SpriteSheet::drawPieces(const SpriteEntry& entry, int32_t index, double x, double y, double angle, double sx,
                             double sy, double r, double g, double b, double a)
{
    int32_t textures[kChunkVertices];
    Point2d texCoords[kChunkVertices];
    Point2d positions[kChunkVertices];
    // The same placement as a single quad: the sprite's centre at (x, y), scaled, then turned.
    Matrix4 m;
    // Upright sprites that are not shrunk skip the matrix. With a width of 100, sx 2 and x 300,
    // the vertex at 0 lands on 300 - 100 + 0 = 200 and the one at 100 on 400.
    const bool plain = angle == 0 && sx >= 1 && sy >= 1;
    if (!plain) {
        m.Identity();
        // The centre moves to the origin first, so that scaling and turning work around it and not
        // around the sprite's corner.
        m.Translate(-entry.width / 2.0, -entry.height / 2.0, 0);
        if (sx != 1 || sy != 1)
            m.Scale(sx, sy, 1);
        if (angle != 0)
            m.RotateZ(angle * M_PI / 180);
        m.Translate(x, y, 0);
    }
    bool allDrawn = true;
    // Two triangles, so six vertices, per piece. A sprite of 31 pieces has 186 vertices and needs
    // more than one chunk of 180.
    const int32_t total = 6 * int32_t(entry.pieces.size());
    for (int32_t start = 0; start < total;) {
        const int32_t n = GetSpriteTriangles(index, textures, texCoords, positions, kChunkVertices, start);
        // Without this check a call that yields no vertices would repeat forever, since start
        // would not advance.
        if (n == 0)
            return false;
        for (int32_t i = 0; i < n; ++i) {
            Point2d& p = positions[i];
            if (plain) {
                p.x = x - entry.width * 0.5 * sx + p.x * sx;
                p.y = y - entry.height * 0.5 * sy + p.y * sy;
            } else {
                m.TransformPointArray(&p.x);
            }
            // Rounds to whole pixels, halves upwards also below zero: 10.5 becomes 11 and -2.5
            // becomes -2. Corners that neighbouring pieces share round alike, so no gap opens
            // between them.
            p.x = std::floor(p.x + 0.5);
            p.y = std::floor(p.y + 0.5);
        }
        // The pieces of one sprite may lie on different pages, and a draw call takes one texture:
        // 12 vertices on one page followed by 6 on another make two calls.
        for (int32_t run = 0; run < n;) {
            int32_t end = run + 1;
            while (end < n && textures[end] == textures[run])
                ++end;
            if (!cp_3d_drawTriangles(textures[run], &texCoords[run].x, &positions[run].x, end - run, r, g, b, a))
                allDrawn = false;
            run = end;
        }
        start += n;
    }
    return allDrawn;
}

// The batch stays open between calls as long as the texture stays the same, so the caller has to
// finish with EndBatch.
bool SpriteSheet::batchQuad(const SpritePiece& p, double x, double y, bool rotated, double angle, double sx,
                            double sy, double r, double g, double b, double a)
{
    if (dirtyCount > 0)
        rebuildDirtyTextures();
    if (transformEnabled) {
        x = ToScreenX(x);
        y = ToScreenY(y);
    }
    const int32_t texture = GetPageTexture(p.page);
    if (texture != batchTexture) {
        // A batchTexture of -1 means that this sheet has no batch to end.
        if (batchTexture >= 0)
            cp_3d_endTextureBatch();
        cp_3d_beginTextureBatch(texture);
        batchTexture = texture;
    }
    // Converting a double beyond the range of int is undefined, so the position is limited first.
    // The conversion then cuts towards zero: 10.9 becomes 10.
    const int ix = int(std::clamp(x, -1e9, 1e9)), iy = int(std::clamp(y, -1e9, 1e9));
    if (rotated)
        cp_3d_batchTextureRotated(p.x1, p.y1, p.x2 + 1, p.y2 + 1, ix, iy, angle, sx, sy, r, g, b, a);
    else
        cp_3d_batchTexture(p.x1, p.y1, p.x2 + 1, p.y2 + 1, ix, iy, r, g, b, a);
    return true;
}

// A split sprite gets false here, whereas BatchSpriteRotated returns true for it without batching
// anything.
bool SpriteSheet::BatchSprite(int32_t index, double x, double y, double red, double green, double blue,
                              double alpha)
{
    const SpriteEntry* entry = GetSprite(index);
    if (!entry || entry->pieceCount != 1 || entry->pieces.empty())
        return false;
    const double rx = refitX(*entry), ry = refitY(*entry);
    // Only the rotated call takes a scale, so a sprite that needs refitting goes through it with
    // an angle of 0.
    if (rx != 1 || ry != 1)
        return batchQuad(entry->pieces[0], x, y, true, 0, rx, ry, red, green, blue, alpha);
    return batchQuad(entry->pieces[0], x, y, false, 0, 1, 1, red, green, blue, alpha);
}

bool SpriteSheet::BatchSpriteRotated(int32_t index, double x, double y, double angle, double sx, double sy,
                                     double red, double green, double blue, double alpha)
{
    const SpriteEntry* entry = GetSprite(index);
    if (!entry || entry->pieces.empty())
        return false;
    // Split sprites are never batched; the caller draws them some other way.
    if (entry->pieceCount != 1)
        return true;
    return batchQuad(entry->pieces[0], x, y, true, angle, sx * refitX(*entry), sy * refitY(*entry), red, green,
                     blue, alpha);
}

void SpriteSheet::EndBatch()
{
    cp_3d_endTextureBatch();
    batchTexture = -1;
}

// Each bar beside the design area is split into a band next to the area and an outer part up to
// the screen's edge. With top 100, bottom 699, scaleY 2, bandY 10 and a screen height of 800, y0
// is 80 and y1 is 720: the bands fill 79 to 100 and 700 to 720, the outer parts -1 to 79 and 720
// to 800.
void SpriteSheet::DrawLetterbox(double red, double green, double blue, double outerAlpha, double bandY,
                                double bandX, double bandAlpha)
{
    const int sw = cp_getScreenWidth(), sh = cp_getScreenHeight();
    cp_3d_setBlendMode(1);
    if (top != 0) {
        const int y0 = int(top - scaleY * bandY);
        const int y1 = int(scaleY * bandY + bottom + 1 + 0.999);
        if (bandY > 0) {
            cp_3d_fillRect(0, y0 - 1, sw, int(top), red, green, blue, bandAlpha);
            cp_3d_fillRect(0, int(bottom + 1), sw, y1, red, green, blue, bandAlpha);
        }
        // A negative y0 means that the band alone reaches past the screen's edge, which leaves no
        // outer part to fill.
        if (y0 >= 0) {
            cp_3d_fillRect(0, -1, sw, y0 - 1, red, green, blue, outerAlpha);
            cp_3d_fillRect(0, y1, sw, sh, red, green, blue, outerAlpha);
        }
    }
    if (left != 0) {
        const int x0 = int(left - scaleX * bandX);
        const int x1 = int(scaleX * bandX + right + 1 + 0.999);
        if (bandX > 0) {
            cp_3d_fillRect(x0 - 1, 0, int(left), sh, red, green, blue, bandAlpha);
            cp_3d_fillRect(int(right + 1), 0, x1, sh, red, green, blue, bandAlpha);
        }
        if (x0 >= 0) {
            cp_3d_fillRect(-1, 0, x0 - 1, sh, red, green, blue, outerAlpha);
            cp_3d_fillRect(x1, 0, sw, sh, red, green, blue, outerAlpha);
        }
    }
}

bool SpriteSheet::RecreateTextures(bool keepPixels)
{
    for (SpritePage& page : pages)
        if (page.pixels && page.texture >= 0) {
            cp_3d_freeTexture(page.texture);
            page.texture = -1;
        }
    for (SpritePage& page : pages) {
        // Still unused: its first use makes its texture from the pixels it keeps.
        if (page.uploadOnUse)
            continue;
        if (page.pixels) {
            page.texture = cp_3d_createTexture(page.pixels.get(), pageSize);
            // The pixels go only once the texture exists, so a refused upload can be repeated.
            // dropPixels first copies out the areas written since the page was mapped, which
            // recoverLostPages needs to lay over the cache file's bytes.
            if (!keepPixels && page.texture >= 0)
                dropPixels(page);
        }
        if (page.texture < 0)
            return false;
    }
    dirtyCount = 0;
    batchTexture = -1;
    return true;
}

// Makes no texture itself: GetPageTexture does so when a page is first asked for. Pages without
// pixels keep the texture they have.
void SpriteSheet::RecreateTexturesOnUse()
{
    for (SpritePage& page : pages) {
        if (!page.pixels)
            continue;
        if (page.texture >= 0)
            cp_3d_freeTexture(page.texture);
        page.texture = -1;
        page.uploadOnUse = 1;
    }
    dirtyCount = 0;
    batchTexture = -1;
}

int32_t SpriteSheet::GetPageTexture(int32_t index) const
{
    if (index < 0 || size_t(index) >= pages.size())
        return -1;
    // The texture only mirrors the pixels, so making it late changes nothing a reader of the
    // sheet can see: the page is logically unchanged.
    SpritePage& page = const_cast<SpritePage&>(pages[size_t(index)]);
    if (page.uploadOnUse && page.texture < 0 && page.pixels) {
        // A refused texture is tried again at the next use; the back end logs why.
        page.texture = cp_3d_createTexture(page.pixels.get(), pageSize);
        if (page.texture < 0)
            return -1;
        dropPixels(page);
        // From now on the page is an ordinary one, which rebuildDirtyTextures and RecreateTextures
        // no longer pass over.
        page.uploadOnUse = 0;
    }
    return page.texture;
}

bool SpriteSheet::UpdateSprite(int32_t index)
{
    const SpriteEntry* entry = GetSprite(index);
    if (!entry)
        return false;
    bool result = false;
    std::vector<int32_t> createdNow;
    std::vector<uint32_t> node;
    for (const SpritePiece& p : entry->pieces) {
        SpritePage& page = pages[size_t(p.page)];
        // The whole page goes up at its first use, and its pixels already include this sprite.
        if (page.uploadOnUse) {
            result = GetPageTexture(p.page) >= 0;
            continue;
        }
        if (page.texture < 0) {
            if (!page.pixels)
                continue;
            page.texture = cp_3d_createTexture(page.pixels.get(), pageSize);
            result = page.texture >= 0;
            // The new texture was made from the whole page, so later pieces on the same page need
            // no upload of their own.
            createdNow.push_back(p.page);
            continue;
        }
        if (std::find(createdNow.begin(), createdNow.end(), p.page) != createdNow.end() || !page.pixels)
            continue;
        // The piece's whole node, border included.
        const int32_t x = p.x1 - 1, y = p.y1 - 1, w = p.x2 - p.x1 + 4, h = p.y2 - p.y1 + 4;
        // Rows in the page lie pageSize words apart, but the upload gets them packed, w words
        // each.
        node.resize(size_t(w) * size_t(h));
        for (int32_t row = 0; row < h; ++row)
            std::copy_n(page.pixels.get() + size_t(y + row) * size_t(pageSize) + size_t(x), w,
                        node.data() + size_t(row) * size_t(w));
        result = cp_3d_updateTexture(page.texture, node.data(), w, h, x, y);
    }
    dirtyCount = std::max(0, dirtyCount - 1);
    batchTexture = -1;
    return result;
}

bool SpriteSheet::ConvertToDisplayFormat()
{
    // Comes first so that pages read back from the cache file have pixels again when the loop
    // below converts them.
    const bool recovered = recoverLostPages();
    const PixelFormat& display = *cp_getPixelFormat();
    for (SpritePage& page : pages) {
        if (!page.pixels || PixelFormat::Equals(page.format, display) || page.format.bitsPerPixel != 32)
            continue;
        // After the conversion the pixels differ from the cache file and the saved patches are in
        // the old format, so recoverLostPages must not build this page from them again.
        page.asInCache = 0;
        page.added.clear();
        convertPixels(display, page.pixels.get(), page.pitch, 0, 0, page.format, nullptr, page.pixels.get(),
                      page.pitch, 0, 0, pageSize, pageSize);
        page.format = display;
    }
    dirtyCount = GetSpriteCount();
    const int32_t dirty = dirtyCount;
    // The pixels are kept. On failure the dirty count stays at the number of sprites, so a later
    // draw tries the upload again through rebuildDirtyTextures.
    if (!RecreateTextures(true)) {
        dirtyCount = dirty;
        return false;
    }
    return recovered;
}
