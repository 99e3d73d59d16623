/*
 * Keeps the emitter definitions and the live emitters built from them. Add copies a definition's
 * nodes into a new live entry and returns the address of its instance, which callers use as a
 * handle until Remove, RemoveAll, Clear or the end of its lifetime destroys it. Handles are
 * checked by comparing addresses with the live entries. Destroying an entry runs
 * SGEmitterInstance::Clear, which lets its effects run out.
 */
#include "SGEmitterList.h"

#include "graphics/particles/particleEffectLinks.h"
#include "core/math/trigTables.h"

#include <cstring>

SGEmitterInstance* SGEmitterList::Add(const char* name, ParticleList* particleList, const Matrix4* transform,
                                      double x, double y, double lifetime)
{
    if (!name)
        return nullptr;
    // The first match in load order wins, so a later definition with the same name is not reached.
    for (const SGEmitter& definition : definitions) {
        if (std::strcmp(definition.name, name) != 0)
            continue;
        LiveEmitter& entry = live.emplace_back();
        entry.lifetime = lifetime;
        SGEmitterInstance& instance = entry.instance;
        // Position and transform must be set before the nodes are added, because AddNode passes
        // them to the effect it starts.
        instance.x = x;
        instance.y = y;
        instance.particleList = particleList;
        instance.transform = transform;
        // File order matters: parent indices count the nodes already added.
        for (const SGEmitterNodeDef& node : definition.nodes)
            instance.AddNode(node);
        return &instance;
    }
    return nullptr;
}

void SGEmitterList::Remove(const SGEmitterInstance* instance)
{
    live.remove_if([instance](const LiveEmitter& entry) { return &entry.instance == instance; });
}

bool SGEmitterList::Contains(const SGEmitterInstance* instance) const
{
    for (const LiveEmitter& entry : live)
        if (&entry.instance == instance)
            return true;
    return false;
}

void SGEmitterList::RemoveAll()
{
    live.clear();
}

void SGEmitterList::Update(double dt)
{
    for (auto it = live.begin(); it != live.end();) {
        it->instance.Update(dt);
        if (it->lifetime > 0) {
            it->elapsed += dt;
            // The comparison is strict: with a lifetime of 1 and steps of 0.5, the emitter is
            // removed in the third step, at 1.5.
            if (it->lifetime < it->elapsed) {
                it = live.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void SGEmitterList::Clear()
{
    const ParticleEffectLinks& effects = particleEffectLinks();
    for (SGEmitter& definition : definitions)
        for (SGEmitterNodeDef& node : definition.nodes)
            if (node.effectTemplate != -1) {
                // Each node's successful load took its own count on the shared effect, so each
                // node gives one back, even when several use the same file.
                if (effects.release)
                    effects.release(node.effectTemplate);
                node.effectTemplate = -1;
            }
    definitions.clear();
    live.clear();
    bank = nullptr;
}

// Both setters share this walk, and set receives the angle in radians.
template <class Set>
void SGEmitterList::setNodeAngles(SGEmitterInstance* instance, int nodeIndex, double degrees, Set set)
{
    // A handle that is no longer live is never touched.
    if (!Contains(instance) || instance->nodes.empty() || nodeIndex < -1)
        return;
    const double radians = degrees * DEG2RAD;
    int index = 0;
    for (SGEmitterNode& node : instance->nodes) {
        if (nodeIndex == -1 || nodeIndex == index)
            set(node, radians);
        ++index;
    }
}

// The new angle shows at the next Update, and the node goes on rotating from there.
void SGEmitterList::SetPivotAngle(SGEmitterInstance* instance, int nodeIndex, double degrees)
{
    setNodeAngles(instance, nodeIndex, degrees, [](SGEmitterNode& node, double a) { node.angle = a; });
}

void SGEmitterList::SetSprayAngle(SGEmitterInstance* instance, int nodeIndex, double degrees)
{
    setNodeAngles(instance, nodeIndex, degrees, [](SGEmitterNode& node, double a) { node.sprayAngle = a; });
}
