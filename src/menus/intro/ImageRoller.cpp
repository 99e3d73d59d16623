/*
 * Update moves the clock and the two scroll offsets forward, and Draw turns them into triangles
 * and submits them. Two cached lists lie between: BuildBase reads the picture's triangles from the
 * sheet in picture pixels, and BuildTiles copies that base across the rectangle at the current
 * scroll. The base is kept until the sheet reports another texture, while the tiles are made anew
 * for each Draw that reaches the screen. SetImage has to come before the other setters, because it
 * resets what they set.
 */
#include "ImageRoller.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <cmath>

void ImageRoller::SetImage(SpriteSheet* newSheet, Image* newImage)
{
    *this = ImageRoller{};
    // The pointers are stored after the reset, which would clear them too. The roller never
    // deletes either object.
    sheet = newSheet;
    image = newImage;
}

void ImageRoller::SetRect(double newX, double newY, double newWidth, double newHeight)
{
    // The casts cut toward zero, so 10.9 becomes 10.
    x = int32_t(newX);
    y = int32_t(newY);
    width = int32_t(newWidth);
    height = int32_t(newHeight);
}

void ImageRoller::SetFit(bool fitWidthOn, bool fitHeightOn)
{
    fitWidth = fitWidthOn;
    fitHeight = fitHeightOn;
}

void ImageRoller::SetRepeat(int newX, int newY)
{
    repeatX = std::max(1, newX);
    repeatY = std::max(1, newY);
}

void ImageRoller::SetColor(double r, double g, double b, double a)
{
    red = r, green = g, blue = b, alpha = a;
}

void ImageRoller::SetScrollSpeedX(double stepsPerSecond, double step)
{
    // Replacing the whole axis also drops any part of a step already gathered in the accumulator.
    axisX = {stepsPerSecond, step, 0};
}

void ImageRoller::SetScrollSpeedY(double stepsPerSecond, double step)
{
    axisY = {stepsPerSecond, step, 0};
}

void ImageRoller::SetStartTime(bool enabled, double seconds)
{
    startEnabled = enabled;
    startTime = seconds;
}

void ImageRoller::SetEndTime(bool enabled, double seconds)
{
    endEnabled = enabled;
    endTime = seconds;
}

int32_t ImageRoller::CurrentTexture() const
{
    return sheet && image ? sheet->GetSpriteTexture(image->spriteIndex, 0) : -1;
}

void ImageRoller::BuildBase()
{
    base.clear();
    // Recorded before the early returns, so that BuildTiles compares against the texture of this
    // attempt even when no triangles came out of it.
    baseTexture = CurrentTexture();
    rebuild = true;
    if (!sheet || !image || image->spriteIndex < 0)
        return;
    const int32_t count = sheet->GetSpriteVertexCount(image->spriteIndex);
    if (count <= 0)
        return;
    const size_t n = size_t(count);
    std::vector<int32_t> textures(n);
    std::vector<Point2d> texCoords(n), positions(n);
    const int32_t written =
        sheet->GetSpriteTriangles(image->spriteIndex, textures.data(), texCoords.data(), positions.data(), count, 0);
    // Positions in the untrimmed picture's pixels.
    const double scale = sheet->GetContentScale() > 0 ? sheet->GetContentScale() : 1.0;
    for (int32_t i = 0; i < written; ++i)
        base.push_back({textures[size_t(i)], positions[size_t(i)].x / scale + image->xOffset,
                        positions[size_t(i)].y / scale + image->yOffset, texCoords[size_t(i)].x,
                        texCoords[size_t(i)].y});
    // Every triangle counter-clockwise; its texture coordinates follow its corners.
    for (size_t t = 0; t + 2 < base.size(); t += 3) {
        const Vertex& a = base[t];
        const Vertex& b = base[t + 1];
        const Vertex& c = base[t + 2];
        // A negative cross product means the opposite winding. Corners (0,0), (0,1), (1,0) give
        // 0*0 - 1*1 = -1, and swapping the first and third gives +1. Whole vertices are swapped,
        // so each texture coordinate stays with its corner.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0)
            std::swap(base[t], base[t + 2]);
    }
}

bool ImageRoller::IsScrolling() const
{
    return (!startEnabled || clock >= startTime) && (!endEnabled || clock <= endTime);
}

double ImageRoller::Advance(Axis& axis, double dt)
{
    // Written as a negated test so that NaN is refused along with zero and negative rates, and the
    // period below is never a division by zero.
    if (!(axis.stepsPerSecond > 0))
        return 0;
    const double period = (1000.0 / axis.stepsPerSecond) / 1000.0;
    double moved = 0;
    axis.accumulator += dt;
    // The remainder stays for the next call. At 4 steps a second the period is 0.25, so a dt of
    // 0.6 yields two steps and keeps 0.1.
    while (axis.accumulator >= period) {
        axis.accumulator -= period;
        moved += axis.step;
    }
    return moved;
}

void ImageRoller::Update(double dt)
{
    cp_assertGameThread("ImageRoller::Update");
    if (!image)
        return;
    // The clock runs outside the time window too; otherwise a start time could never be reached.
    clock += dt;
    if (IsScrolling()) {
        scrollX += Advance(axisX, dt);
        scrollY += Advance(axisY, dt);
    }
    const double tileWidth = double(image->fullWidth) * repeatX;
    const double tileHeight = double(image->fullHeight) * repeatY;
    // fmod keeps the sign, so the offset stays within one tile either way: -70 with a tile of 64
    // becomes -6. A stretched axis has no scroll.
    scrollX = fitWidth || !(tileWidth > 0) ? 0 : std::fmod(scrollX, tileWidth);
    scrollY = fitHeight || !(tileHeight > 0) ? 0 : std::fmod(scrollY, tileHeight);
}

void ImageRoller::BuildTiles()
{
    if (rebuild || base.empty() || baseTexture != CurrentTexture())
        BuildBase();
    // Cleared only here, because BuildBase itself sets the flag.
    rebuild = false;
    tiles.clear();
    if (!image || base.empty())
        return;
    const double fullWidth = image->fullWidth, fullHeight = image->fullHeight;
    const double tileWidth = fitWidth ? width : fullWidth * repeatX;
    const double tileHeight = fitHeight ? height : fullHeight * repeatY;
    if (!(tileWidth > 0) || !(tileHeight > 0))
        return;
    // The first tile starts at or before the rectangle's edge, so the rectangle is covered.
    auto firstTile = [](double edge, double scroll, double tile) {
        double at = edge + scroll;
        // Brings the start into the range from just above edge - tile up to edge. With edge 100
        // and tile 64, a scroll of 30 gives 130 - 64 = 66, and a scroll of -6 stays at 94.
        at -= std::ceil((at - edge) / tile) * tile;
        if (at <= edge - tile)
            at += tile;
        return at;
    };
    const double gx = fitWidth ? x : firstTile(x, scrollX, tileWidth);
    const double gy = fitHeight ? y : firstTile(y, scrollY, tileHeight);
    for (double row = gy; row < y + height; row += tileHeight)
        for (double column = gx; column < x + width; column += tileWidth)
            for (const Vertex& v : base) {
                Vertex placed = v;
                // A stretched axis moves only vertices lying exactly on the picture's far edge; a
                // tiled axis multiplies every coordinate by the repeat factor.
                placed.x = (fitWidth ? (v.x == fullWidth ? width : v.x) : v.x * repeatX) + column;
                placed.y = (fitHeight ? (v.y == fullHeight ? height : v.y) : v.y * repeatY) + row;
                tiles.push_back(placed);
            }
}

void ImageRoller::Draw()
{
    cp_assertGameThread("ImageRoller::Draw");
    // The tiles need the picture's page in a texture, which waits for a frame that is drawn.
    if (!cp_3d_reachesPixels())
        return;
    BuildTiles();
    if (!image || tiles.empty())
        return;
    cp_3d_setTextureFilter(textureFilter);
    cp_3d_setBlendMode(blendMode);
    cp_3d_enableClipping(true);
    cp_3d_setClipRect(x, y, x + width, y + height);
    std::vector<double> positions, texCoords;
    // Each pass draws one run of neighbouring vertices with the same texture, which keeps the tile
    // order.
    for (size_t start = 0; start < tiles.size();) {
        size_t end = start;
        positions.clear();
        texCoords.clear();
        while (end < tiles.size() && tiles[end].texture == tiles[start].texture) {
            positions.insert(positions.end(), {tiles[end].x, tiles[end].y});
            texCoords.insert(texCoords.end(), {tiles[end].u, tiles[end].v});
            ++end;
        }
        cp_3d_drawTriangles(tiles[start].texture, texCoords.data(), positions.data(), int(end - start), red, green,
                            blue, alpha);
        start = end;
    }
    cp_3d_enableClipping(false);
}
