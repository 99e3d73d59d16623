// The particle emitter that a weapon object starts at its point and may carry along: one of
// the game's emitters, feeding the particle list that the record's emitter type selects, with
// its pivot and spray angles turned to follow the object.
#pragma once

#include <cstdint>

class SGEmitterInstance;

struct EmitterAim {
    bool pivotFlag;
    int32_t pivotNode;
    double pivotOffset;
    bool sprayFlag;
    int32_t sprayNode;
    double sprayOffset;
};

class ObjectEmitter {
public:
    // Starts the named emitter at (x, y) for the lifetime (0: until removed); none for an empty
    // name, a name without a definition or a type outside 0 to 3.
    void Start(const char* name, int32_t type, double x, double y, double lifetime);
    // Whether the emitter is still in the game's list.
    bool Alive() const;
    void MoveTo(double x, double y);
    // The flagged angles become the facing angle plus their offsets.
    void Aim(const EmitterAim& aim, double facing);
    // Removes a live emitter; the handle is cleared either way.
    void Remove();
    // Leaves a live emitter to run out by itself.
    void Release() { instance = nullptr; }

private:
    SGEmitterInstance* instance = nullptr;
};
