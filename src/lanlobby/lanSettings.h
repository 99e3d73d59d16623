// The lobby's fixed parameters and its two settings in the engine store: the local name and
// the local tank colour, which every reader brings into the tank colours 2 .. 9.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

struct MatchModelRecord;

#include <cstdint>
#include <string>

constexpr int32_t kLanTransportPort = 32218;
constexpr int32_t kLanDiscoveryPort = 31217;
constexpr const char* kLanGroup = "239.250.0.1";
constexpr const char* kLanGame = "kelvador_hd";
// The host and one guest: a third device is refused at the transport.
constexpr int32_t kLanMaxPlayers = 2;

constexpr const char* kLanUsernameKey = "lan.username";
constexpr const char* kLanColourKey = "lan.onlineColor";

std::string lanUsername();
// The stored colour: below 3 (or missing) gives 2, above 8 gives 9.
int lanColour();

// The ten colours of the lobby (0 black, 1 white, 2 .. 9 the tank colours), as bytes.
struct LanRgb {
    uint8_t r, g, b;
};
LanRgb lanColourOf(int index);

// The version named by a peer's player metadata, major.minor.patch, "?" for a missing part.
std::string lanPeerVersion(const boost::property_tree::ptree* metadata);
// Whether it is this program's (lanVersion): two versions would play two different matches.
bool lanPeerVersionMatches(const boost::property_tree::ptree* metadata);

// What the lobby takes from the metadata a joined player sent (none when it sent none): the
// version it names and whether that is this program's, its name, and its colour brought into
// the tank colours (a missing or unreadable colour is 1 before that).
struct JoinedPlayer {
    std::string version;
    bool sameVersion = false;
    std::string name;
    int colour = 2;
};
JoinedPlayer readJoinedPlayer(const boost::property_tree::ptree* metadata);

// A player of the match model as the lobby names it: at most 16 bytes of the name.
void setLanModelPlayer(MatchModelRecord& record, int index, const std::string& name, int colour);
