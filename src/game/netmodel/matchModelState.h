// Where the match model meets the match: what a finished shot writes into the model, and what a
// device takes from the model to stand where the model's last round left the match. Every read
// and write of the match's state for the model goes through these two, so the model follows
// the match's owner in one place.
#pragma once

#include <cstdint>

class KelvadorNetworkModel;
struct Player;
struct ShotRecord;

// The moves a tank has in a turn; a replay gives each stored move this many.
constexpr int32_t REPLAY_MOVE_UNITS = 4;

// Whether a tank of this match can hold the fire or end pose and the aim of a shot record,
// checked alike whether it comes from the other device's fire hint or from a stored round of
// the model: a place on the terrain or above it, an orientation within a turn either way, an
// angle below a full turn, a power up to 100, a slot of the player's weapons that names a weapon
// there is (slot 0 for none) and at most the moves of a turn.
bool shotFitsMatch(const ShotRecord& shot, const Player& player, bool firePose);

// The model's pose of player 0 or 1 in round r onto that player's tank, as
// KelvadorNetworkModel::getShotState puts it, checked with shotFitsMatch against the player's
// weapons as they stand: a pose that does not fit is logged and leaves the tank where it was.
// Answers whether it was put.
bool placeShotState(KelvadorNetworkModel& model, int player, int round, bool firePose);

// Both tanks' poses and angles as the model's wire form carries them (to a hundred-thousandth),
// so that the device that sends a round or a fire hint goes on from exactly what the other
// device reads.
void takeTankPosesAtWirePrecision();

// The round just played (the match's shot number) as the model's next round: both players'
// score, weapons and colour, both tanks as they stand, the match's two shot records, the
// generator's state for the new round and a snapshot of the terrain. Refused with a log line,
// writing nothing, when the model has gone past that round or holds no round of the match
// (below 0, or all 21 used). Answers whether it wrote.
bool storeMatchInModel(KelvadorNetworkModel& model);

// The match's start as round 0 of the model: each player's name, weapons, score and tank as
// they stand, as both the list taken into the match and the player's latest entry, and the
// generator's state at the start (the seed of round 0). The model's round stays 0; the start
// becomes its entry 0 when the Game stores its first round.
void storeMatchStartInModel(KelvadorNetworkModel& model, uint32_t startSeed);

// The players (names of remote players only), their weapons, both tanks (each where it fits),
// the terrain (when the model carries it and it differs) and the generator as the model's
// latest round left them. Nothing for a model before the match (round below 1).
void applyModelToMatch(KelvadorNetworkModel& model);
