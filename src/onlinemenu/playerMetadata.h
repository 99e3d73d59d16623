// The player metadata sent with every challenge and acceptance ("playerMetadata"): the
// player's tank colour and the weapons the player plays with, as the JSON text the backend
// keeps with the match.
#pragma once

#include <string>
#include <vector>

// {"color": "5", "availableWeapons": ["0", "1", "3"]} in the indented form, every value a text.
std::string buildPlayerMetadata(int colour, const std::vector<int>& availableWeapons);
// The positions in the weapon list of every weapon that is not removed, in list order.
std::vector<int> availableWeaponNumbers();
