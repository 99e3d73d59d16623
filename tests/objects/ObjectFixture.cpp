/*
 * Runs object tests on the game's own terrain, generated small and then overwritten with flat
 * ground. SetUp starts the script host, generates the terrain and hands its mask and colour image
 * to the weapons; the tests then change and read the same two images. TearDown undoes this in
 * order: objects, triggers, records, held dirt, and last the script host.
 */
#include "ObjectFixture.h"

#include "core/math/trigTables.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/gameTerrain.h"
#include "objects/weaponObjects.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/triggers/triggers.h"
#include "weapons/script/weapextensions.h"

#include <cstring>

namespace {

const PixelFormat kRgb = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);

} // namespace

// The references are bound before SetUp generates the terrain, so they rely on Generate filling
// the same two Image objects rather than replacing them.
ObjectTest::ObjectTest() : mask(getTerrain().Mask()), image(getTerrain().ColorImage()) {}

void ObjectTest::SetUp()
{
    initTrigTables();
    installWeaponObjects();
    WeapScriptTest::SetUp();
    notes.clear();
    Bind("note", [this](std::string text) { notes.push_back(text); });
    ASSERT_TRUE(getTerrain().Generate(kWidth, kHeight, TERRAIN_FLATS, kRgb));
    ResetTerrain();
    ResetDirtFall();
    // The weapons get pointers to the same images the tests read, so a change made by an object
    // shows up at once in MaskAt and ColourAt.
    weaponTerrain() = {&mask, &image};
}

void ObjectTest::ResetTerrain()
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool dirt = y >= kGround;
            mask.pixels[y * mask.pitch + x] = dirt ? 1 : 0;
            const uint32_t colour = dirt ? kDirtColour : 0;
            // The colour image has 4 bytes per pixel and the mask has 1, hence x * 4 here and
            // plain x above. Mask and colour are written together so that they agree.
            std::memcpy(image.pixels + y * image.pitch + x * 4, &colour, 4);
        }
}

void ObjectTest::TearDown()
{
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto reset = getActionClass(kind).reset)
            reset();
    ResetTriggers();
    freeTriggers();
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto freeConfigs = getActionClass(kind).freeConfigs)
            freeConfigs();
    ResetDirtFall();
    weaponTerrain() = {};
    weapScriptExtensions() = WeapScriptExtensions{};
    WeapScriptTest::TearDown();
}

void* ObjectTest::findActionRecord(const char* name, int* kind)
{
    return findAction(name, kind);
}

uint32_t ObjectTest::ColourAt(int x, int y) const
{
    uint32_t colour = 0;
    std::memcpy(&colour, image.pixels + y * image.pitch + x * 4, 4);
    // The top byte is dropped, so comparisons depend on red, green and blue alone.
    return colour & 0xFFFFFF;
}

int ObjectTest::SolidIn(int x1, int y1, int x2, int y2) const
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += MaskAt(x, y) != 0 ? 1 : 0;
    return n;
}

void ObjectTest::StepObjects(int n, double deltaTime)
{
    // Every class takes its step before any class takes the next one, in the order of the action
    // kinds.
    for (int i = 0; i < n; ++i)
        for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
            if (auto step = getActionClass(kind).step)
                step(deltaTime);
}
