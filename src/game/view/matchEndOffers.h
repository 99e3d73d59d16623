// What the end of an Internet match offers leads into the online menu, which stands above the
// match: the menu fills these in when it is made, and a run without it (tests, tools) leaves
// them empty, so the opponent counts as no friend and the buttons only leave the match.
#pragma once

#include <string>

struct MatchEndOffers {
    // Whether a friend of the list the menus hold has exactly this name.
    bool (*isFriend)(const std::string& username) = nullptr;
    // A challenge of that opponent, made once the menu's match list has loaded.
    void (*setPendingRematch)(const std::string& username, int colour) = nullptr;
    // The name the menu offers to add as a friend.
    void (*setPendingFriend)(const std::string& username) = nullptr;
};

// Game thread only.
MatchEndOffers& matchEndOffers();
