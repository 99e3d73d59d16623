/*
 * Moves blocks of terrain into numbered slots and back, colours and mask in step, through one copy
 * routine and one paste routine that the public calls wrap with or without a selection. A copy
 * runs from CopyBlock through areaOf, which finds the usable terrain, and Prepare, which reuses or
 * makes the slot within the memory limit, to the row or pixel copiers. A paste starts at Filled
 * and clips against slot and terrain before it writes. Pastes and pixel access need an earlier
 * copy that filled the slot; without one they do nothing or return a default value.
 */
#include "ScratchBank.h"

#include "WeaponTerrain.h"
#include "imagePixels.h"

#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cstring>

struct ScratchBank::ScratchSlot {
    Image colours;
    Image mask;
};

namespace {

// The part of the terrain that both of its images cover.
struct TerrainArea {
    Image* image = nullptr;
    Image* mask = nullptr;
    int width = 0;
    int height = 0;
};

// If an image or its pixels are missing, the area stays 0 x 0, which callers test before they
// touch the pointers. Sizes may differ: an image 800 wide with a mask 768 wide gives 768.
TerrainArea areaOf(const WeaponTerrain& terrain)
{
    TerrainArea area;
    if (!terrain.image || !terrain.mask || !terrain.image->pixels || !terrain.mask->pixels)
        return area;
    area.image = terrain.image;
    area.mask = terrain.mask;
    area.width = std::min(terrain.image->width, terrain.mask->width);
    area.height = std::min(terrain.image->height, terrain.mask->height);
    return area;
}

// Steps rows by pitch, so padding at a row's end is skipped: with pitch 16 and 4 bytes a pixel,
// (3, 2) lies at byte 2 * 16 + 3 * 4 = 44. Nothing is checked here; callers clip first.
uint8_t* at(const Image& image, int x, int y)
{
    return image.pixels + std::ptrdiff_t(y) * image.pitch + std::ptrdiff_t(x) * image.format.BytesPerPixel();
}

// Copies a width x height block between two images of the same depth, row by row.
void copyRows(const Image& from, int fx, int fy, Image& to, int tx, int ty, int width, int height)
{
    const size_t rowBytes = size_t(width) * size_t(from.format.BytesPerPixel());
    for (int row = 0; row < height; ++row)
        std::memcpy(at(to, tx, ty + row), at(from, fx, fy + row), rowBytes);
}

// The same for the pixels whose selection byte at (sx + i, sy + j) is not zero.
void copySelected(const Image& selection, int sx, int sy, const Image& from, int fx, int fy, Image& to, int tx,
                  int ty, int width, int height)
{
    const size_t pixelBytes = size_t(from.format.BytesPerPixel());
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (selection.pixels[std::ptrdiff_t(sy + j) * selection.pitch + sx + i])
                std::memcpy(at(to, tx + i, ty + j), at(from, fx + i, fy + j), pixelBytes);
}

// The exact size match lets copySelected index the selection without bounds checks of its own.
bool fitsSelection(const Image* selection, int w, int h)
{
    return selection && selection->pixels && selection->width == w && selection->height == h;
}

} // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete ScratchSlot to
// delete it, and the header only declares that type.
ScratchBank::ScratchBank() = default;
ScratchBank::~ScratchBank() = default;

ScratchBank& getScratchBank()
{
    static ScratchBank bank;
    return bank;
}

void ScratchBank::Clear()
{
    cp_assertGameThread("ScratchBank::Clear");
    slots.clear();
}

// Returns null for a number outside the bank, for an entry that was added by growth but never
// filled, and for a slot whose images have no pixels.
ScratchBank::ScratchSlot* ScratchBank::Filled(int slot) const
{
    if (slot < 0 || slot >= int(slots.size()) || !slots[size_t(slot)])
        return nullptr;
    ScratchSlot* s = slots[size_t(slot)].get();
    return s->colours.pixels && s->mask.pixels ? s : nullptr;
}

// Summed afresh on each call, so no running total has to follow slots as they are replaced or
// freed.
size_t ScratchBank::BytesHeld() const
{
    size_t bytes = 0;
    for (const auto& slot : slots)
        if (slot)
            bytes += size_t(slot->colours.dataSize) + size_t(slot->mask.dataSize);
    return bytes;
}

bool ScratchBank::Prepare(int index, const WeaponTerrain& terrain, int w, int h, bool whole)
{
    auto& slot = slots[size_t(index)];
    if (slot && slot->colours.width == w && slot->colours.height == h && slot->colours.pixels) {
        // A clipped block leaves part of the slot unwritten, so the old contents are zeroed first;
        // when the block spans the slot, the old bytes stay until they are overwritten.
        if (!whole) {
            std::memset(slot->colours.pixels, 0, size_t(slot->colours.dataSize));
            std::memset(slot->mask.pixels, 0, size_t(slot->mask.dataSize));
        }
        return true;
    }
    // The slot about to be replaced is left out of the sum, as its memory is freed below. The + 1
    // counts the mask byte: 4096 x 4096 at 4 bytes a pixel wants 83,886,080 bytes, more than the
    // 67,108,864 allowed.
    const size_t held = BytesHeld() - (slot ? size_t(slot->colours.dataSize) + size_t(slot->mask.dataSize) : 0);
    const size_t wanted = size_t(w) * size_t(h) * size_t(terrain.image->format.BytesPerPixel() + 1);
    if (held + wanted > MAX_BYTES) {
        cp_log("copyTerrain: a slot of %d x %d would take the scratch bank past %d MiB; nothing is copied\n", w, h,
               int(MAX_BYTES >> 20));
        return false;
    }
    // From here the old contents are gone, and a failed Create leaves the slot empty; the refusal
    // above keeps them.
    slot = std::make_unique<ScratchSlot>();
    if (!slot->colours.Create(w, h, &terrain.image->format) || !slot->mask.Create(w, h, &terrain.mask->format)) {
        slot.reset();
        return false;
    }
    return true;
}

void ScratchBank::CopyBlock(const WeaponTerrain& terrain, int slot, bool masked, const Image* selection, int x, int y,
                            int w, int h)
{
    if (slot < 0)
        return;
    if (slot >= MAX_SLOTS) {
        cp_log("copyTerrain: slot %d is past the %d slots of the scratch bank\n", slot, MAX_SLOTS);
        return;
    }
    // Growth precedes the checks below, so a copy they refuse still raises SlotCount: slot 5 in an
    // empty bank makes six null entries.
    if (int(slots.size()) < slot + 1)
        slots.resize(size_t(slot) + 1);
    if (masked && !fitsSelection(selection, w, h))
        return;
    if (w <= 0 || h <= 0)
        return;
    if (w > MAX_SIDE || h > MAX_SIDE) {
        cp_log("copyTerrain: a block of %d x %d is larger than a slot of %d x %d\n", w, h, MAX_SIDE, MAX_SIDE);
        return;
    }
    const TerrainArea area = areaOf(terrain);
    if (area.width <= 0 || area.height <= 0)
        return;

    const int x0 = std::clamp(x, 0, area.width - 1);
    const int y0 = std::clamp(y, 0, area.height - 1);
    // In a terrain 800 wide with w = 50, x = 780 gives a width of 20 and x = 900 gives 0. A
    // negative x is not cut but slides to the edge: x = -10 reads columns 0 to 49. The 64-bit
    // subtraction keeps an extreme x from overflowing.
    const int cw = int(std::clamp<int64_t>(std::min<int64_t>(w, int64_t(area.width) - x), 0, area.width - x0));
    const int ch = int(std::clamp<int64_t>(std::min<int64_t>(h, int64_t(area.height) - y), 0, area.height - y0));
    if (!Prepare(slot, terrain, w, h, cw == w && ch == h))
        return;
    ScratchSlot& s = *slots[size_t(slot)];
    if (masked) {
        copySelected(*selection, 0, 0, *area.image, x0, y0, s.colours, 0, 0, cw, ch);
        copySelected(*selection, 0, 0, *area.mask, x0, y0, s.mask, 0, 0, cw, ch);
    } else {
        copyRows(*area.image, x0, y0, s.colours, 0, 0, cw, ch);
        copyRows(*area.mask, x0, y0, s.mask, 0, 0, cw, ch);
    }
}

void ScratchBank::PasteBlock(const WeaponTerrain& terrain, int slot, bool masked, const Image* selection, int x,
                             int y, int w, int h, int sx, int sy) const
{
    const ScratchSlot* s = Filled(slot);
    if (!s || (masked && !fitsSelection(selection, w, h)))
        return;
    const TerrainArea area = areaOf(terrain);
    if (area.width <= 0 || area.height <= 0)
        return;
    // A slot copied before the terrain changed its pixel format cannot go back into it.
    if (s->colours.format.bitsPerPixel != area.image->format.bitsPerPixel ||
        s->mask.format.bitsPerPixel != area.mask->format.bitsPerPixel)
        return;

    // Slots are at least 1 x 1, so the clamp range is valid and the start lies inside the slot.
    sx = std::clamp(sx, 0, s->colours.width - 1);
    sy = std::clamp(sy, 0, s->colours.height - 1);
    const int64_t bw = std::min<int64_t>(w, s->colours.width - sx);
    const int64_t bh = std::min<int64_t>(h, s->colours.height - sy);
    if (bw <= 0 || bh <= 0)
        return;
    // The part left of or above the terrain is skipped in the source. With a slot 100 wide, sx =
    // 30, w = 100 and x = -20, bw is 70, cx is 20 and vw is 50, so slot columns 50 to 99 land on
    // terrain columns 0 to 49.
    const int cx = x < 0 ? int(std::min<int64_t>(-int64_t(x), bw)) : 0;
    const int cy = y < 0 ? int(std::min<int64_t>(-int64_t(y), bh)) : 0;
    const int dx = std::max(x, 0), dy = std::max(y, 0);
    const int vw = int(std::min<int64_t>(int64_t(x) + bw, area.width) - dx);
    const int vh = int(std::min<int64_t>(int64_t(y) + bh, area.height) - dy);
    if (vw <= 0 || vh <= 0)
        return;
    if (masked) {
        // The selection is offset by the clipped part but not by sx and sy, because it describes
        // the pasted block, not the slot.
        copySelected(*selection, cx, cy, s->colours, sx + cx, sy + cy, *area.image, dx, dy, vw, vh);
        copySelected(*selection, cx, cy, s->mask, sx + cx, sy + cy, *area.mask, dx, dy, vw, vh);
    } else {
        copyRows(s->colours, sx + cx, sy + cy, *area.image, dx, dy, vw, vh);
        copyRows(s->mask, sx + cx, sy + cy, *area.mask, dx, dy, vw, vh);
    }
}

void ScratchBank::Copy(const WeaponTerrain& terrain, int slot, int x, int y, int w, int h)
{
    cp_assertGameThread("ScratchBank::Copy");
    CopyBlock(terrain, slot, false, nullptr, x, y, w, h);
}

void ScratchBank::CopyMasked(const WeaponTerrain& terrain, int slot, const Image* selection, int x, int y, int w,
                             int h)
{
    cp_assertGameThread("ScratchBank::CopyMasked");
    CopyBlock(terrain, slot, true, selection, x, y, w, h);
}

void ScratchBank::Paste(const WeaponTerrain& terrain, int slot, int x, int y, int w, int h, int sx, int sy) const
{
    cp_assertGameThread("ScratchBank::Paste");
    PasteBlock(terrain, slot, false, nullptr, x, y, w, h, sx, sy);
}

void ScratchBank::PasteMasked(const WeaponTerrain& terrain, int slot, const Image* selection, int x, int y, int w,
                              int h, int sx, int sy) const
{
    PasteBlock(terrain, slot, true, selection, x, y, w, h, sx, sy);
}

uint8_t ScratchBank::GetPixel(int slot, int x, int y) const
{
    const ScratchSlot* s = Filled(slot);
    return s ? uint8_t(readImagePixel(s->mask, x, y)) : 0;
}

// Changes the slot's mask alone; the terrain shows it after a later paste.
void ScratchBank::SetPixel(int slot, int x, int y, uint8_t value)
{
    if (ScratchSlot* s = Filled(slot))
        writeImagePixel(s->mask, x, y, value);
}

RGBA ScratchBank::GetRGBA(int slot, int x, int y) const
{
    const ScratchSlot* s = Filled(slot);
    return s ? readImageRGBA(s->colours, x, y) : RGBA{};
}

// Colour and mask are separate images, so this leaves the mask byte as it was.
void ScratchBank::SetRGBA(int slot, int x, int y, const RGBA& colour)
{
    if (ScratchSlot* s = Filled(slot))
        writeImageRGBA(s->colours, x, y, colour);
}
