// One number for everything the match state holds, so that two runs of the same seeded match
// can be compared from outside: the terrain's mask, colour image and columns, the shared
// random generator, the Game's own state, the players, the tanks, the live triggers, the
// plasma layers and the live objects of every weapon-object class. The Game logs it at the
// end of every shot as "match state hash: ", 16 hexadecimal digits and the shot's round; it
// covers the match alike on each device that plays a round, live or by replay, whichever of
// the two players is this device's.
#pragma once

#include <cstdint>

uint64_t hashMatchState();
