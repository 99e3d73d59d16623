/*
 * Counts granted pixels against a limit, having unused fonts freed to make room.
 */
#include "GlyphAllowance.h"

#include <utility>

GlyphAllowance::GlyphAllowance(uint64_t pixels, std::function<bool(const TTFont* asking)> freeFont)
    : limit(pixels), freeOne(std::move(freeFont))
{
}

bool GlyphAllowance::Take(uint64_t pixels, const TTFont* asking)
{
    // Subtracting cannot wrap, since used never passes limit; adding pixels could.
    while (pixels > limit - used) {
        if (pixels > limit || !freeOne(asking))
            return false;
    }
    used += pixels;
    return true;
}

void GlyphAllowance::Give(uint64_t pixels)
{
    used -= pixels < used ? pixels : used;
}
