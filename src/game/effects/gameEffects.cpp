/*
 * Owns the effects shared by the whole match in one static object and applies start-up, stepping,
 * clearing and hashing to them as a group. Emitters started here feed one of the particle lists,
 * while the plasma layers are fed by stamp functions of the weapon classes, run as step callbacks.
 * The lists and layers must be set up before they are stepped.
 */
#include "gameEffects.h"

#include "GameParticleList.h"
#include "PlasmaLayer.h"
#include "game/view/gameCamera.h"

#include "graphics/images/Image.h"
#include "graphics/particles/SGEmitterList.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "weapons/triggers/triggers.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

struct GameEffects {
    GameParticleList lists[GAME_PARTICLE_LIST_COUNT];
    SGEmitterList emitters;
    PlasmaLayer layers[GAME_PLASMA_LAYER_COUNT];
    Image particleMask;
};

GameEffects& effects()
{
    // Built on the first call and kept until the program ends, so the references and pointers
    // handed out by the accessors stay valid meanwhile.
    static GameEffects state;
    return state;
}

// The name from its first '.' on is exactly ".emi" or ".emit".
bool isEmitterFileName(const char* name)
{
    // The search takes the first dot and respects case: "smoke.emi" passes, "smoke.v2.emi" and
    // "SMOKE.EMI" do not.
    const char* dot = std::strchr(name, '.');
    return dot && (std::strcmp(dot, ".emi") == 0 || std::strcmp(dot, ".emit") == 0);
}

} // namespace

GameParticleList& getGameParticleList(int type)
{
    return effects().lists[type >= 0 && type < GAME_PARTICLE_LIST_COUNT ? type : PARTICLES_NOGRAV];
}

SGEmitterList& getGameEmitterList()
{
    return effects().emitters;
}

PlasmaLayer& getGamePlasmaLayer(int index)
{
    return effects().layers[index >= 0 && index < GAME_PLASMA_LAYER_COUNT ? index : 0];
}

Image& getGameParticleMask()
{
    return effects().particleMask;
}

void initGameParticleLists(bool logging)
{
    struct Setting {
        GameParticleListType type;
        bool masked;
        double gravity;
        double fadeRate;
    };
    static const Setting kSettings[] = {
        {PARTICLES_NOGRAV_MASK, true, 0, 384},
        {PARTICLES_NOGRAV, false, 0, 384},
        {PARTICLES_GRAV, false, 100, 350},
        {PARTICLES_GRAV_MASK, true, 100, 350},
    };
    for (const Setting& s : kSettings) {
        GameParticleList& list = getGameParticleList(s.type);
        // Masked lists get the address of the shared mask image, the same one the terrain fills
        // through getGameParticleMask.
        list.Init(1000, 1000, 0, s.masked ? &getGameParticleMask() : nullptr, false, s.gravity, s.fadeRate);
        list.SetLogFlag(logging);
    }
    if (logging)
        cp_log("SG particle systems initialized\n");
}

void loadEmitterFiles(bool logging)
{
    SGEmitterList& list = getGameEmitterList();
    list.Clear();
    SGEmitter::LoadFile(list, "default.emi", nullptr);
    if (logging)
        cp_log("SG emitter file (default.emi) loaded\n");
    CP_DIR* folder = cp_opendir(cp_path("weapdata\\").c_str());
    // Without the folder only the definitions of default.emi are available.
    if (!folder)
        return;
    while (const CP_DIRENT* entry = cp_readdir(folder)) {
        if (!isEmitterFileName(entry->name))
            continue;
        const std::string path = std::string("weapdata\\") + entry->name;
        SGEmitter::LoadFile(list, path.c_str(), nullptr);
        if (logging)
            cp_log("SG emitter file (%s) loaded\n", path.c_str());
    }
    cp_closedir(folder);
}

SGEmitterInstance* startGameEmitter(const char* name, int type, double x, double y, double lifetime)
{
    // The type is tested here because getGameParticleList would turn a bad one into the NOGRAV
    // list. The test relies on these two names being the lowest and highest enum values.
    if (!name || !name[0] || type < PARTICLES_NOGRAV_MASK || type > PARTICLES_GRAV)
        return nullptr;
    return getGameEmitterList().Add(name, &getGameParticleList(type), gameCameraTransform(), x, y, lifetime);
}

void setupGamePlasmaLayers(int width, int height)
{
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k) {
        PlasmaLayer& layer = getGamePlasmaLayer(k);
        // Init overwrites rate, passes and kernel and drops the callbacks, so pack settings and
        // the tile callback have to be applied after this function.
        layer.Init(width, height, 1, k == 0 ? 2 : 1, 100);
        layer.SetMode(1);
        layer.SetTileSize(12, 12);
        for (int kind : {ACTION_FIRE, ACTION_FOG, ACTION_SUPERBALL, ACTION_BULLET})
            if (auto stamp = getActionClass(kind).stampPlasma)
                layer.AddStepCallback([stamp, k] { stamp(k); });
    }
}

void stepGameEffects(double step)
{
    for (const int type : {PARTICLES_NOGRAV_MASK, PARTICLES_NOGRAV, PARTICLES_GRAV, PARTICLES_GRAV_MASK})
        getGameParticleList(type).Do(step);
    // Emitters follow the lists, so particles they add in this update are first moved by the next
    // step.
    getGameEmitterList().Update(step);
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
        getGamePlasmaLayer(k).Update(step);
}

void clearGameParticles()
{
    for (GameParticleList& list : effects().lists)
        clearParticleLists(list);
    // Takes away the running emitters; the plasma layers are not touched here.
    getGameEmitterList().RemoveAll();
}

void restartGamePlasmaClocks()
{
    // Only the clock is reset, not the pixels. A leftover of 0.008 would make a layer of period
    // 0.01 step on the first call of 0.004 instead of the third.
    for (PlasmaLayer& layer : effects().layers)
        layer.timeAccumulator = 0;
}

bool areGamePlasmaLayersActive()
{
    // The flag dates from each layer's last step, so a layer just emptied by Clear can still
    // answer true.
    for (const PlasmaLayer& layer : effects().layers)
        if (layer.IsActive())
            return true;
    return false;
}

void hashGamePlasmaLayers(StateHash& hash)
{
    for (const PlasmaLayer& layer : effects().layers)
        layer.Hash(hash);
}
