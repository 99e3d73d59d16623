// Keeps a square GPU texture in step with a software image that the program changes pixel by
// pixel. Changed rectangles are marked on the grid; a refresh brings exactly those into the
// texture, by uploading them (mode 0) or by drawing the changed pixels into the texture as
// points (mode 1). An optional 8-bit mask supplies every pixel's alpha.
#pragma once

#include "graphics/gles/RectGrid.h"

#include <cstdint>
#include <vector>

class Image;

class PixelTexture : public RectGrid {
public:
    PixelTexture();
    ~PixelTexture();

    // The image must be in the screen's pixel format. cellWidth/cellHeight -1: the whole texture.
    bool Create(Image* image, Image* mask, bool maskBinary, int mode, int cellWidth, int cellHeight, int rectsPerCell,
                int gridMode);
    void Refresh(bool full);
    void MarkDirty(int x, int y, int width, int height);
    // After the graphics were lost: a new texture from a cleared mirror, then a full refresh.
    void Recreate();
    // Draws the image-sized part of the texture with the arguments of cp_3d_drawTexture.
    bool Draw(double x, double y, double angle, double scaleX, double scaleY, double r, double g, double b,
              double a) const;
    int GetTexture() const { return textureIndex; }

    int textureIndex;
    int textureSize;
    Image* image;
    Image* mask;
    uint8_t maskBinary;
    int mode;
    std::vector<uint32_t> mirror; // the texture's contents as last sent
    int mirrorSize;

private:
    void release();
    // The image's clip window, inside the image.
    bool visiblePart(int x, int y, int w, int h, int& vx, int& vy, int& vw, int& vh) const;
    uint32_t maskAlpha(int x, int y) const;
    void uploadPacked(int vx, int vy, int vw, int vh, bool forceOpaque);
    void redrawPixels();
};
