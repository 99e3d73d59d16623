/*
 * Keeps the process's match list in step with the backend and sorted by last commit. Whole records
 * come in through set and merge, while a pushed game state updates a stored record in place or,
 * when that record is missing or incomplete, has the match maker fetch it. Sorting and merging
 * change the shared vector itself, so readers holding a share see the change, and pointers from
 * find do not outlast it.
 */
#include "SharedInternetMatchList.h"

#include "online/backend/ParseOnlineService.h"
#include "platform/cp_log.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace {

namespace posix = boost::posix_time;

const posix::ptime kEpoch(boost::gregorian::date(1970, 1, 1));

// The second comparison also takes in MATCH_FINISHED (100), so a finished match needs an opponent
// too.
bool isListedStatus(int32_t status, const InternetMatch& record)
{
    // Invitations and matches under way need the other player; the rest stand alone.
    if (status == MATCH_WAITING_ON_INVITE || status >= MATCH_INITIALIZING)
        return !record.opponentId.empty();
    return true;
}

// A push older than the record: the numbers follow a match's course, but an invitation of either
// open kind may close in any of the ways one closes.
bool isEarlierStatus(int32_t pushed, int32_t stored)
{
    // The exception matters for a filtered invitation (14): a pushed cancellation (12) is lower
    // yet still applies. A push of 20 onto a stored 30 counts as earlier.
    const bool open = stored == MATCH_WAITING_ON_INVITE || stored == MATCH_INVITE_FILTERED;
    return pushed < stored && !(open && isClosedInvitation(pushed));
}

} // namespace

bool parseBackendTime(const std::string& text, int64_t& microseconds)
{
    std::string form = text;
    // Boost's parser wants a space between date and time and no zone letter:
    // "2024-05-01T10:00:00.000Z" becomes "2024-05-01 10:00:00.000".
    const size_t t = form.find('T');
    if (t != std::string::npos)
        form[t] = ' ';
    if (!form.empty() && !std::isdigit(static_cast<unsigned char>(form.back())))
        form.pop_back();
    try {
        const posix::ptime time = posix::time_from_string(form);
        // A special value such as not-a-date-time has no usable distance from the epoch. The
        // output is written only on success.
        if (time.is_special())
            return false;
        microseconds = (time - kEpoch).total_microseconds();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string simpleTimeText(int64_t milliseconds)
{
    // The division drops the milliseconds, so no fraction is printed: 1714557600999 gives
    // "2024-May-01 10:00:00".
    const posix::ptime time = kEpoch + posix::seconds(milliseconds / 1000);
    return posix::to_simple_string(time);
}

void SharedInternetMatchList::set(std::shared_ptr<InternetMatchList> newList)
{
    list = std::move(newList);
    sort();
}

// The pointer leads into the vector, so an append, a sort or a replaced list can leave it
// dangling.
InternetMatch* SharedInternetMatchList::find(const std::string& id) const
{
    if (!list)
        return nullptr;
    for (InternetMatch& record : *list)
        if (record.id == id)
            return &record;
    return nullptr;
}

void SharedInternetMatchList::sort()
{
    if (!list)
        return;
    struct Keyed {
        bool valid;
        int64_t time;
        size_t index;
    };
    // Each time is parsed once here rather than at every comparison.
    std::vector<Keyed> keys;
    keys.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        int64_t time = 0;
        const bool valid = parseBackendTime((*list)[i].lastCommittedAt, time);
        keys.push_back({valid, time, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.valid != b.valid)
            return a.valid;
        // Two unparsable times must compare as equal, which keeps their order and gives the sort
        // the consistent ordering it requires.
        return a.valid && a.time > b.time;
    });
    InternetMatchList sorted;
    sorted.reserve(list->size());
    for (const Keyed& key : keys)
        sorted.push_back((*list)[key.index]);
    list->swap(sorted);
}

SharedInternetMatchList::MergeResult SharedInternetMatchList::merge(const InternetMatch& record, bool sortAfter)
{
    if (!list || record.id.empty() || record.localMetadata().empty() || !isListedStatus(record.status, record))
        return MERGE_REJECTED;
    MergeResult result = MERGE_APPENDED;
    if (InternetMatch* found = find(record.id)) {
        *found = record;
        result = MERGE_REPLACED;
    } else {
        list->push_back(record);
    }
    if (sortAfter)
        sort();
    return result;
}

SharedInternetMatchList::PushResult SharedInternetMatchList::applyPushedGameState(
    const std::map<std::string, std::string>& payload, InternetMatchMaker* maker, bool sortAfter,
    const std::string& nowText)
{
    if (!list)
        return PUSH_IGNORED;
    if (!payload.count("m"))
        return PUSH_STALE;
    const InternetMatch pushed = ParseOnlineService::readMatchFromPush(payload);
    if (pushed.id.empty())
        return PUSH_STALE;
    InternetMatch* stored = find(pushed.id);
    // Such a record can't be completed from a push, so the list stays as it is and the full match
    // is requested.
    if (!stored || stored->opponentMetadata().empty() || stored->opponentId.empty()) {
        if (!maker)
            return PUSH_IGNORED;
        maker->postCommandWithParams(InternetMatchMaker::GET_MATCH, {{"match", pushed.id}});
        return PUSH_REQUESTED;
    }
    cp_log("OnlineMenu: received push to update game state\n");
    // An equal turn and status pass, so a repeated push is applied again and renews the commit
    // time.
    if (pushed.turn < stored->turn || isEarlierStatus(pushed.status, stored->status))
        return PUSH_STALE;
    stored->turn = pushed.turn;
    stored->status = pushed.status;
    stored->latestStateId = pushed.latestStateId;
    // INT32_MIN marks a score to leave alone; the stored one stays.
    if (pushed.localScore != INT32_MIN)
        stored->localScore = pushed.localScore;
    if (pushed.opponentScore != INT32_MIN)
        stored->opponentScore = pushed.opponentScore;
    stored->winnerId = pushed.winnerId;
    if (pushed.getOpponentInt("color", -1) != -1)
        stored->putOpponentString("color", pushed.getOpponentString("color", ""));
    if (stored->status == MATCH_INITIALIZING || stored->status == MATCH_IN_PROGRESS)
        stored->putLocalString("hidden", "false");
    // Turn 0 and odd turns belong to player 1, other even turns to player 2. At turn 4 the bracket
    // is true, so myTurn is false for player 1 and true for the other.
    stored->myTurn = (stored->turn != 0 && stored->turn % 2 == 0) != stored->localIsPlayer1;
    // The text must be one parseBackendTime accepts, or the match just updated would sort last.
    stored->lastCommittedAt = nowText;
    // Sorting comes last because it replaces the records, after which stored no longer points to
    // one.
    if (sortAfter)
        sort();
    return PUSH_APPLIED;
}

SharedInternetMatchList& sharedInternetMatchList()
{
    static SharedInternetMatchList holder;
    return holder;
}

void resetSharedInternetMatchList()
{
    sharedInternetMatchList().reset();
}
