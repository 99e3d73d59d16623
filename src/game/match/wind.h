// The wind: one signed number that bullets (and later fire and the computer's trial shots) add
// to their flight, and that scripts read with getWind. Its strength and how it changes come
// from the match settings; every random choice comes from the shared game generator, so two
// devices keep the same wind. Game thread only.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class StateHash;

struct WindState {
    double wind = 0;
    double maximum = 0;
    int countdown = 0;
    // A change was applied; with the compatibility mark, the device whose next player is on the
    // other device still owes the generator to it.
    bool changed = false;
    // A local-network peer of an older version (2.3, or 2.4.0) that spends the shared
    // generator on the wind.
    bool compatibility = false;
};

WindState& windState();
// A new wind for a new game.
void initWind();
// The change after a shot, when the settings ask for one.
void changeWind();
// Against a peer with the compatibility mark, the draws of a wind change count on the device
// whose player shoots next: after the change (from the generator state noted before it), a
// device whose next player is on the other one gives them back; a device whose own player is
// next, once the peer's model is taken, makes the draws the peer made after storing its seed.
void giveBackWindDraws(uint32_t noted, bool nextPlayerRemote);
void makeOwedWindDraws(bool currentPlayerLocal);
double getWind();
// The label the match screen shows ("Wind 12" with an arrow); empty when there is no wind.
const char* windLabel();
void hashWind(StateHash& hash);

// Whether the peers' metadata asks for the compatibility mark: exactly one peer, whose version
// keys ("appVersionMajor", "appVersionMinor", "appVersionPatch"; 2, 3 and 1 when missing or
// not a number) name 2.3 or 2.4.0.
bool windCompatibilityWith(const std::vector<std::shared_ptr<const boost::property_tree::ptree>>& peers);
