// The parts of a match that the layers above the game keep in it (the weapon objects' live
// lists). Each registers a maker once, at start-up; every match makes its own part with that
// maker when the part is first reached and ends it when the match ends, so that what one match
// launched never reaches the next. Game thread only.
#pragma once

#include <functional>
#include <memory>

class MatchPart {
public:
    virtual ~MatchPart() = default;
    // The match is over: the part lets go of what it holds outside itself (script
    // environments), while the scripts that hold it are still there.
    virtual void End() {}
};

using MatchPartMaker = std::function<std::unique_ptr<MatchPart>()>;

// The number under which every match keeps a part made by the maker.
int registerMatchPart(MatchPartMaker maker);
// The part of that number in the match being played (or the empty one between two matches).
MatchPart& currentMatchPart(int number);
