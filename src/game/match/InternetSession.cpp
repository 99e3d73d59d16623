/*
 * Runs the internet side of a match: it polls the match each step and picks out the service
 * updates that need an answer of their own. TakeOwnUpdate returns true for an update it has dealt
 * with and false for one it leaves to its caller. A logout leads to the online menu, a failed send
 * goes to ShowConnectionError, and a server status result goes to CheckServerStatus. The last two
 * report back to the game through commands and reset the shared match list when the match's own
 * send or fire cannot go on.
 */
#include "NetworkSession.h"

#include "Game.h"

#include "serverAnswers.h"

#include "online/backend/ParseOnlineService.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/internetmatch/InternetMatchCommandResult.h"
#include "online/internetmatch/InternetMatchMaker.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"

#include <exception>
#include <string>

namespace {

constexpr const char* STATUS_CHECK_FAILED = "Connection Failed";
constexpr const char* SERVER_UNREACHABLE =
    "Unable to connect to game server. Please check your internet connection and try again.";

} // namespace

InternetSession::InternetSession() : NetworkSession(GAME_MODE_INTERNET) {}

void InternetSession::BeforeUpdates(Game& game, OnlineService& service, double seconds)
{
    game.PollInternetMatch(service, seconds);
}

bool InternetSession::TakeOwnUpdate(Game& game, OnlineService&, const OnlineServiceUpdate& update)
{
    switch (update.getKind()) {
    case OnlineServiceUpdate::LoggedOut:
        cp_messageBox("Session Expired", "Your session has expired. Please log in again.", true);
        getSceneManager().SwitchTo("ONLINEMENU");
        return true;
    case OnlineServiceUpdate::MessageSendFailure: ShowConnectionError(game, update); return true;
    case OnlineServiceUpdate::MatchMakerResult: {
        const InternetMatchCommandResult& result = update.get<onlineupdate::MatchMakerResult>()->result;
        // Results of other match maker commands are left untaken, so the caller still gets to see
        // them.
        if (result.kind != InternetMatchMaker::GET_SERVER_STATUS)
            return false;
        CheckServerStatus(game, result);
        return true;
    }
    default: return false;
    }
}

void InternetSession::ShowConnectionError(Game& game, const OnlineServiceUpdate& update)
{
    const std::string* notice = update.text();
    // An empty text counts as no text, so the player never gets a blank box.
    const bool noticed = notice && !notice->empty();
    // The flags are copied before SendAnswered goes out, and the choice of boxes below rests on
    // this copy. With only fireHint set, the list is reset but no box appears; with fireWaiting
    // and modelUpdate both set, two appear.
    const AnsweredSend refused = game.SendAnsweredBy(update.getCommandId());
    // A turn of another match, kept from an earlier run, that the server refused for good.
    if (!refused.fireHint && !refused.modelUpdate) {
        if (noticed)
            cp_messageBox("Turn Not Sent", notice->c_str(), true);
        return;
    }
    game.Send(command::SendAnswered{update.getCommandId(), false});
    // The online menu asks the server for the player's matches again.
    resetSharedInternetMatchList();
    if (refused.fireWaiting)
        cp_messageBox("Kelvador", SERVER_UNREACHABLE, true);
    if (refused.modelUpdate)
        cp_messageBox("Kelvador", noticed ? notice->c_str() : SERVER_UNREACHABLE, true);
}

void InternetSession::CheckServerStatus(Game& game, const InternetMatchCommandResult& result)
{
    const ServerStatus* answer = result.serverStatus();
    // This test comes first because the else branch dereferences answer.
    if (!result.success || !answer) {
        cp_log("Status Check: connection timed out\n");
        cp_messageBox(STATUS_CHECK_FAILED, ParseOnlineService::UNREACHABLE_MESSAGE, true);
    } else {
        try {
            const ServerStatusAnswer status = readServerStatus(*answer);
            const std::string& version = answer->at("ver");
            // The one way out that leaves the waiting fire in place: the server is open and this
            // game is new enough. An open server with a too high lowestVersion shows a box and
            // falls through to the reset and GiveUpWaitingFire below, as do a closed server, a
            // failed request and an unreadable answer.
            if (status.open && !isGameTooOld(status.lowestVersion))
                return;
            if (status.open) {
                cp_log("Status Check: Version check failed: %s\n", version.c_str());
                cp_messageBox("Kelvador", status.closedMessage.c_str(), true);
            } else {
                cp_log("Status Check: Server closed (%s): %s\n", version.c_str(), status.closedMessage.c_str());
                cp_messageBox(STATUS_CHECK_FAILED, status.closedMessage.c_str(), true);
            }
        } catch (const std::exception& error) {
            cp_log("Status Check: Invalid response: %s\n", error.what());
            cp_messageBox(STATUS_CHECK_FAILED, ParseOnlineService::INVALID_RESPONSE_MESSAGE, true);
        }
    }
    resetSharedInternetMatchList();
    game.Send(command::GiveUpWaitingFire{});
}
