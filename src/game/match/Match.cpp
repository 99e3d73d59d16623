#include "Match.h"

#include "game/terrain/gameTerrain.h"

#include <memory>

namespace {

// A new match whose Triggers are the ones that run.
std::unique_ptr<Match> makeBoundMatch()
{
    auto match = std::make_unique<Match>();
    bindLiveTriggers(&match->triggers);
    return match;
}

// The one owner of the match's state.
std::unique_ptr<Match>& current()
{
    static std::unique_ptr<Match> match = makeBoundMatch();
    return match;
}

// What still points into the terrain lets go of it, and the Triggers still running end with
// their script environments, before they go with their match. The generator and the players
// pass on to the next.
void replaceMatch()
{
    Match& before = *current();
    if (before.terrain.Exists())
        forgetGameTerrain();
    ResetTriggers();
    auto next = makeBoundMatch();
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
