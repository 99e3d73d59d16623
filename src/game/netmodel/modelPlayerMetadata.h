// A player of an Internet match as the backend keeps it ("playerMetadata": colour and user
// name) put into the match model's entries for that player, so both the online menu and the
// shop start the model's players the same way.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

class KelvadorNetworkModel;

// Player 0 or 1 of the model takes the metadata's colour (kept within the tank colours) and
// user name (at most 16 characters) in its starting and its current entry; what the metadata
// lacks is logged, and the player keeps "PLAYER n" and the colour it had.
void initModelPlayerFromMetadata(KelvadorNetworkModel& model, int index, const boost::property_tree::ptree& metadata);
