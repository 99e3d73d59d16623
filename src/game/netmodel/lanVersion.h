// The version this program gives itself on a local network: in its hellos and invitations, in
// the player metadata its peer reads, and in the comparison with the peer's. Two devices of
// different versions would play two different matches, so they never meet.
#pragma once

#include <cstdint>
#include <string>

struct LanVersion {
    int32_t major;
    int32_t minor;
    int32_t patch;
};

// 2.7.3. Tests that play against a game of another version start that game with
// KELVADOR_LAN_VERSION set to "major.minor.patch" (each part 0..9999); a text of another form
// is logged and the program keeps its own version.
const LanVersion& lanVersion();
// "major.minor.patch", as the discovery datagrams carry it.
std::string lanVersionText();
// The version a text of that form names; false for any other text.
bool parseLanVersion(const std::string& text, LanVersion& out);
