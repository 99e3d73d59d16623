/*
 * Reads the lobby's stored name and colour and turns the metadata a peer sent into values the
 * match can use. Missing metadata gets a fixed fallback instead of an error.
 */
#include "lanSettings.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "game/netmodel/MatchModelRecord.h"
#include "game/netmodel/lanVersion.h"
#include "onlinemenu/onlineViewCommon.h"

#include <boost/property_tree/ptree.hpp>

#include <cstdio>

namespace {

constexpr LanRgb kColours[10] = {
    {0, 0, 0},     {255, 255, 255}, {250, 0, 0},  {250, 140, 0}, {250, 250, 0},
    {100, 250, 0}, {0, 250, 250},   {50, 50, 250}, {140, 60, 250}, {250, 0, 250},
};

} // namespace

std::string lanUsername()
{
    return getCommonEngineStore().GetString(kLanUsernameKey);
}

int lanColour()
{
    const int32_t stored = getCommonEngineStore().GetInt(kLanColourKey);
    return stored < 3 ? 2 : stored > 8 ? 9 : stored;
}

LanRgb lanColourOf(int index)
{
    // An index outside the table gives white, entry 1.
    return kColours[index < 0 || index > 9 ? 1 : index];
}

std::string lanPeerVersion(const boost::property_tree::ptree* metadata)
{
    std::string text;
    for (const char* key : {"appVersionMajor", "appVersionMinor", "appVersionPatch"}) {
        if (!text.empty())
            text += ".";
        // A peer without metadata yields "?.?.?", which equals no numbered version, so
        // lanPeerVersionMatches returns false for it.
        text += metadata ? metadata->get<std::string>(key, "?") : "?";
    }
    return text;
}

bool lanPeerVersionMatches(const boost::property_tree::ptree* metadata)
{
    // The whole text is compared, so 1.4.2 and 1.4.3 do not match.
    return lanPeerVersion(metadata) == lanVersionText();
}

JoinedPlayer readJoinedPlayer(const boost::property_tree::ptree* metadata)
{
    JoinedPlayer player;
    player.version = lanPeerVersion(metadata);
    player.sameVersion = lanPeerVersionMatches(metadata);
    player.name = metadata ? metadata->get<std::string>("name", "") : "";
    // A colour from the other device is brought into the tank colours before it indexes any
    // table.
    player.colour = clampTankColour(metadata ? metadata->get<int>("color", 1) : 1);
    return player;
}

void setLanModelPlayer(MatchModelRecord& record, int index, const std::string& name, int colour)
{
    // The precision cuts the name at 16 bytes and the array size bounds the write with its
    // terminator; index has to be a valid player slot.
    std::snprintf(record.players[index].name, sizeof record.players[index].name, "%.16s", name.c_str());
    record.players[index].color = colour;
}
