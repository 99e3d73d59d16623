// The match viewer's work apart from its window: any user's matches stored on the backend, read
// with the backend's master key through the backend client; their sorting; and the replay of one
// as that user, whose session ends with the replay. The master key and the user's password are
// the developer's, typed at run time: neither is kept past its use, stored or logged. Game thread
// only; the reads wait for the server.
#pragma once

#include "online/internetmatch/InternetMatch.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class ParseOnlineService;

// At most this many of a user's matches are asked for and listed.
constexpr int kMatchViewerMaxMatches = 100;

// The text as JSON. With firstResult, the first element of "results", else of "result", when
// there is one, else the whole document. Not JSON: two log lines and an empty tree.
boost::property_tree::ptree matchViewerParseJson(const std::string& text, bool firstResult);

struct MatchViewerSearch {
    std::vector<InternetMatch> matches; // this game's, newest first
    std::string error;                  // the last failure, empty when there was none
};

// Looks the user up by exact name and lists the user's matches of this game. The failures:
// "Invalid master key.", "Invalid user.", "Error connecting to server[: BODY]." and, for a
// match that cannot be read, "Exception parsing match ID: WHY" (that match is left out).
MatchViewerSearch matchViewerFindMatches(ParseOnlineService& backend, const std::string& username,
                                         const std::string& masterKey);

enum MatchViewerColumn { MATCH_VIEWER_ID, MATCH_VIEWER_OPPONENT, MATCH_VIEWER_TURN, MATCH_VIEWER_UPDATED_AT };

// By the column's text byte by byte (the turn as a number); stable.
void matchViewerSort(std::vector<InternetMatch>& matches, MatchViewerColumn column, bool descending);

// The replay of one match: back to the title, the log-in as the match's user, then the match
// through the online menu. The session ends when the game leaves the match (any scene but the
// shop and the match) and when End is called (the tool closed).
class MatchViewerReplay {
public:
    MatchViewerReplay() = default;
    MatchViewerReplay(const MatchViewerReplay&) = delete;
    MatchViewerReplay& operator=(const MatchViewerReplay&) = delete;
    ~MatchViewerReplay();

    // The password is held only until the log-in is queued.
    void Start(const InternetMatch& match, const std::string& username, const std::string& password);
    // Once a frame while the tool is open. Answers the failure's text, once, else empty.
    std::string Step();
    // Logs the replay's user out when a log-in was sent; forgets the password. At quit the
    // caller waits, at most waitMs, for the log-out to reach the server before the network ends.
    void End(int waitMs = 0);
    // From Start until the match has been handed to the online menu or the replay failed.
    bool IsLoading() const { return stage == Stage::Title || stage == Stage::LoggingIn; }
    bool IsPlaying() const { return stage == Stage::Playing; }

private:
    enum class Stage { Idle, Title, LoggingIn, Playing };
    std::string logIn();
    std::string waitForLogIn();

    Stage stage = Stage::Idle;
    InternetMatch match;
    std::string username;
    std::string password;
    std::shared_ptr<ParseOnlineService> service;
};

// Overwrites a secret's bytes before it is emptied.
void wipeSecret(std::string& secret);
void wipeSecret(char* buffer, size_t size);
