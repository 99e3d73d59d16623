// The game emitters: the definitions read from ".emi" files and the live emitters made from
// them. Weapon objects add, move and remove live emitters; the game advances them every
// fixed step and removes those whose lifetime has run out.
#pragma once

#include "graphics/particles/SGEmitter.h"
#include "graphics/particles/SGEmitterInstance.h"

#include <list>

class BankFile;
class Matrix4;
class ParticleList;

class SGEmitterList {
public:
    SGEmitterList() = default;
    ~SGEmitterList() { Clear(); }
    SGEmitterList(const SGEmitterList&) = delete;
    SGEmitterList& operator=(const SGEmitterList&) = delete;

    // A live emitter of the first definition of that name at (x, y), spraying into the list;
    // null when no definition has the name. A lifetime above 0 ends it after that long.
    SGEmitterInstance* Add(const char* name, ParticleList* particleList, const Matrix4* transform, double x, double y,
                           double lifetime);
    // Nothing happens for an emitter that is not live (or null).
    void Remove(const SGEmitterInstance* instance);
    bool Contains(const SGEmitterInstance* instance) const;
    void RemoveAll();
    void Update(double dt);
    // Releases the definitions' effects and drops every definition and live emitter.
    void Clear();
    // Degrees; node index -1 sets every node, an index beyond the nodes none.
    void SetPivotAngle(SGEmitterInstance* instance, int nodeIndex, double degrees);
    void SetSprayAngle(SGEmitterInstance* instance, int nodeIndex, double degrees);

    struct LiveEmitter {
        double lifetime = 0; // 0 or less: until removed
        double elapsed = 0;
        SGEmitterInstance instance;
    };

    std::list<SGEmitter> definitions; // in load order
    std::list<LiveEmitter> live;
    const BankFile* bank = nullptr; // the images of the definitions being parsed

private:
    template <class Set>
    void setNodeAngles(SGEmitterInstance* instance, int nodeIndex, double degrees, Set set);
};
