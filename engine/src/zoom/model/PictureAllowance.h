// The work the pictures of one document may take together, however many it names and however
// it spells them, in the steps of pictureWork.h: past it, the document's further pictures are
// refused before they are read and show their fallback. A picture the caches already hold
// costs nothing. What the document made counts as long as the interface's picture caches keep
// it: once they are emptied (a new language, a new window size) its pictures are made anew and
// counted afresh.
#pragma once

#include "graphics/images/pictureWork.h"

#include <cstdint>

class PictureAllowance {
public:
    // About a second of one core: two SVG pictures at the drawing allowance of one, or 8
    // million pixels of any kind (32 MiB in 32 bits: five screens of 1600 x 960).
    static constexpr uint64_t kSteps = uint64_t(1) << 28;

    // A work record for one load, holding what is left of the allowance as the caches of
    // `generation` have it.
    PictureWork Work(uint64_t generation)
    {
        Follow(generation);
        PictureWork work;
        work.limit = kSteps - spent;
        return work;
    }
    // Counts what a load took.
    void Spend(uint64_t generation, const PictureWork& work)
    {
        Follow(generation);
        spent += work.taken < kSteps - spent ? work.taken : kSteps - spent;
    }
    // Starts from nothing: what the document made so far stays in the caches, uncounted.
    void Renew() { spent = 0; }
    uint64_t Spent() const { return spent; }

private:
    void Follow(uint64_t generation)
    {
        if (generation != cacheGeneration)
            spent = 0;
        cacheGeneration = generation;
    }

    uint64_t cacheGeneration = 0;
    uint64_t spent = 0;
};
