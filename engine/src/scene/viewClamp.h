#pragma once

#include <algorithm>

// Unlike std::clamp this is defined when the range is empty (lo > hi, a content smaller than its
// view): the upper bound wins.
inline double clampTo(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}
