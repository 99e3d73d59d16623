// A match kept on the backend, seen from the local player: the opponent, whose turn it is, the
// scores, the status, the newest stored state and each player's metadata. A value: copies are
// independent (the metadata trees are copied deeply).
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The backend's "gameStatus" texts as numbers.
enum MatchStatus : int32_t {
    MATCH_STATUS_UNKNOWN = -1,
    MATCH_WAITING_ON_RANDOM = 0,
    MATCH_WAITING_ON_INVITE = 10,
    MATCH_INVITE_REJECTED = 11,
    MATCH_INVITE_CANCELLED = 12,
    MATCH_INVITE_FILTERED = 14,
    // Closed by the server because the invited player had too many waiting.
    MATCH_INVITE_DROPPED = 15,
    MATCH_INITIALIZING = 20,
    MATCH_IN_PROGRESS = 30,
    MATCH_FINISHED = 100,
};

struct MatchStatusText {
    const char* text;
    int32_t status;
};
// Every status the backend writes, with its text.
std::span<const MatchStatusText> matchStatusTexts();
// MATCH_STATUS_UNKNOWN for any text the backend does not use.
int32_t matchStatusFromText(const std::string& text);
// An invitation closed before its match began: declined, withdrawn, or dropped by the server.
bool isClosedInvitation(int32_t status);

class InternetMatch {
public:
    InternetMatch();
    InternetMatch(const InternetMatch& other);
    InternetMatch& operator=(const InternetMatch& other);
    virtual ~InternetMatch();

    // Every field back to the value of a fresh record.
    void reset();

    // Dotted paths ("a.b" is member b of member a) into the metadata. A getter answers the
    // default when the path is missing or its text does not convert (an int is a whole decimal
    // text with an optional sign; a bool is "true", "false", "1" or "0"). A put creates the
    // missing members along the path and replaces an existing value.
    int32_t getLocalInt(const std::string& path, int32_t fallback) const;
    bool getLocalBool(const std::string& path, bool fallback) const;
    void putLocalString(const std::string& path, const std::string& text);
    int32_t getOpponentInt(const std::string& path, int32_t fallback) const;
    std::string getOpponentString(const std::string& path, const std::string& fallback) const;
    void putOpponentString(const std::string& path, const std::string& text);

    // The local player's metadata as the backend stores it, plus the client's own entries
    // ("parse.partialState.data", "parse.partialState.id", "hidden"); the opponent's metadata.
    boost::property_tree::ptree& localMetadata() { return *localTree; }
    const boost::property_tree::ptree& localMetadata() const { return *localTree; }
    boost::property_tree::ptree& opponentMetadata() { return *opponentTree; }
    const boost::property_tree::ptree& opponentMetadata() const { return *opponentTree; }

    std::string id;              // the match object's id
    std::string opponentId;      // the other player's user id
    int32_t localScore = 0;
    int32_t opponentScore = 0;
    std::string winnerId;
    std::string latestStateId;   // the newest match-state object
    std::string createdAt;       // as the server writes it
    std::string lastCommittedAt; // ISO time of the last committed turn, or the creation time
    int32_t status = MATCH_STATUS_UNKNOWN;
    bool myTurn = false;
    bool localIsPlayer1 = false;
    bool random = false;         // against a random opponent
    int32_t turn = -20;

private:
    std::unique_ptr<boost::property_tree::ptree> localTree;
    std::unique_ptr<boost::property_tree::ptree> opponentTree;
};

// One friend of the logged-in player, or a user heard on the local network.
struct InternetFriend {
    std::string id;       // the user's object id (on the local network: the id its device announces)
    std::string username;
};
