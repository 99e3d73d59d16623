// What one match holds, in one object: created when a match starts (Game::Init) and destroyed
// when it ends (Game::Terminate), so that nothing of one match reaches the next. Between two
// matches an empty one stands in, so that the match's functions (getWind, getComputerPlayer,
// tankDamage, the dirt fall, getGameRandom, playerRecord, ...) always have one to reach; they
// keep their names and forward to it. Two things pass from one to the next: the game
// generator, whose sequence goes on from start-up through the shops and the matches, and the
// players, which the menus and the shop set before a match and read after it. Game thread only.
#pragma once

#include "NetRandom.h"
#include "matchParts.h"
#include "matchRecords.h"
#include "damageState.h"
#include "wind.h"
#include "game/computer/ComputerPlayer.h"
#include "game/tanks/Player.h"
#include "game/tanks/tankList.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFallState.h"

#include "weapons/triggers/triggers.h"

#include <memory>
#include <vector>

class StateHash;

class Match {
public:
    Match() = default;
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    NetRandom random;
    Player players[2];
    // Every inventory is the weapon list, never used up (test matches).
    bool listMode = false;
    Terrain terrain;
    TankList tanks;
    WindState wind;
    DirtFallState dirtFall;
    DamageState damage;
    ComputerPlayer computer;
    LiveTriggers triggers;
    // Where the match stands: its phase, volley, firing machine and shot records.
    MatchRecords records;

    // The part of that number (registerMatchPart), made when it is first reached.
    MatchPart& Part(int number);
    // Every part made lets go of what it holds outside itself.
    void EndParts();

private:
    std::vector<std::unique_ptr<MatchPart>> parts;
};

// The match being played, or the empty one between two matches.
Match& getMatch();
// A new match takes the place of the one before, whose state goes with it.
void beginMatch();
// The match is over: an empty one takes its place.
void endMatch();
