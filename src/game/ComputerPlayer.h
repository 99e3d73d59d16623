// The computer's side of a turn. It keeps a random generator of its own, so that nothing it
// does shifts the match's shared sequence. The search for a shot is not built yet: a turn
// that has begun fires the tank's current aim at its next step. Game thread only.
#pragma once

#include "NetRandom.h"

#include <cstdint>

class ComputerPlayer {
public:
    // Seeds its generator: with a test run's fixed seed when there is one, else the clock.
    void Reset();
    void BeginTurn(int skill);
    // One step of the turn; a turn that is done fires (Game::Fire with 1).
    void Think();
    // A value below n from its own generator.
    uint32_t Random(uint32_t n) { return random.Next(n); }

private:
    NetRandom random;
    bool thinking = false;
};

ComputerPlayer& getComputerPlayer();
