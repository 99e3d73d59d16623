// The wind: one signed number that bullets (and later fire and the computer's trial shots) add
// to their flight, and that scripts read with getWind. Its strength and how it changes come
// from the match settings; every random choice comes from the shared game generator, so two
// devices keep the same wind. Game thread only.
#pragma once

class StateHash;

struct WindState {
    double wind = 0;
    double maximum = 0;
    int countdown = 0;
    bool changed = false;
    // A local-network peer of an older version that spends the shared generator on the wind.
    bool compatibility = false;
};

WindState& windState();
// A new wind for a new game.
void initWind();
// The change after a shot, when the settings ask for one.
void changeWind();
double getWind();
// The label the match screen shows ("Wind 12" with an arrow); empty when there is no wind.
const char* windLabel();
void hashWind(StateHash& hash);
