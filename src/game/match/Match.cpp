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

// What still points into the terrain lets go of it before it goes with its match.
void replaceMatch()
{
    if (current()->terrain.Exists())
        forgetGameTerrain();
    current() = std::make_unique<Match>();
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
