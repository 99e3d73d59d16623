// Where a match stands, as the Game scene steps it: the phase, the volley and its shots, the
// firing machine, the computer's wait, the moves of the turn, the shot records of both tanks
// and the winner. The match's owner keeps them (Match::records); the Game scene reads and
// changes them there. Game thread only.
#pragma once

#include "game/tanks/PlayerRecord.h"

#include "online/channel/Ticket.h"

#include <cstdint>

class StateHash;

// The match ends when the round number reaches this: 10 volleys of two shots.
constexpr int32_t LAST_ROUND = 21;
// The winner when the scores are equal, or when there is none.
constexpr int32_t NO_WINNER = 2147483647;

// The match's own phases. The numbers between 1 and 6 are the match screen's panel modes, which
// are the screen's and no part of the match (PanelMode).
enum GamePhase {
    PHASE_TURN = 0,         // the current player aims, moves or fires
    PHASE_FIRING = 1,       // from the fire request to the end of the shot
    PHASE_GAME_OVER = 6,    // a local or local-network match is over
    PHASE_OVERVIEW = 7,     // the camera looks at the whole terrain; a match starts here
    PHASE_CATCHING_UP = 8,  // stored rounds are replayed
    PHASE_WAITING = 9,      // the Internet opponent has the turn
    PHASE_INTERNET_END = 10 // an Internet match is over
};

// The firing machine: 1 fire requested, 2 about to launch, 9 waiting for the acknowledgement of
// the fire hint, 3 launch (which leaves 0 again). The match steps it on by itself, in fixed
// steps, so that a shot leaves at the same step with or without a view, at any speed.
enum FireState {
    FIRE_NONE = 0,
    FIRE_REQUESTED = 1,
    FIRE_READY = 2,
    FIRE_LAUNCH = 3,
    FIRE_AWAITING_HINT = 9,
};

// Why the two devices of a local-network match cannot go on together: the other device sent a
// model this game cannot read, or it stays behind whatever it is sent.
enum class OutOfStep { No, IncompatibleModel, DeviceBehind };

// The hand-over of a network match between this device and the other one, or the backend:
// the sends awaiting their acknowledgement, the round to catch up to, the connection of a
// local-network match and the hints shown. It differs between the two devices of one match,
// so no state hash reads it.
struct NetworkHandOver {
    // The match has an online service; the service relays aim, moves and fire hints live.
    bool networked = false;
    bool liveMoves = false;
    // The fire hint sent to the backend, pending until the service answers it; 2 once
    // acknowledged.
    Ticket fireHint;
    int32_t fireHintAck = 0;
    // The model update sent; 2 once acknowledged.
    Ticket modelUpdate;
    int32_t modelUpdateAck = 0;
    // The round the replay catches up to, -1 when none.
    int32_t targetRound = -1;
    // 0 connected, 1 a host offering the match again, 2 a guest about to seek its host, 3 a
    // guest waiting for the connection it sought, 4 the match is over for the service.
    int32_t connectionState = 0;
    // A host whose port another program holds: the port is tried again, and the player is told.
    bool portSought = false;
    // A guest's attempts to regain its host so far, and the time until its next, in seconds.
    int32_t reconnectAttempts = 0;
    double reconnectCountdown = 0;
    bool internetHintShown = false;
    bool lanHintShown = false;
    // The current shot came from the other device's fire hint.
    bool hintApplied = false;
    // A networked shot was asked for or hinted in this step; the step's end settles its start.
    bool networkShotPending = false;
    // How often in this match this device has answered the other one's older rounds or fire
    // hints of another round (with its model, or a guest by asking for the host's).
    int32_t catchUpAnswers = 0;
    // The match was ended for being out of step with the other device, and why; the session
    // tells the player and goes back to the lobby.
    OutOfStep endedOutOfStep = OutOfStep::No;
};

struct MatchRecords {
    int32_t phase = PHASE_OVERVIEW;
    int32_t volley = 0;
    // Shots of this volley; a test match counts all its shots here (up to the new land).
    int32_t shotsInVolley = 0;
    // The shots that have ended in this match.
    int32_t shotsEnded = 0;
    // -1 while the match runs, then 0 or 1, or NO_WINNER on a tie.
    int32_t winner = -1;
    int32_t lastRound = LAST_ROUND;
    // Stored rounds are being replayed.
    int32_t replaying = 0;
    int32_t fireState = FIRE_NONE;
    // The steps the firing machine still waits in its state.
    int32_t fireWait = 0;
    // The moves of the current turn, which go into its shot record.
    int32_t moveCount = 0;
    bool shotInProgress = false;
    bool waitingForOpponent = false;
    // The dirt of this shot falls only at its end.
    bool holdDirt = false;
    bool computerStarted = false;
    // The weapon scripts stopped after an error in this match and its shot was dropped.
    bool scriptsStopped = false;
    // The time the computer has waited into its turn, in seconds.
    double computerWait = 0;
    ShotRecord shotRecords[2];
    NetworkHandOver network;
};

void hashMatchRecords(StateHash& hash, const MatchRecords& records);
