// A seeded local-network match with both players on the other device, played shot by shot
// through the Game's steps, for the tests of the match model against the match: the lobby has
// named the players in the model and the shop has handed over their lists, so the model stands
// at round 0 when the match starts.
#pragma once

#include "../game/TestPackMatchFixture.h"

#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/matchModelState.h"
#include "game/netmodel/modelWire.h"

#include "common/commonTiming.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/match/gameRandom.h"
#include "game/match/matchStateHash.h"
#include "game/settings/localSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "online/messages/NetworkMessage.h"
#include "support/matchHashes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes payloadOf(KelvadorNetworkModel& model)
{
    const auto message = model.toNetworkMessage();
    return Bytes(message->payloadBytes(), message->payloadBytes() + message->getPayloadLength());
}

// Slots past a player's weapon count name no weapon; the match leaves what was there, the
// model empties them.
inline void clearUnusedSlots()
{
    for (int p = 0; p < 2; ++p) {
        Player& player = playerRecord(p);
        for (int32_t slot = std::max(player.inventoryCount, 0); slot < INVENTORY_SLOTS; ++slot)
            player.inventory[slot] = -1;
    }
}

// Each tank as the model carries it: its pose to a hundred-thousandth of a pixel or degree, as
// the wire form does, and at rest. A tank that landed from a throw keeps the velocity of its
// flight, which nothing reads until the next throw sets a new one; the model carries none.
inline void takeTanksAsTheModelCarriesThem()
{
    for (int p = 0; p < 2; ++p) {
        Tank& tank = *getTank(p);
        ShotRecord pose;
        pose.fireX = tank.m_x;
        pose.fireY = tank.m_y;
        pose.fireOrientation = tank.m_orientation;
        uint8_t wire[SHOT_RECORD_SIZE];
        uint8_t* out = wire;
        writeShotRecord(pose, out);
        const uint8_t* in = wire;
        readShotRecord(pose, in);
        tank.m_x = pose.fireX;
        tank.m_y = pose.fireY;
        tank.m_orientation = pose.fireOrientation;
        tank.m_vx = 0;
        tank.m_vy = 0;
    }
}

class LanMatchTest : public TestPackMatchTest {
protected:
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();

    void SetUp() override
    {
        TestPackMatchTest::SetUp();
        setGameMode(GAME_MODE_LAN);
        resetLocalSettings();
        setFixedMatchSeed(4711);
        model.setIncludeTerrainData(true);
        // A local-network match plays the host's settings, which the model carries.
        model.edit([](MatchModelRecord& record) {
            std::fill(std::begin(record.matchSettings), std::end(record.matchSettings), 0);
            record.matchSettings[SETTING_WIND_SPEED] = 2;
            record.matchSettings[SETTING_WIND_VARIABILITY] = 3;
            record.matchSettings[SETTING_WIND_CHANGE] = 1;
        });
        addRandomSeedListener(&model);
    }
    void TearDown() override
    {
        getGame().Terminate();
        clearRandomSeedListeners();
        model.setIncludeTerrainData(false);
        setGameMode(GAME_MODE_COMPUTER);
        TestPackMatchTest::TearDown();
    }

    // Both players are on the other device with ten shells each; the lobby has named them in
    // the model and the shop has handed over their lists, so the model stands at round 0. The
    // match's start goes in as entry 0, as a device that syncs to round 0 does (a match with an
    // online service does so by itself).
    void Start(bool recordStart = true)
    {
        resetPlayers();
        const char* names[2] = {"ANN", "BOB"};
        for (int p = 0; p < 2; ++p) {
            Player& player = playerRecord(p);
            std::memset(player.name, 0, sizeof player.name);
            std::strcpy(player.name, names[p]);
            player.color = 4 + 2 * p;
            player.type = PLAYER_REMOTE;
            player.inventoryCount = INVENTORY_SLOTS;
            for (int32_t& weapon : player.inventory)
                weapon = 0;
        }
        model.edit([](MatchModelRecord& record) {
            for (int p = 0; p < 2; ++p)
                for (ModelPlayer* entry : {&record.players[p], &record.players[2 + p]}) {
                    std::strcpy(entry->name, playerRecord(p).name);
                    entry->color = playerRecord(p).color;
                    entry->weaponCount = INVENTORY_SLOTS;
                    std::fill(std::begin(entry->weapons), std::end(entry->weapons), 0);
                }
            record.round = 0;
        });
        seedGameRandomLocally();
        getGame().Init();
        if (recordStart)
            getGame().UpdateModel();
    }

    // The current player aims and fires as a hint from the other device would have it; frames
    // of 4 ms until the shot has ended. Answers whether it did.
    bool PlayShot(int shot)
    {
        getGame().SetAngle(240 + 13 * shot % 60);
        getGame().SetPower(35 + 7 * shot % 40);
        getGame().Fire(FIRE_REQUESTED);
        getGame().Fire(FIRE_LAUNCH);
        const size_t start = MainLog().size();
        for (int frame = 0; frame < 100000; ++frame) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
            if (frame % 250 == 0 && !matchHashes(MainLog().substr(start)).empty())
                return true;
        }
        return !matchHashes(MainLog().substr(start)).empty();
    }

    // Everything the model carries, set wrong: the players, the tanks, the terrain (back to
    // the round before) and the generator.
    void Disturb()
    {
        for (int p = 0; p < 2; ++p) {
            Player& player = playerRecord(p);
            std::strcpy(player.name, "EVE");
            player.color = 9;
            player.score += 1000;
            player.inventoryCount = 1;
            Tank& tank = *getTank(p);
            tank.m_x = 400.5;
            tank.m_y = 17.25;
            tank.m_orientation = 33;
            tank.m_angle = 123;
            tank.m_power = 99;
            tank.m_moveUnits = 0;
            tank.m_weaponNumber = 7;
            tank.m_color = 9;
        }
        const MatchModelRecord record = model.snapshot();
        ASSERT_GT(record.previousTerrain.length, 0);
        ASSERT_TRUE(getTerrain().RestoreSnapshot(record.previousTerrain.data, record.previousTerrain.length));
        getGameRandom().SetSeed(12345);
    }
};
