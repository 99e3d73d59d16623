// What the game list says about one Internet match: its kind in the details panel (with the
// title and icon of that kind), the status icon of its row, the volley it has reached and
// how long ago its last turn was.
#pragma once

#include "online/internetmatch/InternetMatch.h"

#include <cstdint>
#include <string>

enum MatchDetailKind {
    DETAIL_UNKNOWN = 0,
    DETAIL_YOUR_TURN = 1,
    DETAIL_THEIR_TURN = 2,
    DETAIL_LOOKING = 3,
    DETAIL_TIE = 4,
    DETAIL_WON = 5,
    DETAIL_LOST = 6,
    DETAIL_INVITED = 7,
    DETAIL_DECLINED = 8,
    DETAIL_INVITE_SENT = 9,
    DETAIL_CANCELED = 10,
    DETAIL_DROPPED = 11,
    DETAIL_KINDS = 12,
};

// The match buttons a kind shows.
enum MatchButton {
    BUTTON_PLAY_TURN,
    BUTTON_FORFEIT,
    BUTTON_WATCH_REPLAY,
    BUTTON_CANCEL_INVITE,
    BUTTON_DELETE,
    BUTTON_TANK_COLOUR,
    BUTTON_ACCEPT,
    BUTTON_NO_THANKS,
    MATCH_BUTTONS,
};

MatchDetailKind matchDetailKind(const InternetMatch& match);
// A bit (1 << MatchButton) for every button the kind shows.
unsigned matchButtonsOf(MatchDetailKind kind);
const char* matchDetailTitle(MatchDetailKind kind);
// The image of the kind's icon (also the status icon by index).
const char* matchDetailIcon(MatchDetailKind kind);
// What an invitation's panel says under the opponent's name, in two lines; empty for a kind
// that is no invitation.
struct InvitationLines {
    const char* first = "";
    const char* second = "";
};
InvitationLines invitationLines(MatchDetailKind kind);
// The row's status icon.
const char* matchStatusIcon(const InternetMatch& match);
// The two name lines of a row, first player first, with their colour codes: a random
// opponent's name is starred, and a random match still waiting for one shows "Random
// Opponent" in the opponent's place.
struct MatchRowNames {
    std::string first, second;
};
MatchRowNames matchRowNames(const InternetMatch& match, const std::string& local, const std::string& opponent);
// "Picking Weapons", "Volley N" or "Final Volley".
std::string volleyText(int32_t turn);
// How long before nowMilliseconds the backend time lies: "seconds", "a minute", or days,
// hours and minutes ("2d 3h 5m", "0h 7m"); empty, with a log line, when it does not parse.
std::string formatTimeAgo(const std::string& isoTime, int64_t nowMilliseconds);
