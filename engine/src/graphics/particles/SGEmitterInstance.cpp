/*
 * Runs one live emitter: AddNode converts a definition's degrees and rates into radians and
 * intervals and may start an effect, and Update then moves the nodes and sprays from them. For
 * each node Update settles the position first, then lets updatePhase choose between spraying and
 * resting, and calls spray only when the node is not paused. Nodes are handled in the order they
 * were added, so a parent has already moved when its child reads it. Running effects hold pointers
 * to the nodes' world positions, which is why nodes must keep their addresses and why Clear
 * detaches the effects before dropping them.
 */
#include "SGEmitterInstance.h"

#include "graphics/particles/ParticleInstance.h"
#include "graphics/particles/SGEmitter.h"
#include "graphics/particles/particleEffectLinks.h"
#include "core/containers/ParticleList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// Each conversion keeps the value of pi that its files were made with.
constexpr double kPi = 3.141592653589793;
constexpr double kRotationPi = 3.14159;
// The minus sign reverses the turning direction: a spray angle of pi/2 radians becomes about -90
// degrees in the effect.
constexpr double kRadiansToEffectDegrees = -57.29577866666166;

// A timer this many cycles behind drops its whole cycles at once: a cycle shorter than a step
// would otherwise take as many turns of the phase loop.
constexpr double kMaxCyclesPerUpdate = 1024;

double dropWholeCycles(double timer, double cycle)
{
    if (timer / cycle <= kMaxCyclesPerUpdate)
        return timer;
    return timer - std::floor(timer / cycle - 2) * cycle;
}

} // namespace

void SGEmitterInstance::AddNode(const SGEmitterNodeDef& def)
{
    // The node joins the list before its parent is looked up, so the size used for wrapping below
    // includes it.
    SGEmitterNode& node = nodes.emplace_back();
    if (def.parentIndex != -1) {
        // For the third node the size is 3: index 1 picks the second node, 3 wraps to the first,
        // and 2 is the node itself, which ends up without a parent. Wrapping within the nodes
        // added so far means a parent is never a later node.
        const size_t steps = def.parentIndex < 1 ? 0 : size_t(def.parentIndex) % nodes.size();
        SGEmitterNode* parent = &*std::next(nodes.begin(), std::ptrdiff_t(steps));
        // A node that would be its own parent would add its own last position every step.
        node.parent = parent == &node ? nullptr : parent;
    }
    node.angle = def.pivotAngle / 180 * kPi;
    node.angularSpeed = def.pivotRotationSpeed * kRotationPi / 180;
    node.sprayAngle = def.sprayAngle / 180 * kPi;
    node.sprayRotationSpeed = def.sprayRotationSpeed * kRotationPi / 180;
    node.spraySpread = def.spraySpread / 180 * kPi;
    node.distance = def.distance;
    node.distanceMin = def.distanceMin;
    node.distanceMax = def.distanceMax;
    node.distanceSpeed = def.distanceSpeed;
    node.lowSpeed = def.lowSpeed;
    node.highSpeed = def.highSpeed;
    node.r = def.r;
    node.g = def.g;
    node.b = def.b;
    node.a = def.a;
    node.image = def.image;
    node.matchSpeed = def.matchSpeed;
    // A node that is not told to spray never does.
    node.emissionInterval = def.particlesPerSecond > 0 ? (1000 / def.particlesPerSecond) / 1000 : INFINITY;
    // Negative lengths become 0, so the sum used as a cycle in updatePhase cannot fall to zero or
    // below once either length is positive.
    node.emitLength = std::max(def.emitLength, 0.0);
    node.pauseLength = std::max(def.pauseLength, 0.0);
    node.effectEndDuration = def.effectEndDuration;
    node.inheritSprayAngle = def.effectInheritSprayAngle;

    const ParticleEffectLinks& effects = particleEffectLinks();
    // The effect receives the addresses of worldX and worldY, which stay 0 until the first Update,
    // so the emitter's own position is passed as the starting point. Colours from 0 to 255 become
    // factors from 0 to 1.
    if (def.effectTemplate != -1 && effects.start)
        node.effectId = effects.start(def.effectTemplate, true, def.effectResetAtLoop, def.effectChannel,
                                      def.effectOffsetMode, &node.worldX, &node.worldY, transform, x, y, 0,
                                      def.effectLoopDuration, def.effectR / 255.0, def.effectG / 255.0,
                                      def.effectB / 255.0, def.effectA / 255.0, nullptr);
}

void SGEmitterInstance::Update(double dt)
{
    const ParticleEffectLinks& effects = particleEffectLinks();
    for (SGEmitterNode& node : nodes) {
        node.angle += node.angularSpeed * dt;

        node.distance += node.distanceSpeed * dt;
        // The overshoot is reflected back inside: with a minimum of 10, a distance of 8 becomes 12
        // and the speed changes sign. The maximum is tested afterwards, so it also sees a
        // reflected value.
        if (node.distance < node.distanceMin) {
            node.distance = 2 * node.distanceMin - node.distance;
            node.distanceSpeed = -node.distanceSpeed;
        }
        if (node.distance > node.distanceMax) {
            node.distance = 2 * node.distanceMax - node.distance;
            node.distanceSpeed = -node.distanceSpeed;
        }

        double rx = std::cos(node.angle) * node.distance;
        double ry = std::sin(node.angle) * node.distance;
        // The parent's offset is already this step's value and includes its own parent's, so a
        // chain of nodes adds up without recursion.
        if (node.parent) {
            rx += node.parent->relativeX;
            ry += node.parent->relativeY;
        }
        // The old offset has to be saved before it is overwritten, because spray takes the node's
        // velocity from the difference.
        node.previousRelativeX = node.relativeX;
        node.previousRelativeY = node.relativeY;
        node.relativeX = rx;
        node.relativeY = ry;
        node.worldX = rx + x;
        node.worldY = ry + y;

        node.sprayAngle += node.sprayRotationSpeed * dt;
        // The id is looked up at every step because the effect may have ended in the meantime, in
        // which case find gives null.
        if (node.inheritSprayAngle && node.effectId != 0 && effects.find)
            if (ParticleInstance* effect = effects.find(node.effectId))
                effect->emitter.angle = float(node.sprayAngle * kRadiansToEffectDegrees);

        // The phase is settled before spraying, so a node that goes to rest in this step sprays
        // nothing in it, and its emission accumulator stands still while it rests.
        updatePhase(node, dt);
        if (!node.paused)
            spray(node, dt);
    }
}

void SGEmitterInstance::updatePhase(SGEmitterNode& node, double dt) const
{
    node.phaseTimer += dt;
    double length = node.paused ? node.pauseLength : node.emitLength;
    if (node.phaseTimer <= length)
        return;
    // The time left over is carried into the next phase: with 2 seconds of spraying and 1 of rest,
    // a timer at 2.5 becomes 0.5 seconds of rest. With no spraying length, the spraying phase is
    // passed over within the same call.
    if (node.pauseLength > 0) {
        node.phaseTimer = dropWholeCycles(node.phaseTimer, node.emitLength + node.pauseLength);
        do {
            node.paused = !node.paused;
            node.phaseTimer -= length;
            length = node.paused ? node.pauseLength : node.emitLength;
        } while (node.phaseTimer > length);
    } else if (node.emitLength > 0) {
        node.phaseTimer = dropWholeCycles(node.phaseTimer, node.emitLength);
        do
            node.phaseTimer -= node.emitLength;
        while (node.phaseTimer > node.emitLength);
    } else {
        // Neither spraying nor resting has a length: the node sprays without pause.
        node.phaseTimer = 0;
    }
}

void SGEmitterInstance::spray(SGEmitterNode& node, double dt) const
{
    double baseX = 0, baseY = 0;
    // Before the first spray the previous offset may still be 0, and the jump from the centre to
    // the orbit would count as a huge velocity.
    if (node.firstUpdate) {
        node.firstUpdate = false;
    } else if (node.matchSpeed) {
        // These offsets are relative to the emitter, so particles inherit the orbiting motion but
        // not the movement of the emitter itself. A node that moves 2 pixels in 0.01 seconds adds
        // 200 pixels per second.
        baseX = (node.relativeX - node.previousRelativeX) / dt;
        baseY = (node.relativeY - node.previousRelativeY) / dt;
    }
    // Unused time is kept for later steps: at 80 particles a second the interval is 0.0125, so
    // 0.04 seconds give 3 particles and leave 0.0025. An infinite interval is never exceeded.
    node.emissionAccumulator += dt;
    while (node.emissionAccumulator > node.emissionInterval) {
        node.emissionAccumulator -= node.emissionInterval;
        // Speeds fall in [low, high) and directions across the spread, in steps of 1/1000.
        const double speed = node.lowSpeed + (node.highSpeed - node.lowSpeed) / 1000 * (std::rand() % 1000);
        // Taking off half the spread centres the fan on the spray angle: a spread of 90 degrees
        // around 0 runs from -45 to just under 45.
        const double direction =
            node.sprayAngle - node.spraySpread / 2 + node.spraySpread / 1000 * (std::rand() % 1000);
        // Without a list the timing and the random numbers still advance; only the particles are
        // dropped.
        if (particleList)
            particleList->Add(node.r, node.g, node.b, node.a, node.image, node.worldX, node.worldY,
                              baseX + speed * std::cos(direction), baseY + speed * std::sin(direction));
    }
}

void SGEmitterInstance::Clear()
{
    const ParticleEffectLinks& effects = particleEffectLinks();
    for (SGEmitterNode& node : nodes) {
        if (node.effectId == 0)
            continue;
        // The effect runs out at its last position for the node's end duration.
        if (ParticleInstance* effect = effects.find ? effects.find(node.effectId) : nullptr) {
            // Resetting age further down makes this duration count from now, and with loop off the
            // effect runs through it once.
            effect->duration = node.effectEndDuration;
            effect->loop = 0;
            effect->restart = 0;
            // The sources point into this node, which nodes.clear() destroys, so the effect must
            // stop reading them first.
            effect->xSource = nullptr;
            effect->ySource = nullptr;
            effect->secondTint = nullptr;
            effect->age = 0;
        }
        node.effectId = 0;
    }
    nodes.clear();
    // The transform is not reset here; the position and the particle list are.
    x = y = 0;
    particleList = nullptr;
}
