// What the match is asked to do, and what it tells of what happened. Whoever asks (the person
// through the match screen, the computer player, the other device's fire hint, live aim and
// model, the service's answers to this device's sends, the replay of a stored round) sends a
// command; the match takes all waiting commands at one point
// of its step, so a command lands at the same step however and whenever it was sent. What the
// match did that the screen shows comes back as events, which the screen takes once a frame:
// the match never calls its screen. Plain records; game thread only.
#pragma once

#include "game/tanks/PlayerRecord.h"

#include "online/channel/CommandId.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace command {

// Aiming the current tank: a whole angle, or one degree up (+1) or down (-1).
struct Angle {
    int32_t degrees;
};
struct TurnAngle {
    int32_t by;
};
// The power, or one step up (+1) or down (-1).
struct Power {
    double power;
};
struct StepPower {
    int32_t by;
};
// The weapon slot, or the next (+1) or previous (-1) one.
struct Weapon {
    int32_t slot;
};
struct StepWeapon {
    int32_t by;
};
// One move of the current tank: -1 left, +1 right.
struct Move {
    int32_t direction;
};
// The current player fires what the tank aims.
struct Fire {};
// The current player has nothing to fire.
struct Pass {};
// The other device fired this shot in the model's current round; its values were checked.
struct FireHint {
    ShotRecord shot;
};
// The replay fires the stored shot of this round.
struct ReplayShot {
    int32_t round;
};
// The other device's player aims or moves in its own turn, as its device relays it live. The
// values were checked where the relay was read; they are carried out only while that player
// still has the turn. The angle keeps the relay's hundred-thousandths of a degree.
struct RelayedAngle {
    double degrees;
};
struct RelayedPower {
    int32_t power;
};
struct RelayedWeapon {
    int32_t slot;
};
// -1 left, +1 right.
struct RelayedMove {
    int32_t direction;
};
// The network session read the other device's model into the match model (read), or took a
// sync message that brought none: the match takes the model's round, by replay where it must.
struct ModelReceived {
    bool read;
};
// The host sent its model to bring the other device in step (a guest joined, or fired in
// another round than the model's): the match stands where that model does.
struct StandAtModel {};
// The service answered one of this device's sends (its fire hint or its model update): it took
// it (delivered) or refused it. The send's ticket is spent; a shot that waited for a taken hint
// is launched, one that waited for a refused hint is given up.
struct SendAnswered {
    CommandId id;
    bool delivered;
};
// A shot that waits for the server to take its fire hint is given up.
struct GiveUpWaitingFire {};
// The backend's record shows the Internet match finished (the last turn played, or a forfeit):
// the match ends with that winner (0, 1 or NO_WINNER) once it reaches the record's round.
struct InternetMatchFinished {
    int32_t winner;
    int32_t lastRound;
};
// The round-start overview is over: the turn begins.
struct LeaveOverview {};
// The Internet opponent has the turn.
struct WaitForOpponent {};
// The replay controls: the stored turn before (-1), or the next one (+1) up to live play.
struct ReplayTurn {
    int32_t by;
};

} // namespace command

using MatchCommand = std::variant<command::Angle, command::TurnAngle, command::Power, command::StepPower,
                                  command::Weapon, command::StepWeapon, command::Move, command::Fire, command::Pass,
                                  command::FireHint, command::ReplayShot, command::RelayedAngle,
                                  command::RelayedPower, command::RelayedWeapon, command::RelayedMove,
                                  command::ModelReceived, command::StandAtModel, command::SendAnswered,
                                  command::GiveUpWaitingFire, command::InternetMatchFinished,
                                  command::LeaveOverview, command::WaitForOpponent, command::ReplayTurn>;

namespace matchEvent {

// A fire request was taken: the screen frames the shooter. replayed: a stored round's shot.
struct ShotRequested {
    bool replayed;
};
// The round-start overview ended (by the screen's request or by the other device's play).
struct OverviewEnded {};
// Live play took over from watching stored turns.
struct ReplayLeft {};
// The rounds before were caught up fast; the last stored one plays as it was played, seen from
// the whole terrain.
struct LastStoredRound {};

} // namespace matchEvent

using MatchEvent = std::variant<matchEvent::ShotRequested, matchEvent::OverviewEnded, matchEvent::ReplayLeft,
                                matchEvent::LastStoredRound>;
using MatchEvents = std::vector<MatchEvent>;
