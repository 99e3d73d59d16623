// A live game emitter: the nodes of a definition orbiting the emitter's position, each
// spraying particles into a particle list and perhaps driving a particle effect. The owner
// moves it by writing x and y.
#pragma once

#include <cstdint>
#include <list>

class Image;
class Matrix4;
class ParticleList;
struct SGEmitterNodeDef;

struct SGEmitterNode {
    SGEmitterNode* parent = nullptr; // an earlier node of the same emitter
    double angle = 0, angularSpeed = 0; // radians, per second
    double distance = 0, distanceMin = 0, distanceMax = 0, distanceSpeed = 0;
    double emissionInterval = 0; // seconds per particle
    double lowSpeed = 0, highSpeed = 0;
    int32_t r = 0, g = 0, b = 0, a = 0;
    Image* image = nullptr;
    double sprayAngle = 0, sprayRotationSpeed = 0, spraySpread = 0; // radians
    double emitLength = 0, pauseLength = 0;
    bool matchSpeed = false;
    uint32_t effectId = 0; // 0: none
    double effectEndDuration = 0;
    bool inheritSprayAngle = false;
    double relativeX = 0, relativeY = 0;
    double previousRelativeX = 0, previousRelativeY = 0;
    double worldX = 0, worldY = 0;
    double phaseTimer = 0;
    bool paused = false;
    bool firstUpdate = true;
    double emissionAccumulator = 0;
};

class SGEmitterInstance {
public:
    SGEmitterInstance() = default;
    ~SGEmitterInstance() { Clear(); }
    // Nodes point at each other and effects follow their positions: never copied.
    SGEmitterInstance(const SGEmitterInstance&) = delete;
    SGEmitterInstance& operator=(const SGEmitterInstance&) = delete;

    void AddNode(const SGEmitterNodeDef& definition);
    void Update(double dt);
    // Lets every effect run out where it is, then drops the nodes.
    void Clear();

    double x = 0, y = 0;
    ParticleList* particleList = nullptr;
    const Matrix4* transform = nullptr; // handed to the effects
    std::list<SGEmitterNode> nodes;

private:
    void updatePhase(SGEmitterNode& node, double dt) const;
    void spray(SGEmitterNode& node, double dt) const;
};
