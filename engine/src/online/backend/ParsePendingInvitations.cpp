// Invitations whose answer never came for certain, kept in "invitations.json" of the session
// folder: the invited name and the request id each went out with, for the logged-in user only.
// The server makes one match per request id, so an invitation asked again with its id, after a
// lost answer, a server error or a restart, is never made twice. An id is spent once its match
// is known: answered, or listed with the player's matches (whose records carry the id).
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "online/messages/JsonObject.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"

#include <algorithm>
#include <filesystem>

namespace {

using boost::property_tree::ptree;

// More names than any player invites without an answer; the oldest go first.
constexpr size_t kMostPendingInvitations = 32;

} // namespace

std::string ParseOnlineService::invitationsFile() const
{
    return (std::filesystem::path(sessionFile).parent_path() / "invitations.json").string();
}

std::vector<std::pair<std::string, std::string>> ParseOnlineService::readPendingInvitations()
{
    std::vector<std::pair<std::string, std::string>> pending;
    std::vector<char> bytes;
    ptree stored;
    if (!cp_readFile(invitationsFile().c_str(), bytes) || bytes.size() >= 65536 ||
        !tryReadJsonText(std::string(bytes.begin(), bytes.end()), stored))
        return pending;
    if (stored.get<std::string>("user", "") != getUserId())
        return pending;
    const ptree none;
    for (const auto& [unused, entry] : stored.get_child("pending", none)) {
        const std::string name = entry.get<std::string>("username", "");
        const std::string id = entry.get<std::string>("requestId", "");
        if (!name.empty() && !id.empty() && pending.size() < kMostPendingInvitations)
            pending.emplace_back(name, id);
    }
    return pending;
}

void ParseOnlineService::writePendingInvitations(const std::vector<std::pair<std::string, std::string>>& pending)
{
    std::vector<JsonObject> entries;
    for (const auto& [name, id] : pending)
        entries.push_back(JsonObject().text("username", name).text("requestId", id));
    const std::string text = JsonObject().text("user", getUserId()).array("pending", entries).str();
    if (!cp_writeFileAtomic(invitationsFile().c_str(), text.data(), text.size(), 0600))
        cp_log("Parse: the pending invitations could not be stored\n");
}

std::string ParseOnlineService::pendingInvitation(const std::string& username)
{
    for (const auto& [name, id] : readPendingInvitations())
        if (name == username)
            return id;
    return "";
}

void ParseOnlineService::keepPendingInvitation(const std::string& username, const std::string& requestId)
{
    auto pending = readPendingInvitations();
    while (pending.size() >= kMostPendingInvitations)
        pending.erase(pending.begin());
    pending.emplace_back(username, requestId);
    writePendingInvitations(pending);
}

void ParseOnlineService::spendPendingInvitations(const std::vector<std::string>& requestIds)
{
    auto pending = readPendingInvitations();
    const size_t before = pending.size();
    std::erase_if(pending, [&](const auto& entry) {
        return std::find(requestIds.begin(), requestIds.end(), entry.second) != requestIds.end();
    });
    if (pending.size() != before)
        writePendingInvitations(pending);
}

void ParseOnlineService::dropPendingInvitation(const std::string& username)
{
    auto pending = readPendingInvitations();
    const size_t before = pending.size();
    std::erase_if(pending, [&](const auto& entry) { return entry.first == username; });
    if (pending.size() != before)
        writePendingInvitations(pending);
}
