// The common particle instances: a table of particle emitters loaded from configuration files
// and a list of running instances of them, each a copy of a loaded emitter placed at a
// position with its own timing, tint, group and transform. The frame updates every instance
// with the frame delta and the common drawing draws them.
//
// An emitter's index names it for the whole run: freeing empties its slot and never moves
// the others. A cached load of a file already loaded answers the same index and counts it.
#pragma once

#include "graphics/particles/ParticleEmitter.h"
#include "graphics/particles/ParticleInstance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Matrix4;
struct Color;

struct CommonParticleEmitter {
    int32_t index = 0;
    int32_t referenceCount = 0; // 0 for an emitter loaded without the cached flag
    ParticleEmitter emitter;
    std::string cacheKey; // the path it is cached under; empty when not cached
};

// Configuration: whether instance positions are design coordinates of the native sheet.
void setCommonParticles(bool designSpace);
// The initialisation step: every instance and emitter released, the transform rebuilt.
void initCommonParticles();
void terminateCommonParticles();

// The index of the loaded emitter, or -1 when the file cannot be loaded.
int loadCommonParticleEmitter(const char* fileName, bool cached);
void freeCommonParticleEmitter(int index);
// Null out of range or for an emptied slot.
ParticleEmitter* getCommonParticleEmitter(int index);
const std::vector<std::unique_ptr<CommonParticleEmitter>>& getCommonParticleEmitters();
// The emitter's directory, "/" and its file name, as the emitter recorded them.
std::string getCommonParticleEmitterName(const CommonParticleEmitter& record);

// Starts an instance of a loaded emitter: its id, or 0 for an index out of range or of an
// emptied slot, and for a looping run without a length.
uint32_t startCommonParticles(int index, bool loop, bool restart, int group, bool attached, const double* xSource,
                              const double* ySource, const Matrix4* transform, double x, double y, double delay,
                              double duration, double r, double g, double b, double a, const Color* secondTint);
ParticleInstance* findCommonParticles(uint32_t id);
int getCommonParticleCount();
void pauseCommonParticles(int group, bool paused);
void stopAllCommonParticles();

void updateCommonParticles(double delta);
// Draws the instances of a group (-1 for all) that this frame has not drawn yet.
void drawCommonParticles(int group);
// Design to screen through the native sheet, or the identity for screen coordinates.
void updateCommonParticleTransform();
const Matrix4& getCommonParticleTransform();
// Every loaded emitter uploads its texture again after the graphics were rebuilt.
void reloadCommonParticleTextures();
