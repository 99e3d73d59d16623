// The scratch bank of the weapon scripts: numbered slots into which scripts copy blocks of
// the terrain, colours and dirt mask together, and from which they paste them back, whole or
// through the shape of a selection image (one byte per pixel, non-zero selects). A slot is
// empty or holds two images of one size: colours in the terrain image's format and a mask in
// the dirt mask's. Slots are made by copies only. Game thread only.
#pragma once

#include "weaprecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Image;
struct WeaponTerrain;

class ScratchBank {
public:
    // Bounds on what scripts may ask for: slot numbers, the side of a slot, and the bytes of
    // all slots together. A copy beyond them does nothing but log a line.
    static constexpr int MAX_SLOTS = 256;
    static constexpr int MAX_SIDE = 4096;
    static constexpr size_t MAX_BYTES = size_t(64) << 20;

    ScratchBank();
    ~ScratchBank();
    ScratchBank(const ScratchBank&) = delete;
    ScratchBank& operator=(const ScratchBank&) = delete;

    // Frees every slot's images and empties the bank.
    void Clear();
    int SlotCount() const { return int(slots.size()); }

    // Copies the terrain block at (x, y) of w x h into the slot at (0, 0). The bank grows to
    // hold the slot in any case.
    void Copy(const WeaponTerrain& terrain, int slot, int x, int y, int w, int h);
    // The same for the pixels that the selection selects; nothing is copied without a
    // selection of exactly w x h.
    void CopyMasked(const WeaponTerrain& terrain, int slot, const Image* selection, int x, int y, int w, int h);
    // Pastes the slot's block at (sx, sy) of w x h into the terrain at (x, y), clipped to both.
    void Paste(const WeaponTerrain& terrain, int slot, int x, int y, int w, int h, int sx, int sy) const;
    void PasteMasked(const WeaponTerrain& terrain, int slot, const Image* selection, int x, int y, int w, int h,
                     int sx, int sy) const;

    // A slot's mask byte and colour at a point clamped into it; 0 for a slot that is not there
    // or is empty, and writes to one do nothing.
    uint8_t GetPixel(int slot, int x, int y) const;
    void SetPixel(int slot, int x, int y, uint8_t value);
    RGBA GetRGBA(int slot, int x, int y) const;
    void SetRGBA(int slot, int x, int y, const RGBA& colour);

private:
    struct ScratchSlot;
    void CopyBlock(const WeaponTerrain& terrain, int slot, bool masked, const Image* selection, int x, int y, int w,
                   int h);
    void PasteBlock(const WeaponTerrain& terrain, int slot, bool masked, const Image* selection, int x, int y, int w,
                    int h, int sx, int sy) const;
    ScratchSlot* Filled(int slot) const;
    bool Prepare(int slot, const WeaponTerrain& terrain, int w, int h, bool whole);
    size_t BytesHeld() const;

    std::vector<std::unique_ptr<ScratchSlot>> slots;
};

// The one bank of the process; WeapScript::Clear empties it.
ScratchBank& getScratchBank();
