#include "plasmaSettings.h"

#include "PlasmaLayer.h"
#include "gameEffects.h"

#include "graphics/banks/ImageList.h"
#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponpacks.h"

#include <algorithm>
#include <string>

namespace {

PlasmaColor palettes[GAME_PLASMA_LAYER_COUNT][256];

const PlasmaColor kLayerColors[GAME_PLASMA_LAYER_COUNT] = {
    {1.0, 0.666, 0.0, 1}, {0.0, 0.784, 1.0, 1}, {0.784, 0.784, 1.0, 1}, {0.784, 0.0, 0.784, 1}, {0.784, 0.784, 0.0, 1},
};

// What a pack may ask of a layer. A layer makes its rate times 0.004 updates in each step of the
// match, each of `passes` blur passes, and a shot lasts while a layer is active: rates from 10
// to 1000 a second and 1 to 16 passes give every effect the layers are used for, slow embers to
// a fast flare, and keep a step's work bounded and every effect burning out. With no pass, or
// with a kernel other than 1 to 5, a stamped tile would never go out.
constexpr double kMinRate = 10, kMaxRate = 1000;
constexpr int kMaxPasses = 16;
constexpr int kKernels = 5;

int layerIndex(int layer)
{
    return layer >= 1 && layer <= 4 ? layer : 0;
}

double rampOpacity(int i)
{
    return std::min(8.0 * i / 255.0, 1.0);
}

void fillColor(int layer, double r, double g, double b)
{
    for (int i = 0; i < 256; ++i)
        palettes[layer][i] = {r, g, b, rampOpacity(i)};
}

// The colour table of an 8-bit BMP of the weapon data folder, or null.
const Palette* loadTable(const char* name)
{
    const std::string path = weaponDataPath(name);
    if (path.empty())
        return nullptr;
    const Image* image = weaponImageList().LoadBMP(resolveDataPath(path.c_str()).c_str(), cp_getPixelFormat());
    if (!image || image->format.bitsPerPixel != 8 || !image->palette)
        return nullptr;
    return image->palette;
}

} // namespace

PlasmaColor* plasmaPalette(int layer)
{
    return palettes[layerIndex(layer)];
}

void resetPlasma()
{
    cp_assertGameThread("resetPlasma");
    for (int i = 0; i < GAME_PLASMA_LAYER_COUNT; ++i) {
        PlasmaLayer& layer = getGamePlasmaLayer(i);
        layer.stepPeriod = 0.01;
        layer.iterations = 1;
        layer.kernel = i == 0 ? 2 : 1;
        fillColor(i, kLayerColors[i].r, kLayerColors[i].g, kLayerColors[i].b);
    }
}

void setPlasmaFrameRate(int layer, double rate)
{
    cp_assertGameThread("setPlasmaFrameRate");
    // Not a number fails both tests and takes the lowest rate.
    if (!(rate >= kMinRate && rate <= kMaxRate)) {
        const double held = rate > kMaxRate ? kMaxRate : kMinRate;
        cp_log("setPlasmaFrameRate: a rate of %g is outside %g..%g and is held to %g\n", rate, kMinRate, kMaxRate,
               held);
        rate = held;
    }
    getGamePlasmaLayer(layerIndex(layer)).stepPeriod = 1000 / rate / 1000;
}

void setPlasmaBurnRate(int layer, int passes)
{
    cp_assertGameThread("setPlasmaBurnRate");
    if (passes < 1 || passes > kMaxPasses) {
        const int held = std::clamp(passes, 1, kMaxPasses);
        cp_log("setPlasmaBurnRate: %d passes are outside 1..%d and are held to %d\n", passes, kMaxPasses, held);
        passes = held;
    }
    getGamePlasmaLayer(layerIndex(layer)).iterations = passes;
}

void setPlasmaBurnDirection(int layer, int kernel)
{
    cp_assertGameThread("setPlasmaBurnDirection");
    if (kernel < 1 || kernel > kKernels) {
        cp_log("setPlasmaBurnDirection: there is no direction %d (1..%d); the layer keeps its own\n", kernel,
               kKernels);
        return;
    }
    getGamePlasmaLayer(layerIndex(layer)).kernel = kernel;
}

void setPlasmaColor(int layer, double r, double g, double b)
{
    cp_assertGameThread("setPlasmaColor");
    fillColor(layerIndex(layer), r, g, b);
}

void loadPlasmaPalette256(int layer, const char* name)
{
    const Palette* table = loadTable(name);
    if (!table)
        return;
    PlasmaColor* palette = plasmaPalette(layer);
    for (int i = 0; i < 256; ++i) {
        palette[i].r = table->colors[i].r / 255.0;
        palette[i].g = table->colors[i].g / 255.0;
        palette[i].b = table->colors[i].b / 255.0;
    }
}

void loadPlasmaAlphaMask256(int layer, const char* name)
{
    const Palette* table = loadTable(name);
    if (!table)
        return;
    PlasmaColor* palette = plasmaPalette(layer);
    for (int i = 0; i < 256; ++i)
        palette[i].a = ((table->colors[i].r + table->colors[i].g + table->colors[i].b) / 3) / 255.0;
}
