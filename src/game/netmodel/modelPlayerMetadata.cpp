/*
 * Fills a player's model entries from a property tree: the latest entry is built first, with
 * defaults for whatever is missing, and its name and colour are then copied to the starting entry.
 */
#include "modelPlayerMetadata.h"

#include "KelvadorNetworkModel.h"

#include "platform/cp_log.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The players' own colours; 0 and 1 (black and white) are no tank's.
int tankColour(int colour)
{
    return std::clamp(colour, 2, 9);
}

} // namespace

void initModelPlayerFromMetadata(KelvadorNetworkModel& model, int index, const boost::property_tree::ptree& metadata)
{
    if (index != 0 && index != 1)
        return;
    model.edit([&](MatchModelRecord& record) {
        ModelPlayer& player = record.players[index + 2];
        std::snprintf(player.name, sizeof player.name, "PLAYER %d", index + 1);
        // The colour already held is brought into range first, because it stays when the metadata
        // gives none.
        player.color = tankColour(player.color);
        // get throws when the node is missing or is no integer; catching it here lets the user
        // name still be read.
        try {
            player.color = tankColour(metadata.get<int>("color"));
        } catch (const std::exception& error) {
            cp_log("Unable to init color for player %i: %s\n", index + 1, error.what());
        }
        if (const auto name = metadata.get_optional<std::string>("username"))
            std::snprintf(player.name, sizeof player.name, "%.16s", name->c_str());
        else
            cp_log("Unable to init username for player %i: %s\n", index + 1, "No such node (username)");
        ModelPlayer& slot = record.players[index];
        std::memcpy(slot.name, player.name, sizeof slot.name);
        slot.color = player.color;
    });
}
