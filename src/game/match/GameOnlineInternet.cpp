// What an Internet match hears from the backend while it is played: pushes of the match's new
// turns (and of the player's other matches, for the online menu's list), changed match
// records, and the answers of its own polls of the match's record; and how a finished match
// record, read at the start, by a poll or from a push, ends the match it names. A push is
// outside input: its ids and turn must have the backend's form before the match asks for the
// state they name.
#include "Game.h"

#include "common/art/commonSpinner.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendUrl.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/cp_time.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace {

// How often, in match time, an Internet match asks for its record while the opponent plays.
constexpr double MATCH_POLL_SECONDS = 15;

// A signed decimal number and nothing else.
bool readTurn(const std::string& text, int32_t& turn)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, turn);
    return !text.empty() && error == std::errc() && at == end;
}

const std::string* pushValue(const std::map<std::string, std::string>& values, const char* key)
{
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

// The result a finished record of the match gives this device, where the local player is always
// player 0. The online menu seats the record's first player at index 0: this device's player is
// player 1 in a match it did not open as that player.
command::InternetMatchFinished finishedResult(const InternetMatch& record)
{
    const int32_t local = record.localIsPlayer1 ? 0 : 1;
    int32_t winner = local;
    if (record.winnerId.empty())
        winner = NO_WINNER;
    else if (record.winnerId == record.opponentId)
        winner = 1 - local;
    return {winner, std::clamp(record.turn, 0, LAST_ROUND)};
}

} // namespace

void Game::TakeMatchMakerResult(OnlineService& service, const InternetMatchCommandResult& result)
{
    cp_assertGameThread("Game::TakeMatchMakerResult");
    // The answer the match reads is its own poll of the match's record (a status check is the
    // session's); the rest belong to the online menu, which asks again.
    if (result.kind != InternetMatchMaker::GET_MATCH || !matchPoll.redeem(result.commandId))
        return;
    const InternetMatch* polled = result.match();
    const std::shared_ptr<InternetMatch> match = service.getCurrentMatch();
    if (!result.success || !polled || !match || polled->id != match->id)
        return;
    sharedInternetMatchList().merge(*polled, false);
    // The opponent's forfeit moves no turn: only the record's status tells the waiting player.
    if (polled->status == MATCH_FINISHED)
        Send(finishedResult(*polled));
    if (TakeNewerMatchState(polled->latestStateId, polled->turn)) {
        cp_log("Game: the match's record holds turn %d: its state is asked for\n", int(polled->turn));
        service.requestGameState();
        speedFactor = 1.0;
    }
}

void Game::PollInternetMatch(OnlineService& service, double matchSeconds)
{
    cp_assertGameThread("Game::PollInternetMatch");
    auto* maker = dynamic_cast<InternetMatchMaker*>(&service);
    const std::shared_ptr<InternetMatch> match = maker ? service.getCurrentMatch() : nullptr;
    const MatchRecords& records = Records();
    if (!match || !isBackendId(match->id) || !records.waitingForOpponent || records.phase == PHASE_GAME_OVER ||
        records.phase == PHASE_INTERNET_END) {
        sinceMatchPoll = 0;
        return;
    }
    sinceMatchPoll += matchSeconds;
    if (sinceMatchPoll < MATCH_POLL_SECONDS || matchPoll.isPending())
        return;
    sinceMatchPoll = 0;
    matchPoll = maker->postCommandWithParams(InternetMatchMaker::GET_MATCH, {{"match", match->id}});
}

bool Game::ProcessPushMessage(const std::map<std::string, std::string>& values)
{
    cp_assertGameThread("Game::ProcessPushMessage");
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    const std::shared_ptr<InternetMatch> match = service ? service->getCurrentMatch() : nullptr;
    if (!match)
        return false;
    // The online menu's list follows every push of the player's matches, this one's too.
    if (auto* backend = dynamic_cast<ParseOnlineService*>(service.get()))
        sharedInternetMatchList().applyPushedGameState(values, backend, false, simpleTimeText(cp_getTimeMs()));
    const std::string* id = pushValue(values, "m");
    if (match->id.empty() || !id || *id != match->id)
        return false;
    cp_setBadgeNumber(std::max(cp_getBadgeNumber() - 1, 0));
    const std::string* latest = pushValue(values, "ls");
    const std::string* turnText = pushValue(values, "t");
    const std::string* status = pushValue(values, "gs");
    // A match forfeited before its first turn was played has no state yet.
    const bool finished = status && matchStatusFromText(*status) == MATCH_FINISHED;
    if ((!latest && !finished) || !turnText) {
        cp_log("This push was missing latestState content\n");
        return false;
    }
    int32_t turn = 0;
    if (!readTurn(*turnText, turn)) {
        cp_log("Received a push for match %s with an invalid turn: %s\n", match->id.c_str(), turnText->c_str());
        return false;
    }
    if (finished) {
        InternetMatch record = *match;
        record.turn = turn;
        const std::string* winner = pushValue(values, "wn");
        record.winnerId = winner ? *winner : "";
        Send(finishedResult(record));
    }
    return latest && TakeNewerMatchState(*latest, turn);
}

bool Game::TakeNewerMatchState(const std::string& latest, int32_t turn)
{
    cp_assertGameThread("Game::TakeNewerMatchState");
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    const std::shared_ptr<InternetMatch> match = service ? service->getCurrentMatch() : nullptr;
    if (!match || match->turn >= turn || match->latestStateId == latest)
        return false;
    if (!isBackendId(latest)) {
        cp_log("Received a state for match %s whose latest state is not a backend id; dropped\n", match->id.c_str());
        return false;
    }
    InternetMatch newer = *match;
    newer.latestStateId = latest;
    service->setMatch(newer);
    return true;
}

// A shot that waits for the server to take its fire hint is given up: the player has the turn
// again and may fire once more.
void Game::GiveUpWaitingFire()
{
    if (Records().fireState != FIRE_AWAITING_HINT)
        return;
    Fire(FIRE_NONE);
    Records().phase = PHASE_TURN;
    hideCommonSpinner();
}

// A match the backend reports finished (the last turn played, or a forfeit) is over as soon as
// the match reaches the record's turn, with the record's winner.
void Game::TakeFinishedInternetMatch()
{
    cp_assertGameThread("Game::TakeFinishedInternetMatch");
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    const std::shared_ptr<InternetMatch> match = service ? service->getCurrentMatch() : nullptr;
    if (match && match->status == MATCH_FINISHED)
        EndInternetMatchAt(finishedResult(*match));
}

void Game::EndInternetMatchAt(const command::InternetMatchFinished& result)
{
    MatchRecords& records = Records();
    if (records.phase == PHASE_GAME_OVER || records.phase == PHASE_INTERNET_END)
        return;
    records.winner = result.winner;
    records.lastRound = result.lastRound;
    cp_log("Game: the match is finished on the server at turn %d\n", int(result.lastRound));
}
