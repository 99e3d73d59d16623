// A weapon host with every weapon-object class of the build handed in, over the game's terrain
// made small and plain: air above the ground row, dirt of value 1 (coloured 0x804020) from it
// down. Tests change cells as their case needs. Held dirt zones are forgotten at the start.
#pragma once

#include "../weapons/WeapScriptFixture.h"

#include "graphics/images/Image.h"

#include <cstdint>
#include <string>
#include <vector>

class ObjectTest : public WeapScriptTest {
protected:
    ObjectTest();
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 120;
    static constexpr int kGround = 100;
    static constexpr uint32_t kDirtColour = 0x804020;

    void SetUp() override;
    void TearDown() override;
    // Air above the ground row, dirt from it down, as at the start.
    void ResetTerrain();

    // The section's record, read as a pack would and found by its name in the action map.
    template <class Record>
    Record* Section(const char* (*load)(const char*, const char*), const char* name, const char* body)
    {
        load(body, name);
        int kind = 0;
        return static_cast<Record*>(findActionRecord(name, &kind));
    }
    static void* findActionRecord(const char* name, int* kind);

    uint8_t MaskAt(int x, int y) const { return mask.pixels[y * mask.pitch + x]; }
    void SetMask(int x, int y, uint8_t value) { mask.pixels[y * mask.pitch + x] = value; }
    // 0xRRGGBB
    uint32_t ColourAt(int x, int y) const;
    // Cells of the rectangle (inclusive) whose mask is not 0.
    int SolidIn(int x1, int y1, int x2, int y2) const;
    // Steps every class handed in, as the game's step loop does, n times.
    static void StepObjects(int n, double deltaTime = 0.004);

    Image& mask;
    Image& image;
    // What scripts handed to note(text), in order.
    std::vector<std::string> notes;
};
