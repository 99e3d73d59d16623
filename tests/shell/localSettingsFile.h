// The match settings file ("local.cfg") of a player who has taken every weapon of the shipped
// packs out of play but some, for runs of the game that start from it.
#pragma once

#include "support/TempFolders.h"

#include <set>
#include <sstream>
#include <string>

inline std::string localSettingsKeeping(const std::set<std::string>& kept)
{
    std::string settings = "<SETTINGS\n/>\n<WEAPON_LIST>\n";
    for (const char* pack : {"weaplist.wep", "weaplist2.wep"}) {
        std::istringstream lines(readTextFile(std::string(KELVADOR_SOURCE_DIR) + "/data-src/weapdata/" + pack));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("WEAPON: ", 0) == 0)
                settings += "  <WEAPON name=\"" + line.substr(8) + "\" removed=\"" +
                            (kept.count(line.substr(8)) ? "0" : "1") + "\"/>\n";
    }
    return settings + "</WEAPON_LIST>\n";
}
