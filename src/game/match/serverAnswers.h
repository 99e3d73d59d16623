// Readers of the backend's answers that the online menu acts on: the server status (the gate
// before log-in, match lists, new accounts and password resets) and the invite filter's date.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ServerStatusAnswer {
    bool open = false;
    std::vector<int> lowestVersion; // "ver", split at "."
    std::string closedMessage;      // "errorMessage", or the maintenance text
    bool includeTerrainData = false; // "incTData"; absent means false
};

// Throws std::runtime_error, naming the fault, when "ver" or "open" is missing, a part of
// "ver" is not a whole number, or "open" or "incTData" is not a number 0 or 1 (leading zeros
// and a plus sign allowed).
ServerStatusAnswer readServerStatus(const std::map<std::string, std::string>& answer);
// True when the game's own version is lower than the lowest the server accepts.
bool isGameTooOld(const std::vector<int>& lowestVersion);

// The invite filter is on while the date lies after now: an ISO time ("3000-01-01T00:00:00Z");
// a text that is no time ("0", empty) turns it off. nowMilliseconds: wall clock, UTC.
bool isInviteFilterDateAhead(const std::string& date, int64_t nowMilliseconds);
