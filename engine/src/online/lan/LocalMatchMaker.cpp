/*
 * Holds the local side of match discovery and turns each change of a match into a MatchUpdate.
 * start empties the tables and then calls doStart; from there a transport feeds onMatchAdvertised,
 * onMatchWithdrawn and onUserSeen, while hostMatch, announce and withdraw change what this device
 * offers. Changes from both sides meet in postMatchUpdate, which limits how many updates wait. The
 * hosted match lives under the match lock, and the checks for this device's own datagrams read the
 * small copy that setOwn keeps. The datagram makers hold no state.
 */
#include "LocalMatchMaker.h"

#include "online/internetmatch/InternetMatch.h"
#include "online/messages/JsonObject.h"
#include "online/service/OnlineService.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"

#include <system_error>

namespace {

// Guards the id below, which belongs to the process and not to one matchmaker: the constructor
// makes an id only when none exists, so a second instance announces the same user as the first.
std::mutex localUserIdLock;
std::string processUserId;

const std::string kNilUuid = "00000000-0000-0000-0000-000000000000";

// Version parts become one text, so 4, 2, 0 gives "4.2.0". The receiver compares whole texts, not
// numbers: a device at 4.2.1 does not list one at 4.2.0.
std::string versionText(int32_t major, int32_t minor, int32_t patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

void renewNilUserId()
{
    std::lock_guard<std::mutex> guard(localUserIdLock);
    if (processUserId == kNilUuid)
        processUserId = newUuidText();
}

} // namespace

LocalMatchMaker::LocalMatchMaker(OnlineService* service) : service(service)
{
    std::lock_guard<std::mutex> guard(localUserIdLock);
    if (processUserId.empty())
        processUserId = newUuidText();
}

// The transport's part is already destroyed here, so doStop can no longer be reached. A derived
// class has to call stop in its own destructor, before this one runs.
LocalMatchMaker::~LocalMatchMaker()
{
    cp_log("~LocalMatchMaker() begin\n");
    currentMatch.reset();
    cp_log("~LocalMatchMaker() end\n");
}

std::string LocalMatchMaker::localUserId()
{
    std::lock_guard<std::mutex> guard(localUserIdLock);
    return processUserId;
}

void LocalMatchMaker::start()
{
    std::lock_guard<std::mutex> guard(runLock);
    if (running)
        return;
    clearTables();
    // Set before doStart, because the transport's set-up and its thread both give up when they
    // find running false.
    running = true;
    doStart();
}

void LocalMatchMaker::clearTables()
{
    {
        std::lock_guard<std::mutex> guard(userTableLock);
        users.clear();
    }
    {
        std::lock_guard<std::mutex> guard(matchTableLock);
        matches.clear();
    }
    // Nothing is sent while stopped: the hosted match is simply dropped.
    std::lock_guard<std::recursive_mutex> guard(matchLock);
    currentMatch.reset();
    setOwn(nullptr);
}

void LocalMatchMaker::stop()
{
    {
        std::lock_guard<std::mutex> guard(runLock);
        if (running) {
            // Cleared before doStop for the same reason turned round: the transport's thread tests
            // it to learn that it should end, and doStop waits for that thread.
            running = false;
            doStop();
        }
    }
    std::lock_guard<std::mutex> guard(userTableLock);
    users.clear();
}

std::shared_ptr<LocalMatch> LocalMatchMaker::hostMatch(const std::string& json)
{
    // Starting takes the run lock, and stopping takes the match lock under it (while it waits
    // for the I/O thread, whose handlers take the match lock): so start before the match lock.
    if (!running)
        start();
    std::lock_guard<std::recursive_mutex> guard(matchLock);
    // The DELETE has to be posted before currentMatch is replaced, since postMatchUpdate(kind)
    // copies whatever match is current at that moment.
    if (hosting)
        postMatchUpdate(MatchUpdate::DELETE);
    auto match = std::make_shared<LocalMatch>(json);
    currentMatch = match;
    hosting = true;
    // The text is kept because the transport repeats it on its timer. currentMatch, hosting, this
    // text and the copy made by setOwn describe one match and have to change together under the
    // match lock. Hosting alone does not advertise: that waits for announce("match").
    currentMatchJson = match->toJSON();
    setOwn(match);
    postMatchUpdate(MatchUpdate::NEW);
    return currentMatch;
}

bool LocalMatchMaker::announce(const std::string& what)
{
    if (!running)
        start();
    if (what == "username") {
        {
            std::lock_guard<std::mutex> guard(userLock);
            if (service)
                username = service->getUsername();
            if (!username.empty())
                renewNilUserId();
            userAnnounced = true;
        }
        // Called after the block above has released the user lock: announceUser takes that lock
        // itself, and a std::mutex locked twice by one thread would hang.
        return announceUser("username");
    }
    if (what == "match") {
        bool hosted = false;
        {
            std::lock_guard<std::recursive_mutex> guard(matchLock);
            if (hosting && currentMatch) {
                matchAnnounced = true;
                postMatchUpdate(MatchUpdate::NEW);
                hosted = true;
            }
        }
        return hosted ? announceUser("match") : false;
    }
    return false;
}

bool LocalMatchMaker::withdraw(const std::string& what)
{
    if (!running)
        return false;
    // Goes first and without a lock. The withdrawal datagram is made from currentMatch, which is
    // reset further down, and sendWithdrawal takes the user lock and the match lock itself.
    sendWithdrawal(what);
    bool result = false;
    if (what == "username" || what.empty()) {
        std::lock_guard<std::mutex> guard(userLock);
        username.clear();
        renewNilUserId();
        result = true;
    }
    if (what == "match" || what.empty()) {
        try {
            std::lock_guard<std::recursive_mutex> guard(matchLock);
            if (currentMatch && hosting) {
                // Posted while currentMatch still holds the match; after the reset there would be
                // nothing to copy and the lobby would hear nothing.
                postMatchUpdate(MatchUpdate::DELETE);
                currentMatchJson.clear();
                hosting = false;
                currentMatch.reset();
                setOwn(nullptr);
                result = true;
            }
            matchAnnounced = false;
        } catch (const std::system_error& error) {
            cp_log("LocalMatchMaker: %s\n", error.what());
        }
    }
    return result;
}

std::shared_ptr<std::list<InternetFriend>> LocalMatchMaker::getUsers()
{
    auto list = std::make_shared<std::list<InternetFriend>>();
    std::lock_guard<std::mutex> guard(userTableLock);
    const uint32_t now = cp_getMilliseconds();
    for (const auto& [id, entry] : users) {
        // A user without a name keeps its entry, so a later hello only fills the name in, but it
        // is not shown to the player.
        if (entry.name.empty())
            continue;
        // The age in the clock's 32 bits holds across its wrap.
        if (now - uint32_t(entry.lastSeen) < userTimeoutMs)
            list->push_back(InternetFriend{id, entry.name});
    }
    return list;
}

bool LocalMatchMaker::onMatchAdvertised(const LocalMatch& match)
{
    // This device hears its own adverts. The test for an empty id is needed because the copy is
    // empty when nothing is hosted: without it, a match that came without an id would pass for the
    // hosted one.
    if (!match.matchId.empty() && match.matchId == hostedMatchId())
        return false;
    std::lock_guard<std::mutex> guard(matchTableLock);
    const auto found = matches.find(match.connect);
    if (found == matches.end()) {
        // Only new URLs are turned away by a full table; a match already held can still change.
        // The table is keyed by connect URL, so a host that opens another match at the same URL
        // takes over its old entry instead of filling a second.
        if (matches.size() >= MAX_MATCHES) {
            ignoredLines.log("MM: match table full, %s ignored\n", match.connect.c_str());
            return false;
        }
        matches.emplace(match.connect, match);
        postMatchUpdate(MatchUpdate::NEW, match);
        return true;
    }
    if (found->second.differs(match)) {
        found->second = match;
        postMatchUpdate(MatchUpdate::UPDATE, match);
    }
    return false;
}

void LocalMatchMaker::onMatchWithdrawn(const std::string& connectUrl)
{
    if (hosting && connectUrl == hostedConnect())
        return;
    std::lock_guard<std::mutex> guard(matchTableLock);
    const auto found = matches.find(connectUrl);
    if (found == matches.end())
        return;
    postMatchUpdate(MatchUpdate::DELETE, found->second);
    matches.erase(found);
}

void LocalMatchMaker::forgetMatch(const LocalMatch& match)
{
    std::lock_guard<std::mutex> guard(matchTableLock);
    const auto found = matches.find(match.connect);
    // The URL alone is not enough: a different match may have been advertised there since, and
    // that one has to stay.
    if (found == matches.end() || found->second.matchId != match.matchId)
        return;
    postMatchUpdate(MatchUpdate::DELETE, found->second);
    matches.erase(found);
}

size_t LocalMatchMaker::matchesHeld()
{
    std::lock_guard<std::mutex> guard(matchTableLock);
    return matches.size();
}

void LocalMatchMaker::onUserSeen(const std::string& name, const std::string& id, uint64_t time,
                                 const std::string& address)
{
    const std::string sender = senderOf(address);
    const uint32_t now = cp_getMilliseconds();
    std::lock_guard<std::mutex> guard(userTableLock);
    auto found = users.find(id);
    // Decides which log the line below goes to. It stays true for a user already known, so renames
    // are spent from the budget; makeRoomForUser sets it to whether it had to push someone out.
    // Only a newcomer that found free room is logged directly.
    bool quiet = true;
    if (found == users.end()) {
        quiet = makeRoomForUser(sender, now);
        found = users.emplace(id, UserEntry{}).first;
    }
    if (found->second.name != name) {
        // A sender that keeps inventing users or renaming one would write a line for each.
        if (quiet)
            ignoredLines.log("MM: New USER_ID: %s -> %s (%s)\n", id.c_str(), name.c_str(), address.c_str());
        else
            cp_log("MM: New USER_ID: %s -> %s (%s)\n", id.c_str(), name.c_str(), address.c_str());
    }
    found->second.name = name;
    found->second.sender = sender;
    found->second.lastSeen = time == uint64_t(-1) ? now : time;
}

// Users that timed out go first and do not count as pushed out. After that at most one entry is
// removed, which is enough for the single user the caller adds next. The result is true only when
// a user that was still current had to go.
bool LocalMatchMaker::makeRoomForUser(const std::string& sender, uint32_t now)
{
    // The age in the clock's 32 bits holds across its wrap.
    std::erase_if(users, [&](const auto& entry) { return now - uint32_t(entry.second.lastSeen) >= userTimeoutMs; });
    std::map<std::string, size_t> perSender;
    for (const auto& [id, entry] : users)
        ++perSender[entry.sender];
    std::string from;
    if (perSender[sender] >= MAX_USERS_PER_SENDER) {
        from = sender;
    } else if (users.size() >= MAX_USERS) {
        size_t most = 0;
        // The strict comparison gives a tie to the sender that sorts first: with counts 3, 4 and
        // 4, the second sender loses its oldest entry.
        for (const auto& [who, count] : perSender)
            if (count > most) {
                most = count;
                from = who;
            }
    } else {
        return false;
    }
    // Searches for the largest age, not the smallest lastSeen, because after the clock wraps a
    // small stamp can be the newer one.
    auto oldest = users.end();
    for (auto it = users.begin(); it != users.end(); ++it)
        if (it->second.sender == from &&
            (oldest == users.end() || now - uint32_t(it->second.lastSeen) > now - uint32_t(oldest->second.lastSeen)))
            oldest = it;
    if (oldest == users.end())
        return false;
    ignoredLines.log("MM: user table: %s (%s) makes room\n", oldest->first.c_str(), from.c_str());
    users.erase(oldest);
    return true;
}

// For "group -> sender" the arrow is found at 5, and skipping its four characters starts the
// result at 9: "sender".
std::string LocalMatchMaker::senderOf(const std::string& address)
{
    const size_t arrow = address.rfind(" -> ");
    return arrow == std::string::npos ? address : address.substr(arrow + 4);
}

void LocalMatchMaker::postMatchUpdate(int32_t kind)
{
    if (currentMatch)
        postMatchUpdate(kind, *currentMatch);
}

bool LocalMatchMaker::isNews(int32_t kind)
{
    return kind == MatchUpdate::NEW || kind == MatchUpdate::UPDATE || kind == MatchUpdate::DELETE;
}

void LocalMatchMaker::postMatchUpdate(int32_t kind, const LocalMatch& match)
{
    const std::shared_ptr<std::atomic<int64_t>> counter = waiting;
    // The deleter counts the update out, so the places that drop, fold or take one need no
    // bookkeeping. It holds the counter itself, not this object, because an update the lobby still
    // keeps may outlive the matchmaker.
    std::shared_ptr<MatchUpdate> update(new MatchUpdate, [counter](MatchUpdate* ended) {
        *counter -= 1;
        delete ended;
    });
    *counter += 1;
    update->kind = kind;
    update->match = std::make_shared<LocalMatch>(match);
    update->match->reason = match.reason; // a refusal's copy carries its reason
    std::lock_guard<std::mutex> guard(postLock);
    if (!isNews(kind) && updates.fold(update, [kind](const MatchUpdate& older) { return older.kind == kind; }))
        return;
    // The new update counts itself already.
    if (*waiting > MAX_WAITING_UPDATES) {
        const bool room = !isNews(kind) && updates.dropFirst([](const MatchUpdate& older) { return isNews(older.kind); });
        if (!room) {
            ignoredLines.log("MM: %lld updates wait; update %d of match %s dropped\n", (long long)*waiting - 1,
                             int(kind), match.connect.c_str());
            return;
        }
    }
    updates.push(update);
}

void LocalMatchMaker::setOwn(const std::shared_ptr<LocalMatch>& match)
{
    std::lock_guard<std::mutex> guard(ownLock);
    ownMatchId = match ? match->matchId : "";
    ownConnect = match ? match->connect : "";
}

std::string LocalMatchMaker::hostedMatchId()
{
    std::lock_guard<std::mutex> guard(ownLock);
    return ownMatchId;
}

std::string LocalMatchMaker::hostedConnect()
{
    std::lock_guard<std::mutex> guard(ownLock);
    return ownConnect;
}

// The type numbers and keys in this and the next four makers have to agree with the cases of
// handleDatagram: a key that is required there and absent here makes the receiver discard the
// whole datagram.
std::string LocalMatchMaker::makeConnectDatagram(const LocalMatch& match, int32_t reason)
{
    JsonObject json;
    json.number("type", 2).text("connect", match.connect).number("reason", reason);
    return json.str();
}

std::string LocalMatchMaker::makeHelloDatagram(int32_t major, int32_t minor, int32_t patch,
                                               const std::string& username, const std::string& userId)
{
    JsonObject json;
    json.number("type", 3).text("version", versionText(major, minor, patch)).text("username", username).text("id", userId);
    return json.str();
}

std::string LocalMatchMaker::makeInviteDatagram(int32_t major, int32_t minor, int32_t patch, const std::string& userId,
                                                const std::string& matchJson, const std::string& inviteId)
{
    JsonObject json;
    json.number("type", 4).text("version", versionText(major, minor, patch)).text("userId", userId);
    json.objectText("match", matchJson);
    json.text("inviteId", inviteId);
    return json.str();
}

std::string LocalMatchMaker::makeInviteAcceptedDatagram(const std::string& inviteId)
{
    JsonObject json;
    json.number("type", 5).text("inviteId", inviteId);
    return json.str();
}

std::string LocalMatchMaker::makeInviteRejectedDatagram(const std::string& inviteId, const std::string& reason)
{
    JsonObject json;
    json.number("type", 6).text("inviteId", inviteId).text("reason", reason);
    return json.str();
}
