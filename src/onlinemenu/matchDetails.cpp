/*
 * Sorts a match into one kind by its status, the local player's side, whose turn it is and the
 * result, and looks up the title, icon, buttons and invitation text of that kind. The icon of a
 * row takes another way: matchStatusIcon switches on the status itself, so a new status has to be
 * added to both switches. The remaining functions make display texts from a turn number, two names
 * or a time. All work from their arguments and keep no state between calls.
 */
#include "matchDetails.h"

#include "online/internetmatch/SharedInternetMatchList.h"
#include "platform/cp_log.h"

namespace {

// Indexed by MatchDetailKind, as is kIcons, so both must follow the order of the enum. Entry 0
// also serves for a kind out of range.
constexpr const char* kTitles[DETAIL_KINDS] = {
    "UNKNOWN",   "Your Turn!", "Opponent's Turn",     "Looking for Game",    "Game Over",           "Game Over",
    "Game Over", "New Game Invitation", "Invitation Declined", "Invitation Sent", "Invitation Canceled",
    "Invitation Dropped",
};
constexpr const char* kIcons[DETAIL_KINDS] = {
    "gamecanceled",   "yourturn",     "theirturn",   "automatch",  "gameover-tie", "gameover-win",
    "gameover-lose",  "waitoninvite", "invitereject", "invitesent", "gamecanceled", "invitereject",
};

// Equal scores alone make no tie: both must be 0 and the turn at least 20. A match finished 0 to 0
// at turn 7 is decided by winnerId.
bool isTie(const InternetMatch& match)
{
    return match.localScore == 0 && match.opponentScore == 0 && match.turn >= 20;
}

unsigned bit(MatchButton button)
{
    return 1u << button;
}

} // namespace

MatchDetailKind matchDetailKind(const InternetMatch& match)
{
    switch (match.status) {
    case MATCH_WAITING_ON_RANDOM:
        return DETAIL_LOOKING;
    case MATCH_WAITING_ON_INVITE:
    case MATCH_INVITE_FILTERED:
        // In an invitation player 1 is the invited side, so the same status reads as received for
        // player 1 and as sent for the other.
        return match.localIsPlayer1 ? DETAIL_INVITED : DETAIL_INVITE_SENT;
    case MATCH_INVITE_REJECTED:
    case MATCH_INVITE_CANCELLED:
        // The side alone decides, not which of the two statuses it is: the invited player sees a
        // canceled invitation, the sender a declined one.
        return match.localIsPlayer1 ? DETAIL_CANCELED : DETAIL_DECLINED;
    // The server lists it to its sender alone: the invited player never answered it.
    case MATCH_INVITE_DROPPED:
        return DETAIL_DROPPED;
    case MATCH_INITIALIZING:
    case MATCH_IN_PROGRESS:
        return match.myTurn ? DETAIL_YOUR_TURN : DETAIL_THEIR_TURN;
    case MATCH_FINISHED:
        // The tie comes first because the next test knows only two results: every winnerId other
        // than the opponent's counts as won.
        if (isTie(match))
            return DETAIL_TIE;
        return match.winnerId == match.opponentId ? DETAIL_LOST : DETAIL_WON;
    default:
        return DETAIL_UNKNOWN;
    }
}

// The bits follow the order of MatchButton: an invitation shows buttons 5, 6 and 7, which is 32 +
// 64 + 128 = 224, and the player's own turn 1 + 2 = 3. An unknown kind shows none.
unsigned matchButtonsOf(MatchDetailKind kind)
{
    switch (kind) {
    case DETAIL_LOOKING:
    case DETAIL_INVITE_SENT:
        return bit(BUTTON_CANCEL_INVITE);
    case DETAIL_INVITED:
        return bit(BUTTON_TANK_COLOUR) | bit(BUTTON_ACCEPT) | bit(BUTTON_NO_THANKS);
    case DETAIL_CANCELED:
    case DETAIL_DECLINED:
    case DETAIL_DROPPED:
        return bit(BUTTON_DELETE);
    case DETAIL_YOUR_TURN:
        return bit(BUTTON_PLAY_TURN) | bit(BUTTON_FORFEIT);
    case DETAIL_THEIR_TURN:
        return bit(BUTTON_WATCH_REPLAY) | bit(BUTTON_FORFEIT);
    case DETAIL_TIE:
    case DETAIL_WON:
    case DETAIL_LOST:
        return bit(BUTTON_WATCH_REPLAY) | bit(BUTTON_DELETE);
    default:
        return 0;
    }
}

const char* matchDetailTitle(MatchDetailKind kind)
{
    // DETAIL_KINDS is a value of the enum but no index of the table, so it gets the first entry
    // too.
    return kind >= 0 && kind < DETAIL_KINDS ? kTitles[kind] : kTitles[0];
}

const char* matchDetailIcon(MatchDetailKind kind)
{
    return kind >= 0 && kind < DETAIL_KINDS ? kIcons[kind] : kIcons[0];
}

// Gives the same icon as matchDetailIcon does for the match's kind, except for an unknown status:
// "invitereject" here, "gamecanceled" there.
const char* matchStatusIcon(const InternetMatch& match)
{
    switch (match.status) {
    case MATCH_WAITING_ON_RANDOM:
        return "automatch";
    case MATCH_WAITING_ON_INVITE:
    case MATCH_INVITE_FILTERED:
        return match.localIsPlayer1 ? "waitoninvite" : "invitesent";
    case MATCH_INVITE_REJECTED:
    case MATCH_INVITE_CANCELLED:
        return match.localIsPlayer1 ? "gamecanceled" : "invitereject";
    case MATCH_INVITE_DROPPED:
        return "invitereject";
    case MATCH_INITIALIZING:
    case MATCH_IN_PROGRESS:
        return match.myTurn ? "yourturn" : "theirturn";
    case MATCH_FINISHED:
        if (isTie(match))
            return "gameover-tie";
        return match.winnerId == match.opponentId ? "gameover-lose" : "gameover-win";
    default:
        return "invitereject";
    }
}

InvitationLines invitationLines(MatchDetailKind kind)
{
    switch (kind) {
    case DETAIL_INVITED:
        return {"Wants to play a game", "of Kelvador with you!"};
    case DETAIL_DECLINED:
        return {"doesn't want to play", "a game with you right now."};
    case DETAIL_CANCELED:
        return {"canceled their invitation to play", "Kelvador with you."};
    case DETAIL_DROPPED:
        return {"had too many invitations waiting,", "so the server dropped yours."};
    // DETAIL_INVITE_SENT ends here too. The lines are then empty strings, not null.
    default:
        return {};
    }
}

std::string volleyText(int32_t turn)
{
    if (turn < 1)
        return "Picking Weapons";
    if (turn > 18)
        return "Final Volley";
    // Two turns make a volley: 1 and 2 give Volley 1, 17 and 18 give Volley 9, and from 19 on it
    // is the final one.
    return "Volley " + std::to_string((turn + 1) / 2);
}

MatchRowNames matchRowNames(const InternetMatch& match, const std::string& local, const std::string& opponent)
{
    // Until the backend finds someone, the other side has no name of its own to show.
    const std::string other = match.random && match.status == MATCH_WAITING_ON_RANDOM ? "^1Random Opponent"
                              : match.random                                         ? "^z*^1" + opponent
                                                                                     : "^1" + opponent;
    const std::string mine = "^1" + local;
    // Player 1 is listed first whoever is local: for a local player 2 in a random match against
    // Mira, the first line is "^z*^1Mira".
    return match.localIsPlayer1 ? MatchRowNames{mine, other} : MatchRowNames{other, mine};
}

std::string formatTimeAgo(const std::string& isoTime, int64_t nowMilliseconds)
{
    int64_t then = 0;
    if (!parseBackendTime(isoTime, then)) {
        cp_log("Unable to parse %s from Parse: %s\n", isoTime.c_str(), "not a time");
        return "";
    }
    // The parsed time is in microseconds, so the milliseconds are multiplied by 1000. A time in
    // the future gives a negative number and ends as "seconds".
    const int64_t elapsed = nowMilliseconds * 1000 - then;
    // More than 120 seconds. Exactly 120 still reads "a minute", and exactly 60 "seconds".
    if (elapsed > 120000000) {
        const int64_t seconds = elapsed / 1000000;
        const int64_t hours = seconds / 3600;
        const int64_t minutes = (seconds / 60) % 60;
        std::string text;
        // Days appear only from 24 hours on: 183900 seconds are 51 hours and 5 minutes, written
        // "2d 3h 5m", while 420 seconds give "0h 7m".
        if (hours >= 24)
            text = std::to_string(hours / 24) + "d ";
        return text + std::to_string(hours % 24) + "h " + std::to_string(minutes) + "m";
    }
    if (elapsed > 60000000)
        return "a minute";
    return "seconds";
}
