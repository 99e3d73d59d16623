// An off-screen picture in a texture: drawing calls between Begin and End go into it, and Draw
// shows it as one textured quad at any offset and colour. A target is drawn only after a
// Begin/End pair completed since its texture was made, so a fresh or rebuilt target (after a
// resize or a graphics reset) shows nothing until its owner renders it again.
#pragma once

#include "core/containers/DynArray.h"

#include <cstdint>

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // A target of the size, its texture the smallest powers of two (at least 2) around it.
    void Create(int32_t width, int32_t height);
    // A new, empty texture of the same size; the old one is not freed (after a graphics reset
    // it no longer exists).
    void Rebuild();
    void Free();
    // Back to the constructed state without freeing anything.
    void Reset();

    bool Begin();
    // Begin for a picture cleared and drawn anew in every frame that shows it: in a frame
    // nobody sees, its draws are not rasterised (cp_3d_beginFrameRenderToTexture).
    bool BeginFrame();
    void End();
    // 0 unless rendered since the texture was made; with outline, the quad's triangles are
    // outlined in black at alpha 0.25.
    int Draw(bool outline, double x, double y, double r, double g, double b, double a);

    int32_t GetTexture() const { return texture; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    void GetTextureSize(int32_t* textureWidthOut, int32_t* textureHeightOut) const;
    bool IsReady() const { return ready != 0; }

private:
    int32_t width = 0, height = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t texture = -1;
    DynArrayIndex textures;
    DynArray48 positions;
    DynArray48 texCoords;
    DynArray48 scratch;
    uint8_t rendering = 0;
    uint8_t ready = 0;
};
