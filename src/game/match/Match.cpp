#include "Match.h"

#include "game/terrain/gameTerrain.h"

#include <memory>

namespace {

// The one owner of the match's state.
std::unique_ptr<Match>& current()
{
    static std::unique_ptr<Match> match = std::make_unique<Match>();
    return match;
}

// What still points into the terrain lets go of it before it goes with its match. The
// generator and the players pass on to the next.
void replaceMatch()
{
    Match& before = *current();
    if (before.terrain.Exists())
        forgetGameTerrain();
    auto next = std::make_unique<Match>();
    next->random = before.random;
    next->players[0] = before.players[0];
    next->players[1] = before.players[1];
    next->listMode = before.listMode;
    current() = std::move(next);
}

} // namespace

Match& getMatch()
{
    return *current();
}

void beginMatch()
{
    replaceMatch();
}

void endMatch()
{
    replaceMatch();
}
