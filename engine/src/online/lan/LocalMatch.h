// A match that a device offers on the local network: the game, the versions that may join, the
// lists that qualify it, its players, its identifier and the URL at which its host takes peer
// connections. Travels as a JSON object (a complete match-advertisement datagram) inside the
// discovery datagrams, so every field read from one is bounded.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A field refused by a setter; the text names the field.
class InvalidArgumentException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A random version-4 UUID in its 36-character lower-case form.
std::string newUuidText();

class LocalMatch {
public:
    // What a received description may hold: longer texts or lists make it unreadable.
    static constexpr size_t MAX_TEXT_LENGTH = 128;
    static constexpr size_t MAX_LIST_LENGTH = 16;

    // Defaults and a fresh match id.
    LocalMatch();
    // A received description. Missing or ill-typed keys take their defaults (the match id
    // none); a text or list over its bound throws boost::property_tree::ptree_error.
    explicit LocalMatch(const boost::property_tree::ptree& tree);
    // The same from JSON text; a text that does not parse throws the reader's ptree_error.
    explicit LocalMatch(const std::string& json);
    // A copy starts without a reason (it keeps the sender); an assigned description keeps it.
    LocalMatch(const LocalMatch& other);
    LocalMatch& operator=(const LocalMatch& other) = default;
    virtual ~LocalMatch() = default;

    // Everything but the match id, the reason and the sender back to the defaults.
    void reset();
    // With validation the URL must be scheme://host:port, nothing after the port digits;
    // otherwise InvalidArgumentException("connect") and the field keeps its value.
    void setConnect(const std::string& url, bool validate);
    // The type-1 datagram: members in a fixed order, every text escaped.
    std::string toJSON() const;
    // Whether anything but the match id, the connect URL, the reason and the sender differs.
    bool differs(const LocalMatch& other) const;

    std::string game;
    int32_t minVersion = 0;
    int32_t maxVersion = -1; // below minVersion: no upper bound, not written
    int32_t maxPlayers = 2;  // written only above 2
    std::string connect;
    std::string matchId;
    std::string reason; // of a refused invitation; never in JSON
    // Of a received invitation, the address it came from: with the match id, which anyone may
    // repeat, it names the invitation. Never in JSON.
    std::string sender;
    std::vector<std::string> platforms;
    std::vector<std::string> requirements;
    std::vector<std::string> options;
    std::vector<std::string> rules;
    std::vector<std::string> players;

private:
    void read(const boost::property_tree::ptree& tree);
};
