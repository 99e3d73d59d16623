// Work whose length a value of hostile content sets (a downloaded document's layout, a password
// mask, a tiling) runs under a share of the game thread: the loops that do it ask between their
// steps whether to go on, and end early when the share is spent or the program is to end. Work
// under no share always goes on. Game thread only.
#pragma once

#include <cstdint>

class WorkShare {
public:
    virtual ~WorkShare() = default;
    // False once the work is to stop; asked every so many steps of work, not at each.
    virtual bool GoesOn() = 0;

    // The share the work on this thread runs under while the scope lasts; scopes nest.
    class Scope {
    public:
        explicit Scope(WorkShare* share);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        WorkShare* outer;
        uint64_t outerSteps;
    };
};

// Counts `steps` of work under the present share; false when the work is to stop. The share is
// asked once some thousands of steps have passed since it was last asked, so a step costs a
// count, and a work of few steps asks nothing.
bool workGoesOn(uint64_t steps = 1);
