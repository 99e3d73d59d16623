// What the game emitters ask of the common particle instances, which live in a layer above
// them. The common services fill these in when they initialise their particles; an empty
// entry answers as a service without emitters would.
#pragma once

#include <cstdint>

class Matrix4;
struct Color;
struct ParticleInstance;

struct ParticleEffectLinks {
    // Loads an emitter file (shared: counted and reused while loaded); its index or -1.
    int (*load)(const char* file, bool shared) = nullptr;
    void (*release)(int emitterIndex) = nullptr;
    // Starts an instance; its id, or 0 for none.
    uint32_t (*start)(int emitterIndex, bool loop, bool restart, int group, bool attached, const double* xSource,
                      const double* ySource, const Matrix4* transform, double x, double y, double delay,
                      double duration, double r, double g, double b, double a, const Color* secondTint) = nullptr;
    // The running instance of that id, or null once it has ended.
    ParticleInstance* (*find)(uint32_t id) = nullptr;
};

ParticleEffectLinks& particleEffectLinks();
