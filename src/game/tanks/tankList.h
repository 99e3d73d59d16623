// The tanks of a match (Match) and the index of the one whose turn it is.
#pragma once

#include "Tank.h"

#include "core/containers/nlinked_list.h"

#include <cstdint>

struct TankList {
    nlinked_list<Tank> tanks;
    int32_t current = 0;
};
