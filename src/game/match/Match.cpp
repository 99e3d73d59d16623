#include "Match.h"

#include <memory>

namespace {

// The one owner of the match's state.
std::unique_ptr<Match>& current()
{
    static std::unique_ptr<Match> match = std::make_unique<Match>();
    return match;
}

} // namespace

Match& getMatch()
{
    return *current();
}

void beginMatch()
{
    current() = std::make_unique<Match>();
}

void endMatch()
{
    current() = std::make_unique<Match>();
}
