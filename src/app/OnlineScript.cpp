/*
 * Plays a text file of online steps against the backend service, one step at a time, and logs how
 * each one ends. loadOnlineScript checks the whole file and fills g_script; after that
 * runOnlineScript, called from the frame loop, either starts the next step or looks for the answer
 * to the running one. A step waits for the result of a posted command or for one of two service
 * updates, and some steps wait for nothing. A failed step is logged and the script goes on. Steps
 * that act on a match need an earlier matches step to have listed one.
 */
#include "OnlineScript.h"

#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/messages/NetworkMessage.h"
#include "onlinemenu/onlineViewCommon.h"
#include "onlinemenu/playerMetadata.h"
#include "platform/cp_log.h"

#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A step whose answer has not come after this much wall time has failed.
constexpr std::chrono::seconds kStepTimeLimit{60};

// The loaded steps and the progress through them, kept between frames.
struct Script {
    std::vector<std::vector<std::string>> steps;
    // Index of the step to start next, so the running step is at next - 1.
    size_t next = 0;
    bool waiting = false;
    // Selects what takeAnswer looks for: updateKinds when true, the command ticket when false.
    bool waitingForUpdate = false;
    // The success kind comes first, the failure kind second; finishUpdate relies on that order.
    int32_t updateKinds[2] = {-1, -1};
    Ticket command;
    std::chrono::steady_clock::time_point startedAt;
    // The list from the last successful matches step. Accepting, forfeiting or hiding does not
    // change it, so a script lists again to see the effect.
    InternetMatchList matches;
    bool done = false;
};

Script g_script;

// The word counts are what allow startStep to index its words unchecked. A new name also needs its
// branch in startStep, placed before the firstMatch branch if it needs no match.
const struct {
    const char* name;
    size_t words;     // with the step's name
    bool takesColour; // one more word may follow: the tank colour, 2 to 9
} kSteps[] = {
    {"signup", 4, false},  {"login", 3, false},        {"logout", 1, false},  {"whoami", 1, false},
    {"status", 1, false},  {"addfriend", 2, false},    {"friends", 1, false}, {"invite", 2, true},
    {"matches", 1, false}, {"cancelrandom", 1, false}, {"accept", 1, true},   {"forfeit", 1, false},
    {"hide", 1, false},    {"state", 1, false},
};

// One digit only, so that playerMetadata can take the colour from the first character; "10" is
// refused for its length.
bool isColourWord(const std::string& word)
{
    return word.size() == 1 && word[0] >= '2' && word[0] <= '9';
}

// Needs at least one word. With the optional colour, "invite bob" and "invite bob 5" both pass,
// while "invite bob 1" does not.
bool isKnownStep(const std::vector<std::string>& words)
{
    for (const auto& step : kSteps)
        if (words[0] == step.name)
            return words.size() == step.words ||
                   (step.takesColour && words.size() == step.words + 1 && isColourWord(words.back()));
    return false;
}

// The player's metadata as the online menu sends it with a challenge or an acceptance: the
// step's colour, else the player's online colour, and the weapons played with.
std::string playerMetadata(const std::vector<std::string>& words, size_t colourAt)
{
    // colourAt is the index just past the fixed words. "invite bob 5" has 3 words and colourAt 2,
    // so '5' - '0' gives 5; "invite bob" has no word there and takes the player's own colour.
    const int colour = words.size() > colourAt ? words[colourAt][0] - '0' : localOnlineColour();
    return buildPlayerMetadata(colour, availableWeaponNumbers());
}

void report(const std::string& step, bool ok, const std::string& message = "")
{
    if (ok)
        cp_log("Online: %s ok\n", step.c_str());
    else
        cp_log("Online: %s failed: %s\n", step.c_str(), ParseOnlineService::userErrorMessage(message).c_str());
}

void logMatch(ParseOnlineService& service, const InternetMatch& match)
{
    cp_log("Online: match %s status %d turn %d %s against %s%s (colour %d)\n", match.id.c_str(), int(match.status),
           int(match.turn), match.myTurn ? "my turn" : "their turn", service.getPlayerName(match.opponentId).c_str(),
           match.getLocalBool("hidden", false) ? " (hidden)" : "", match.opponentMetadata().get<int>("color", 0));
}

void awaitCommand(const Ticket& ticket)
{
    g_script.waiting = true;
    g_script.waitingForUpdate = false;
    g_script.command = ticket;
}

// The caller must have asked the service for the action already; startStep sets the start of the
// time limit for both kinds of waiting.
void awaitUpdate(int32_t success, int32_t failure)
{
    g_script.waiting = true;
    g_script.waitingForUpdate = true;
    g_script.updateKinds[0] = success;
    g_script.updateKinds[1] = failure;
}

// The first listed match, or null with a failure line.
const InternetMatch* firstMatch(const std::string& step)
{
    // Nothing is awaited after this failure, so the next call of runOnlineScript moves on to the
    // following step.
    if (g_script.matches.empty()) {
        report(step, false, "no match listed");
        return nullptr;
    }
    return &g_script.matches.front();
}

void startStep(ParseOnlineService& service, const std::vector<std::string>& w)
{
    const std::string& step = w[0];
    if (step == "signup") {
        awaitCommand(service.postCommandWithParams(InternetMatchMaker::CREATE_ACCOUNT,
                                                   {{"username", w[1]}, {"password", w[2]}, {"email", w[3]}}));
    } else if (step == "login") {
        service.login(w[1], w[2]);
        awaitUpdate(OnlineServiceUpdate::LoginComplete, OnlineServiceUpdate::LoginFailed);
    } else if (step == "logout") {
        service.logout();
        // A logout has a single outcome, so it fills both places and finishUpdate counts it as a
        // success.
        awaitUpdate(OnlineServiceUpdate::LoggedOut, OnlineServiceUpdate::LoggedOut);
    } else if (step == "whoami") {
        if (service.isLoggedIn())
            cp_log("Online: logged in as %s\n", service.getUsername().c_str());
        else
            cp_log("Online: not logged in\n");
    } else if (step == "status") {
        awaitCommand(service.postCommandWithParam(InternetMatchMaker::GET_SERVER_STATUS, "extra", "login"));
    } else if (step == "addfriend") {
        awaitCommand(service.postCommandWithParam(InternetMatchMaker::ADD_FRIEND_BY_USERNAME, "username", w[1]));
    } else if (step == "friends") {
        awaitCommand(service.postCommand(InternetMatchMaker::GET_FRIENDS));
    } else if (step == "invite") {
        awaitCommand(service.postCommandWithParams(InternetMatchMaker::INVITE,
                                                   {{"username", w[1]}, {"playerMetadata", playerMetadata(w, 2)}}));
    } else if (step == "cancelrandom") {
        awaitCommand(service.postCommand(InternetMatchMaker::CANCEL_RANDOM_MATCH_REQUEST));
    } else if (step == "matches") {
        // The names left here all act on a match, so firstMatch runs, and may report a failure,
        // only once the other steps are ruled out.
        awaitCommand(service.postCommand(InternetMatchMaker::GET_MY_MATCHES));
    } else if (const InternetMatch* match = firstMatch(step)) {
        if (step == "accept") {
            awaitCommand(service.postCommandWithParams(
                InternetMatchMaker::ACCEPT_INVITE, {{"match", match->id}, {"playerMetadata", playerMetadata(w, 1)}}));
        } else if (step == "forfeit") {
            awaitCommand(service.postCommandWithParam(InternetMatchMaker::FORFEIT, "match", match->id));
        } else if (step == "hide") {
            awaitCommand(service.postCommandWithParam(InternetMatchMaker::HIDE_MATCH, "match", match->id));
        } else if (step == "state") {
            // The match is chosen first, since the start that follows names none.
            service.setMatch(*match);
            service.startGame();
            awaitUpdate(OnlineServiceUpdate::GameModelSyncUpdate, OnlineServiceUpdate::GameModelRequestFailed);
        }
    }
    g_script.startedAt = std::chrono::steady_clock::now();
}

void finishCommand(ParseOnlineService& service, const std::string& step, const InternetMatchCommandResult& result)
{
    report(step, result.success, result.message);
    if (!result.success)
        return;
    if (step == "friends") {
        for (const InternetFriend& f : *result.friends())
            cp_log("Online: friend %s\n", f.username.c_str());
    } else if (step == "matches") {
        // Copied, because later steps use the list after this result is gone.
        g_script.matches = *result.matches();
        for (const InternetMatch& match : g_script.matches)
            logMatch(service, match);
    } else if (step == "status") {
        const ServerStatus* status = result.serverStatus();
        // A reply without the "open" entry counts as closed, as does any value other than "1".
        cp_log("Online: service %s\n", status->count("open") && status->at("open") == "1" ? "open" : "closed");
    } else if (result.kind == InternetMatchMaker::INVITE || result.kind == InternetMatchMaker::ACCEPT_INVITE) {
        // Both kinds of command answer with the match concerned, so the kind is tested here and
        // not the step's name.
        logMatch(service, *result.match());
    }
}

void finishUpdate(const std::string& step, const OnlineServiceUpdate& update)
{
    const int32_t kind = update.getKind();
    // This step is judged by whether the update carries a failure, whose status goes into the log
    // line.
    if (step == "state") {
        if (const auto message = update.message())
            cp_log("Online: state of %d bytes\n", int(message->getPayloadLength()));
        const auto* failed = update.get<onlineupdate::GameModelRequestFailed>();
        report(step, !failed, failed ? "no state (status " + std::to_string(failed->status) + ")" : "");
        return;
    }
    const bool ok = kind == g_script.updateKinds[0];
    const std::string* why = update.text();
    report(step, ok, ok || !why ? "" : *why);
}

// Takes the answer of the running step; true when it came.
bool takeAnswer(ParseOnlineService& service, const std::string& step)
{
    // Polling removes updates from the queue: those ahead of the answer are dropped, and those
    // behind it stay for a later call.
    while (const auto update = service.updates.poll()) {
        const auto* answered = update->get<onlineupdate::MatchMakerResult>();
        if (!g_script.waitingForUpdate) {
            // Other commands may be answered meanwhile; the ticket picks out the result of this
            // step's own command.
            if (answered && g_script.command.redeem(answered->result.commandId)) {
                finishCommand(service, step, answered->result);
                return true;
            }
            continue;
        }
        const int32_t kind = update->getKind();
        if (kind == g_script.updateKinds[0] || kind == g_script.updateKinds[1]) {
            finishUpdate(step, *update);
            return true;
        }
    }
    return false;
}

} // namespace

bool loadOnlineScript(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        cp_log("Online: the script %s cannot be read\n", path.c_str());
        return false;
    }
    // Starting from a fresh state also clears the progress, matches and done flag of an earlier
    // script.
    g_script = Script();
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        // Blank and comment lines count too, so the number logged is the line's place in the file.
        ++number;
        // Without a '#', find gives npos and the whole line stays. A '#' cuts inside a word as
        // well, so no argument can contain one.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        // One bad line refuses the script here, before any step has reached the service.
        if (!isKnownStep(words)) {
            cp_log("Online: the script %s has no step \"%s\" of %d words (line %d)\n", path.c_str(),
                   words[0].c_str(), int(words.size()), number);
            return false;
        }
        g_script.steps.push_back(std::move(words));
    }
    return true;
}

// Does one thing per call and does not block: it starts a step, checks for an answer or finishes.
// Once it has returned true it keeps doing so until another script is loaded.
bool runOnlineScript()
{
    if (g_script.done)
        return true;
    const std::shared_ptr<ParseOnlineService> service = getParseOnlineService();
    // With no service no step could be answered, so the script counts as over at once.
    if (!service) {
        g_script.done = true;
        return true;
    }
    if (g_script.waiting) {
        const std::string& step = g_script.steps[g_script.next - 1][0];
        if (takeAnswer(*service, step)) {
            // Only the waiting ends here; the next step starts in the next call, whether this one
            // succeeded, failed or ran out of time.
            g_script.waiting = false;
        } else if (std::chrono::steady_clock::now() - g_script.startedAt > kStepTimeLimit) {
            report(step, false, "no answer");
            g_script.waiting = false;
        }
        return false;
    }
    if (g_script.next == g_script.steps.size()) {
        cp_log("Online: script done\n");
        g_script.done = true;
        return true;
    }
    // The index moves on before the step runs, which is why the waiting branch above reads next -
    // 1.
    startStep(*service, g_script.steps[g_script.next++]);
    return false;
}
