#include "workShare.h"

namespace {

// Steps between two questions to the share: a few thousand cheap steps cost some tens of
// microseconds, a few thousand glyphs or triangles some milliseconds.
constexpr uint64_t kStepsBetweenQuestions = 4096;

thread_local WorkShare* current = nullptr;
thread_local uint64_t stepsUnasked = 0;
// Once the share says stop, the work in progress stops at every question that follows.
thread_local bool stopped = false;

} // namespace

WorkShare::Scope::Scope(WorkShare* share) : outer(current), outerSteps(stepsUnasked)
{
    current = share;
    stepsUnasked = 0;
    stopped = false;
}

WorkShare::Scope::~Scope()
{
    current = outer;
    stepsUnasked = outerSteps;
    stopped = false;
}

bool workGoesOn(uint64_t steps)
{
    if (!current)
        return true;
    if (stopped)
        return false;
    stepsUnasked += steps;
    if (stepsUnasked < kStepsBetweenQuestions)
        return true;
    stepsUnasked = 0;
    stopped = !current->GoesOn();
    return !stopped;
}
