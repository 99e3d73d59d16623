/*
 * Finds a user's stored matches with two requests, the user first and then the list by the user's
 * id, sorts them, and replays one under that user's name. The replay is a small state machine:
 * Start stores the choice, and each Step moves it from the title scene through the log-in to
 * playing. From the log-in on it holds one backend client, which End logs out and releases.
 * Failures come back as text for the caller to show.
 */
#include "matchViewer.h"

#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/service/OnlineServiceManager.h"
#include "onlinemenu/OnlineMenu.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"
#include "scene/SceneManager.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

using boost::property_tree::ptree;

// The backend's code for an operation only the master key may do.
constexpr int kOperationForbidden = 119;
// A longer answer in an error text would only flood the window and the log.
constexpr size_t kLongestShownBody = 512;

bool isScene(const char* name, const char* expected)
{
    // A null scene name matches nothing, as strcmp may not be given one.
    return name && std::strcmp(name, expected) == 0;
}

bool inMatch(const char* scene)
{
    return isScene(scene, "SHOP") || isScene(scene, "GAME");
}

std::string shown(const std::string& body)
{
    if (body.size() <= kLongestShownBody)
        return body;
    // Dots appended one by one: GCC 12 takes a copied "..." for an overflow here.
    std::string cut(body, 0, kLongestShownBody);
    // A body of 600 bytes comes out as 515: the first 512 and three dots.
    cut.append(3, '.');
    return cut;
}

// A wrong key: the backend either refuses the request outright (403, "unauthorized") or answers
// the operation with its code for the master key's operations.
bool isKeyRefused(const ParseOnlineService::MasterAnswer& answer, const ptree& tree)
{
    // A missing or non-numeric code reads as 0, so an ordinary answer is not taken for a refusal.
    return tree.get<int>("code", 0) == kOperationForbidden ||
           (answer.status == 403 && tree.get<std::string>("error", "") == "unauthorized");
}

} // namespace

ptree matchViewerParseJson(const std::string& text, bool firstResult)
{
    ptree tree;
    try {
        std::istringstream in(text);
        boost::property_tree::read_json(in, tree);
    } catch (const boost::property_tree::ptree_error& error) {
        cp_log("Error parsing json %s\n", shown(text).c_str());
        cp_log("Exception thrown %s\n", error.what());
        return ptree();
    }
    if (!firstResult)
        return tree;
    for (const char* member : {"results", "result"}) {
        const auto found = tree.find(member);
        if (found != tree.not_found()) {
            if (!found->second.empty())
                return found->second.begin()->second;
            // An empty "results" ends the search and the whole document is returned, still with
            // its "results" member. matchViewerFindMatches relies on that to tell an unknown user
            // from a failed request.
            break;
        }
    }
    return tree;
}

MatchViewerSearch matchViewerFindMatches(ParseOnlineService& backend, const std::string& username,
                                         const std::string& masterKey)
{
    MatchViewerSearch search;
    const ParseOnlineService::MasterAnswer userAnswer = backend.masterFindUser(username, masterKey);
    const ptree user = matchViewerParseJson(userAnswer.body, true);
    const std::string userId = user.get<std::string>("objectId", "");
    if (userId.empty()) {
        // The order decides the message. A refused key is tested first; then a "results" member
        // without a user means the server answered but knows no such name; anything else, such as
        // an empty or non-JSON body, counts as a connection failure.
        if (isKeyRefused(userAnswer, user))
            search.error = "Invalid master key.";
        else if (user.find("results") != user.not_found())
            search.error = "Invalid user.";
        else
            search.error = "Error connecting to server" + (userAnswer.body.empty() ? "" : ": " + shown(userAnswer.body)) + ".";
        cp_log("match_viewer error %s\n", shown(userAnswer.body).c_str());
        return search;
    }
    const ptree list = matchViewerParseJson(backend.masterFindMatches(userId, kMatchViewerMaxMatches, masterKey).body,
                                            false);
    const auto results = list.find("results");
    if (results == list.not_found())
        return search;
    for (const auto& [unused, element] : results->second) {
        // Counts the matches taken, not the elements seen, so skipped ones use up no place.
        if (int(search.matches.size()) >= kMatchViewerMaxMatches)
            break;
        InternetMatch match;
        try {
            // False leaves the match out without an error. An exception also costs only that
            // match: the loop goes on, and a later failure replaces the error text.
            if (backend.readMatchOfUser(userId, element, match))
                search.matches.push_back(std::move(match));
        } catch (const std::exception& error) {
            // A malformed match, or one of a newer version of the game.
            search.error = "Exception parsing match " + element.get<std::string>("objectId", "") + ": " + error.what();
            cp_log("match_viewer exception %s\n", search.error.c_str());
        }
    }
    return search;
}

void matchViewerSort(std::vector<InternetMatch>& matches, MatchViewerColumn column, bool descending)
{
    const auto text = [column](const InternetMatch& match) {
        switch (column) {
        case MATCH_VIEWER_ID:
            return match.id;
        case MATCH_VIEWER_OPPONENT:
            return match.getOpponentString("username", "");
        default:
            return match.lastCommittedAt;
        }
    };
    std::stable_sort(matches.begin(), matches.end(), [&](const InternetMatch& a, const InternetMatch& b) {
        // Descending swaps the operands instead of negating the result. Equal matches then still
        // compare as neither less, which stable_sort requires, and keep their order in both
        // directions.
        const InternetMatch& first = descending ? b : a;
        const InternetMatch& second = descending ? a : b;
        // Compared as numbers, since as text turn 10 would come before turn 9.
        if (column == MATCH_VIEWER_TURN)
            return first.turn < second.turn;
        return text(first) < text(second);
    });
}

MatchViewerReplay::~MatchViewerReplay()
{
    // Only the password is dealt with here; logging the session out is left to End.
    wipeSecret(password);
}

void MatchViewerReplay::Start(const InternetMatch& chosen, const std::string& name, const std::string& typed)
{
    // Comes before the new values are stored, because a running replay must be logged out first
    // and End's log line still names the old user.
    End();
    match = chosen;
    username = name;
    password = typed;
    stage = Stage::Title;
}

std::string MatchViewerReplay::Step()
{
    SceneManager& scenes = getSceneManager();
    switch (stage) {
    case Stage::Idle:
        return "";
    case Stage::Title:
        if (!isScene(scenes.GetCurrentSceneName(), "TITLE")) {
            // The switch takes effect later, so the pending scene is checked too; otherwise it
            // would be requested again at each Step until the title appears.
            if (!isScene(scenes.GetNextSceneName(), "TITLE"))
                scenes.SwitchTo("TITLE");
            return "";
        }
        return logIn();
    case Stage::LoggingIn:
        return waitForLogIn();
    case Stage::Playing:
        // A pending switch to the shop or the match counts as being in it, so the replay survives
        // the changes of scene on the way in and between the two.
        if (!inMatch(scenes.GetCurrentSceneName()) && !inMatch(scenes.GetNextSceneName())) {
            End();
            // The online menu would go on showing the player's matches, now without a session.
            if (isScene(scenes.GetCurrentSceneName(), "ONLINEMENU"))
                scenes.SwitchTo("TITLE");
        }
        return "";
    }
    return "";
}

std::string MatchViewerReplay::logIn()
{
    // A match without an id cannot be replayed, and the replay ends without an error text.
    if (match.id.empty()) {
        End();
        return "";
    }
    // Kept until the replay ends, so that the polling and the log-out reach the same client that
    // sent the log-in.
    service = getParseOnlineService();
    if (!service) {
        End();
        return "No backend is configured.";
    }
    // Answers of earlier commands must not pass for the log-in's.
    while (service->updates.poll()) {
    }
    OnlineServiceManager::instance().setService(service);
    // Another user's session is ended first. Should its LoggedOut answer arrive afterwards,
    // waitForLogIn passes over it.
    if (service->isLoggedIn())
        service->logout();
    service->login(username, password);
    wipeSecret(password);
    service->leaveMatch();
    stage = Stage::LoggingIn;
    return "";
}

// Takes answers until one settles the log-in and drops the others. When the queue runs empty
// first, the stage stays LoggingIn and the next Step looks again.
std::string MatchViewerReplay::waitForLogIn()
{
    while (const std::shared_ptr<OnlineServiceUpdate> update = service->updates.poll()) {
        if (update->getKind() == OnlineServiceUpdate::LoginFailed) {
            const std::string* why = update->text();
            // No session was opened, so the client is released directly instead of through End,
            // which would send a log-out.
            stage = Stage::Idle;
            service.reset();
            return "The log-in as " + username + " failed: " + ParseOnlineService::userErrorMessage(why ? *why : "");
        }
        if (update->getKind() == OnlineServiceUpdate::LoginComplete) {
            cp_log("Match Viewer: replaying match %s as %s\n", match.id.c_str(), username.c_str());
            stage = Stage::Playing;
            getOnlineMenu().replayMatch(service, match, match.getLocalInt("color", 2));
            return "";
        }
    }
    return "";
}

void MatchViewerReplay::End(int waitMs)
{
    // Before the log-in is sent there is no session to end. A second call finds no client and
    // sends nothing, so End may be called at any stage.
    if (service && (stage == Stage::LoggingIn || stage == Stage::Playing)) {
        service->logout();
        cp_log("Match Viewer: the replay's session of %s is ended\n", username.c_str());
        // Nothing else reads the service's answers at quit.
        for (int waited = 0; waited < waitMs; waited += 10) {
            const std::shared_ptr<OnlineServiceUpdate> update = service->updates.poll();
            if (update && update->getKind() == OnlineServiceUpdate::LoggedOut)
                break;
            if (!update)
                cp_sleep(10);
        }
    }
    service.reset();
    wipeSecret(password);
    stage = Stage::Idle;
}

void wipeSecret(std::string& secret)
{
    // Must precede clear, which sets the size to 0 and need not erase the characters.
    wipeSecret(secret.data(), secret.size());
    secret.clear();
}

void wipeSecret(char* buffer, size_t size)
{
    // Unlike a plain memset, this may not be optimised away when the buffer is not read again.
    explicit_bzero(buffer, size);
}
