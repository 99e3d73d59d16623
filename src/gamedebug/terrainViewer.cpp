/*
 * Turns the live terrain's dirt mask into a picture, paints brush strokes into the terrain, and
 * writes the terrain with its tank poses to files and reads them back. A build refills the whole
 * picture, so a brush outline must be drawn after it and lasts until the next build. Painting and
 * restoring write straight into the mask and the colour image, two buffers that have to stay in
 * step, and then report the changed area to updateTerrainBackground. Overlays and outlines reach
 * the picture through bounds-checked writes, so they may pass points beyond its edges.
 */
#include "terrainViewer.h"

#include "gameDBTools.h"

#include "game/match/Match.h"
#include "game/match/gameApi.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "graphics/images/Image.h"
#include "graphics/raster/primitives.h"
#include "graphics/raster/primitives8.h"
#include "platform/cp_app.h"
#include "platform/files/cp_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kMaskFile = "terrain_viewer_saved_mask.bmp";
constexpr const char* kImageFile = "terrain_viewer_saved_image.png";
constexpr const char* kTankFile = "terrain_viewer_saved_tankstate.bin";
// Doubles in one tank record. Saving and restoring must agree on this count and on the order of
// the values.
constexpr int kTankDoubles = 5;

uint32_t packRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Copying the bytes fixes their order in memory as R, G, B, A whatever the machine's byte
    // order, which shifts would not.
    uint32_t pixel = 0;
    const uint8_t bytes[4] = {r, g, b, a};
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

uint32_t paletteEntry(uint8_t v)
{
    // A channel whose bit is clear takes the byte itself as its level: 128 gives grey (128, 128,
    // 128), 64 gives (255, 64, 64) and 0 gives black.
    const uint8_t r = (v & 64) ? 255 : v;
    const uint8_t g = (v & 32) ? 255 : v;
    const uint8_t b = (v & 31) ? 255 : v;
    return packRgba(r, g, b, 255);
}

uint8_t channel(float value)
{
    // Clamped first, because converting an out-of-range float to a byte is undefined. The fraction
    // is cut off: 0.5 gives 127.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

void cross(TerrainPicture& picture, int x, int y)
{
    for (int d = -5; d <= 5; ++d) {
        picture.Put(x + d, y + d, 255, 255, 255);
        picture.Put(x + d, y - d, 255, 255, 255);
    }
}

void overlayRuns(const Terrain& terrain, TerrainPicture& picture)
{
    for (int x = 0; x < terrain.Width(); ++x) {
        int y = 0;
        while (y < terrain.Height()) {
            if (!terrain.MaskAt(x, y)) {
                ++y;
                continue;
            }
            // Solid pixels from y 10 to 14 leave top at 10 and y at 15, so red goes to 10 and
            // green to 14. A run of one pixel is skipped, as both marks would fall on it.
            const int top = y;
            while (y < terrain.Height() && terrain.MaskAt(x, y))
                ++y;
            if (y - top >= 2) {
                picture.Put(x, top, 255, 0, 0);
                picture.Put(x, y - 1, 0, 255, 0);
            }
        }
    }
}

// The mask's clip: its whole area.
ClipRect maskClip(const Terrain& terrain)
{
    // The right and bottom edges are inclusive, hence the minus one.
    return {0, 0, terrain.Width() - 1, terrain.Height() - 1};
}

// Both images of a restore must have the terrain's size and depth.
bool sameSize(const Image& image, const Terrain& terrain)
{
    // Compares the size and that pixels exist, not the depth; restoreTerrainState checks the
    // mask's depth itself and loads the colours in the terrain's own format.
    return image.pixels && image.width == terrain.Width() && image.height == terrain.Height();
}

void copyRows(const Image& from, Image& to)
{
    // Goes row by row because the two pitches may differ. Both images must already match in size
    // and depth, since the row length is taken from the target alone.
    const size_t rowBytes = size_t(to.width) * size_t(to.format.BytesPerPixel());
    for (int y = 0; y < to.height; ++y)
        std::memcpy(to.pixels + size_t(y) * size_t(to.pitch), from.pixels + size_t(y) * size_t(from.pitch), rowBytes);
}

} // namespace

void TerrainPicture::Put(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    // Points outside are dropped. Without the test a negative coordinate would turn into a huge
    // index.
    if (x >= 0 && y >= 0 && x < TERRAIN_PICTURE_WIDTH && y < TERRAIN_PICTURE_HEIGHT)
        pixels[size_t(y) * TERRAIN_PICTURE_WIDTH + size_t(x)] = packRgba(r, g, b, 255);
}

void TerrainPicture::Blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (x < 0 || y < 0 || x >= TERRAIN_PICTURE_WIDTH || y >= TERRAIN_PICTURE_HEIGHT)
        return;
    uint32_t& pixel = pixels[size_t(y) * TERRAIN_PICTURE_WIDTH + size_t(x)];
    uint8_t bytes[4];
    std::memcpy(bytes, &pixel, 4);
    const uint8_t source[3] = {r, g, b};
    // Mixes in int, so a falling channel works too: blue at alpha 100 takes a red byte from 255 to
    // 155 and a blue byte from 0 to 100. The pixel's own alpha byte is left alone.
    for (int i = 0; i < 3; ++i)
        bytes[i] = uint8_t(bytes[i] + (source[i] - bytes[i]) * a / 255);
    std::memcpy(&pixel, bytes, 4);
}

uint32_t TerrainPicture::At(int x, int y) const
{
    // No range check here: the point must lie inside the picture, and the picture must have been
    // built.
    return pixels[size_t(y) * TERRAIN_PICTURE_WIDTH + size_t(x)];
}

void buildTerrainPicture(const Terrain& terrain, const TerrainOverlays& overlays, TerrainPicture& picture)
{
    // Refilling everything removes the last frame's overlays and outline, and leaves black where
    // the terrain is smaller than the picture.
    picture.pixels.assign(size_t(TERRAIN_PICTURE_WIDTH) * TERRAIN_PICTURE_HEIGHT, packRgba(0, 0, 0, 255));
    const int width = std::min(terrain.Width(), TERRAIN_PICTURE_WIDTH);
    const int height = std::min(terrain.Height(), TERRAIN_PICTURE_HEIGHT);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[size_t(y) * TERRAIN_PICTURE_WIDTH + size_t(x)] = paletteEntry(terrain.MaskAt(x, y));
    // Overlays are drawn in this order, so a later one covers an earlier one and the held zones
    // tint whatever lies beneath them.
    if (overlays.tanks)
        for (int32_t i = 0; i < totalTanks(); ++i)
            if (const Tank* tank = getTank(i))
                cross(picture, int(tank->m_x), int(tank->m_y));
    if (overlays.dirtFall) {
        const std::vector<TerrainColumn>& columns = terrain.Columns();
        for (size_t x = 0; x < columns.size(); ++x)
            if (columns[x].falling) {
                picture.Put(int(x), columns[x].fallTop, 255, 0, 0);
                picture.Put(int(x), columns[x].fallBottom, 0, 255, 0);
            }
    }
    if (overlays.dirtZones)
        overlayRuns(terrain, picture);
    if (overlays.dirtHolds)
        for (const DirtZone* zone = getMatch().dirtFall.heldZones.first; zone; zone = zone->next) {
            // Zones come from weapon scripts: only their part inside the picture is drawn.
            const int x1 = std::max(zone->x1, 0), x2 = std::min(zone->x2, TERRAIN_PICTURE_WIDTH - 1);
            // The corners are inclusive. A zone wholly outside ends up with its first value above
            // its last, and the loops draw nothing.
            const int y1 = std::max(zone->y1, 0), y2 = std::min(zone->y2, TERRAIN_PICTURE_HEIGHT - 1);
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    picture.Blend(x, y, 0, 0, 255, 100);
        }
}

void outlineTerrainBrush(const TerrainBrush& brush, int x, int y, TerrainPicture& picture)
{
    const int size = int(brush.size);
    if (brush.circle) {
        // The outline of the circle that painting fills.
        const int r = size / 2;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                // Keeps a ring one pixel thick: at size 7 the radius is 3, so squared distances
                // from 5 to 9 are drawn and 4 is not.
                const int d = dx * dx + dy * dy;
                if (d <= r * r && d > (r - 1) * (r - 1))
                    picture.Put(x + dx, y + dy, 255, 255, 255);
            }
        return;
    }
    const uint8_t r = channel(brush.colour[0]), g = channel(brush.colour[1]), b = channel(brush.colour[2]);
    // The same corner as in paintTerrainBrush, so the outline shows what will be filled; change
    // both together. Size 7 spans x - 3 to x + 3, while an even size such as 8 reaches one further
    // right and down.
    const int left = x - (size - 1) / 2, top = y - (size - 1) / 2;
    for (int i = 0; i < size; ++i) {
        picture.Put(left + i, top, r, g, b);
        picture.Put(left + i, top + size - 1, r, g, b);
        picture.Put(left, top + i, r, g, b);
        picture.Put(left + size - 1, top + i, r, g, b);
    }
}

void paintTerrainBrush(Terrain& terrain, const TerrainBrush& brush, int x, int y)
{
    cp_assertGameThread("paintTerrainBrush");
    // The centre must be on the terrain, so a brush centred just outside paints nothing, even
    // where its edge would overlap.
    if (!terrain.Exists() || x < 0 || y < 0 || x >= terrain.Width() || y >= terrain.Height())
        return;
    Image& mask = terrain.Mask();
    Image& image = terrain.ColorImage();
    const ClipRect clip = maskClip(terrain);
    const uint8_t r = channel(brush.colour[0]), g = channel(brush.colour[1]), b = channel(brush.colour[2]);
    const uint8_t a = channel(brush.colour[3]);
    // Cuts the fraction off and bounds the size here as well, so the loops do not depend on the
    // caller's range.
    const int size = std::clamp(int(brush.size), 1, 36);
    if (size == 1) {
        putPixel8(mask.pixels, mask.pitch, clip, x, y, brush.flags);
        // The unclipped write relies on the range check above. It takes no alpha, so at size 1 the
        // colour replaces the old one instead of blending.
        putPixelUnclipped(image.pixels, image.pitch, image.format, x, y, r, g, b);
    } else if (brush.circle) {
        // Even sizes come out one pixel wider: 8 gives radius 4, thus 9 pixels across.
        const int radius = size / 2;
        // The mask byte is replaced by the flags while the colour is blended by alpha. Flags of 0
        // therefore remove the dirt, whatever the colour.
        fillCircle8(mask.pixels, mask.pitch, clip, x, y, radius, brush.flags);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius)
                    blendPixelClipped(image.pixels, image.pitch, image.format, clip, x + dx, y + dy, r, g, b, a);
    } else {
        const int left = x - (size - 1) / 2, top = y - (size - 1) / 2;
        fillRectClipped8(mask.pixels, mask.pitch, clip, left, top, left + size - 1, top + size - 1, brush.flags);
        for (int row = top; row < top + size; ++row)
            for (int col = left; col < left + size; ++col)
                blendPixelClipped(image.pixels, image.pitch, image.format, clip, col, row, r, g, b, a);
    }
    // A rectangle with a margin that covers each shape: size 7 at x 100 reports 93 to 107, while
    // 97 to 103 were painted.
    updateTerrainBackground(x - size, y - size, 2 * size + 1, 2 * size + 1);
}

void saveTerrainState(const Terrain& terrain, const std::string& folder)
{
    cp_assertGameThread("saveTerrainState");
    if (!terrain.ColorImage().pixels)
        return;
    terrain.Mask().SaveBMP((folder + "/" + kMaskFile).c_str());
    terrain.ColorImage().SavePNG((folder + "/" + kImageFile).c_str());
    FILE* file = cp_fopenForWriting((folder + "/" + kTankFile).c_str(), "wb");
    if (!file)
        return;
    for (int32_t i = 0; i < totalTanks(); ++i)
        if (const Tank* tank = getTank(i)) {
            const double values[kTankDoubles] = {tank->m_angle, tank->m_power, tank->m_x, tank->m_y,
                                                 tank->m_orientation};
            // Records are raw doubles without a header or a tank number, so a restore matches them
            // to tanks by position.
            std::fwrite(values, sizeof values, 1, file);
        }
    std::fclose(file);
}

void restoreTerrainState(Terrain& terrain, const std::string& folder)
{
    cp_assertGameThread("restoreTerrainState");
    Image mask, image;
    const bool maskRead = mask.LoadBMP((folder + "/" + kMaskFile).c_str());
    const bool imageRead =
        terrain.ColorImage().pixels &&
        image.LoadPNGFormatted((folder + "/" + kImageFile).c_str(), terrain.ColorImage().format);
    // Both images must pass before either is copied; otherwise new dirt could be left with old
    // colours, or the reverse.
    if (maskRead && imageRead && mask.format.bitsPerPixel == 8 && sameSize(mask, terrain) &&
        sameSize(image, terrain)) {
        copyRows(mask, terrain.Mask());
        copyRows(image, terrain.ColorImage());
        updateTerrainBackground(0, 0, terrain.Width(), terrain.Height());
    }
    // The tank file is read independently of the images, so poses can come back even when the
    // terrain stays as it is.
    FILE* file = cp_openRegularFile((folder + "/" + kTankFile).c_str(), CP_READ_FILE_LIMIT);
    if (!file)
        return;
    // A file of fewer tanks leaves the others as they are; a torn record changes nothing.
    for (int32_t i = 0; i < totalTanks(); ++i) {
        double values[kTankDoubles];
        Tank* tank = getTank(i);
        if (!tank || std::fread(values, sizeof values, 1, file) != 1)
            break;
        // The file is outside data: the poses are held to the Tank Viewer's bounds.
        tank->m_angle = normaliseTankDegrees(values[0]);
        tank->m_power = boundTankPower(values[1]);
        tank->m_x = boundTankX(values[2]);
        tank->m_y = boundTankY(values[3]);
        tank->m_orientation = normaliseTankDegrees(values[4]);
    }
    std::fclose(file);
}

bool isPlainFileName(const char* name)
{
    // Refuses ".." anywhere, so "a..b.png" fails as well, while "terrain.png" passes. The name
    // must not be null.
    return name[0] != '\0' && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}
