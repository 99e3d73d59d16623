#include "Match.h"

#include "game/terrain/gameTerrain.h"
#include "platform/cp_app.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// The makers of the parts that the layers above the game keep in every match; process-wide,
// like the classes they belong to.
std::vector<MatchPartMaker>& partMakers()
{
    static std::vector<MatchPartMaker> makers;
    return makers;
}

// A new match whose Triggers are the ones that run.
std::unique_ptr<Match> makeBoundMatch()
{
    auto match = std::make_unique<Match>();
    bindLiveTriggers(&match->triggers);
    return match;
}

// The one owner of the match's state. The empty one before the first match leaves the
// Triggers in the set they run in without a match (the weapon tools and their tests): made
// when something first reaches the match, which may be a weapon object launched by a trigger,
// binding it would take the list from under the trigger pass that is running it.
std::unique_ptr<Match>& current()
{
    static std::unique_ptr<Match> match = std::make_unique<Match>();
    return match;
}

// What still points into the terrain lets go of it, and the Triggers and weapon objects still
// running end with their script environments, before they go with their match. The generator
// and the players pass on to the next.
void replaceMatch()
{
    Match& before = *current();
    if (before.terrain.Exists())
        forgetGameTerrain();
    ResetTriggers();
    before.EndParts();
    auto next = makeBoundMatch();
    next->random = before.random;
    next->players[0] = before.players[0];
    next->players[1] = before.players[1];
    next->listMode = before.listMode;
    current() = std::move(next);
}

} // namespace

MatchPart& Match::Part(int number)
{
    if (parts.size() <= size_t(number))
        parts.resize(size_t(number) + 1);
    std::unique_ptr<MatchPart>& part = parts[size_t(number)];
    if (!part)
        part = partMakers()[size_t(number)]();
    return *part;
}

void Match::EndParts()
{
    for (const std::unique_ptr<MatchPart>& part : parts)
        if (part)
            part->End();
}

int registerMatchPart(MatchPartMaker maker)
{
    cp_assertGameThread("registerMatchPart");
    partMakers().push_back(std::move(maker));
    return int(partMakers().size()) - 1;
}

MatchPart& currentMatchPart(int number)
{
    cp_assertGameThread("currentMatchPart");
    return getMatch().Part(number);
}

Match& getMatch()
{
    return *current();
}

void beginMatch()
{
    cp_assertGameThread("beginMatch");
    replaceMatch();
}

void endMatch()
{
    cp_assertGameThread("endMatch");
    replaceMatch();
}
