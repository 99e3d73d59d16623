/*
 * Keeps the wind in the current match and changes it after shots with draws from the game
 * generator. initWind sets the largest wind, the first wind, the countdown and the LAN mark;
 * changeWind then counts down and, on reaching zero, steps the wind within plus or minus the
 * maximum. Two devices agree only while their generators stand at the same point, so the number
 * and order of draws matter as much as the results. On a LAN, changeWind puts the generator back
 * itself when the mark is unset; otherwise the draws are settled by who shoots next.
 */
#include "wind.h"

#include "Game.h"
#include "Match.h"
#include "NetRandom.h"
#include "gameRandom.h"
#include "game/settings/localSettings.h"

#include "core/StateHash.h"
#include "online/lan/ENetOnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// By setting value 1..3: the largest wind, and the bound of one change.
const double kMaximum[3] = {30, 60, 100};
const uint32_t kStepBound[3] = {6, 11, 21};

constexpr int WIND_CHANGE_RANDOM = 3;

// Draws only for the random setting; a fixed setting is returned as it is and leaves the generator
// alone.
int reloadCountdown(NetRandom& random, uint32_t randomSpan)
{
    const int change = matchSetting(SETTING_WIND_CHANGE);
    return change == WIND_CHANGE_RANDOM ? int(random.Next(randomSpan)) + 1 : change;
}

// The mark is set only against the peer of a local-network match.
bool compatibilityOfLanPeer()
{
    if (getGameMode() != GAME_MODE_LAN)
        return false;
    const auto peer = std::dynamic_pointer_cast<ENetOnlineService>(OnlineServiceManager::instance().getService());
    if (!peer)
        return false;
    std::vector<std::shared_ptr<const boost::property_tree::ptree>> metadata;
    for (auto& entry : peer->getAllPlayerMetadata())
        metadata.push_back(std::move(entry.second));
    return windCompatibilityWith(metadata);
}

} // namespace

bool windCompatibilityWith(const std::vector<std::shared_ptr<const boost::property_tree::ptree>>& peers)
{
    if (peers.size() != 1 || !peers.front()) {
        cp_log("Warning: Too many player metadatas\n");
        return false;
    }
    const boost::property_tree::ptree& metadata = *peers.front();
    const int major = metadata.get<int>("appVersionMajor", 2);
    const int minor = metadata.get<int>("appVersionMinor", 3);
    const int patch = metadata.get<int>("appVersionPatch", 1);
    // Any patch of 2.3 passes, but of 2.4 only patch 0: 2.3.7 is accepted, 2.4.1 is not. The
    // defaults make 2.3.1, so a peer without the keys gets the mark.
    if (major != 2 || !(minor == 3 || (minor == 4 && patch == 0)))
        return false;
    cp_log("Wind LAN compat workaround enabled\n");
    return true;
}

WindState& windState()
{
    return getMatch().wind;
}

void initWind()
{
    cp_assertGameThread("initWind");
    WindState& state = windState();
    NetRandom& random = getGameRandom();
    const int speed = matchSetting(SETTING_WIND_SPEED);
    state.maximum = speed >= 1 && speed <= 3 ? kMaximum[speed - 1] : 0;
    // The "| 1u" turns 30 into 31, 60 into 61, 100 into 101 and 0 into 1, so the bound is never
    // zero and the draw is made even without wind.
    state.wind = double(random.Next(uint32_t(state.maximum) | 1u));
    if (random.Next(2) == 0)
        state.wind = -state.wind;
    state.countdown = reloadCountdown(random, 5);
    state.changed = false;
    state.compatibility = compatibilityOfLanPeer();
}

void changeWind()
{
    cp_assertGameThread("changeWind");
    const bool lan = getGameMode() == GAME_MODE_LAN;
    if (matchSetting(SETTING_WIND_SPEED) == 0 || (matchSetting(SETTING_WIND_CHANGE) == 0 && !lan))
        return;
    NetRandom& random = getGameRandom();
    WindState& state = windState();
    const uint32_t noted = random.GetState();
    // With a fixed setting of 2 the countdown goes 2, 1, 0, so every second call changes the wind.
    if (--state.countdown <= 0) {
        state.countdown = reloadCountdown(random, 4);
        const int variability = matchSetting(SETTING_WIND_VARIABILITY);
        if (variability > 0) {
            const uint32_t bound = variability <= 3 ? kStepBound[variability - 1] : 1;
            const double f = random.Next(bound);
            const double step = random.Next(2) == 1 ? -f : f;
            // With a maximum of 30, a wind of 28 and a step of 5 give 33, which is cut to 30.
            state.wind = std::min(std::max(state.wind + step, -state.maximum), state.maximum);
            state.changed = true;
        }
    }
    // The new wind stays but its draws are undone, so later draws come out as if no change had
    // been made.
    if (lan && !state.compatibility)
        random.SetSeed(noted);
}

void giveBackWindDraws(uint32_t noted, bool nextPlayerRemote)
{
    WindState& state = windState();
    if (getGameMode() != GAME_MODE_LAN || !state.compatibility || !state.changed || !nextPlayerRemote)
        return;
    // Clearing the flag here and in makeOwedWindDraws lets one change be settled only once.
    state.changed = false;
    getGameRandom().SetSeed(noted);
}

void makeOwedWindDraws(bool currentPlayerLocal)
{
    WindState& state = windState();
    if (getGameMode() != GAME_MODE_LAN || !state.compatibility || !state.changed || !currentPlayerLocal)
        return;
    state.changed = false;
    // Must match the draws in changeWind: step size and sign make two, and a random countdown adds
    // a third.
    const int draws = matchSetting(SETTING_WIND_CHANGE) == WIND_CHANGE_RANDOM ? 3 : 2;
    for (int i = 0; i < draws; ++i)
        commonNetRndAt(1, __FILE__, __LINE__);
}

double getWind()
{
    cp_assertGameThread("getWind");
    return windState().wind;
}

const char* windLabel()
{
    // The buffer is shared by all calls, so the text lasts only until the next one.
    static char label[32];
    label[0] = '\0';
    if (matchSetting(SETTING_WIND_SPEED) < 1)
        return label;
    const WindState& state = windState();
    const int w = int(state.wind);
    if (state.wind > 0)
        std::snprintf(label, sizeof label, "Wind %d%c", std::abs(w), char(201));
    else if (state.wind < 0)
        std::snprintf(label, sizeof label, "Wind %c%d", char(200), std::abs(w));
    else
        std::snprintf(label, sizeof label, "Wind %d", 0);
    return label;
}

void hashWind(StateHash& hash)
{
    const WindState& state = windState();
    // A calm has no side: the sign a wind of 0 got at the start comes from where this device's
    // generator stood then, and blows nothing either way.
    hash.AddDouble(state.wind == 0 ? 0.0 : state.wind);
    hash.AddDouble(state.maximum);
    hash.AddI32(state.countdown);
    hash.AddBool(state.changed);
    hash.AddBool(state.compatibility);
}
