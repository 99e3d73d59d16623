// The match's effects: the four particle lists, the game emitters that feed them and the five
// plasma layers, with the steps that start-up, the game's fixed step and its weapon resets
// take on them together.
#pragma once

class GameParticleList;
class Image;
class PlasmaLayer;
class SGEmitterInstance;
class SGEmitterList;
class StateHash;

// The emitter types of the weapon records select a list.
enum GameParticleListType {
    PARTICLES_NOGRAV_MASK = 0,
    PARTICLES_NOGRAV = 1,
    PARTICLES_GRAV_MASK = 2,
    PARTICLES_GRAV = 3,
};
constexpr int GAME_PARTICLE_LIST_COUNT = 4;
constexpr int GAME_PLASMA_LAYER_COUNT = 5;

// The list of an emitter type 0..3; any other type gives the NOGRAV list.
GameParticleList& getGameParticleList(int type);
SGEmitterList& getGameEmitterList();
// Layer 0..4 by plasma type; any other index gives layer 0.
PlasmaLayer& getGamePlasmaLayer(int index);
// The terrain mask that the two masked lists read; the terrain fills it.
Image& getGameParticleMask();

// A weapon object's emitter: the named definition started at (x, y) for the lifetime (0: until
// removed), feeding the list of the emitter type, its effects drawn through the game camera.
// Null for an empty name, a name without a definition or a type outside 0 to 3.
SGEmitterInstance* startGameEmitter(const char* name, int type, double x, double y, double lifetime);

// Start-up: the four lists of 1000 particles growing by 1000, with their masks, gravities and
// fade rates.
void initGameParticleLists(bool logging);
// Start-up: the emitter list emptied, "default.emi" loaded, then every ".emi" and ".emit" file
// of "weapdata\".
void loadEmitterFiles(bool logging);
// The set-up of the five layers for a terrain of that size: kernel 2 for layer 0 (flames rise)
// and 1 for the others, 100 steps a second, tiles of 12 x 12, and as step callbacks of each
// layer the fire's, the fog's, the super ball's and the bullet's stamps. Every match sets them
// up as it starts, with a view or without; the match screen then adds its tile callback.
void setupGamePlasmaLayers(int width, int height);

// One fixed step of the match: the particle lists, the emitters, then the plasma layers.
void stepGameEffects(double step);
// Before a shot and when the weapons are cleared: every list emptied, every live emitter gone.
void clearGameParticles();
// Whether a plasma layer is still working, which keeps a shot from ending.
bool areGamePlasmaLayersActive();
// The five layers' part of the match state: a layer at work decides when a shot ends.
void hashGamePlasmaLayers(StateHash& hash);
// Each layer steps at its own rate and keeps the time it has not stepped yet; every shot starts
// them afresh at its launch, so that their steps fall on the same steps of the shot wherever and
// however the shot is played.
void restartGamePlasmaClocks();
