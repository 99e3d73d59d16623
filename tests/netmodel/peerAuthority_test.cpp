// Whose is it: the guest of a local-network match sends every message type of the protocol at
// moments that are not its own: before it joined, while the host's player picks in the shop, and
// in the host's player's turn. The host is the real peer transport on the loopback and the guest
// a bare ENet peer; what the transport posts reaches the host's shop or match as in a game.
// Whatever the type, nothing of the host's player changes (the offer and its picks, its weapons,
// its tank and aim), no shot is fired, and before it joined the peer makes the host post nothing.
#include "LanMatchFixture.h"

#include "../online/TestService.h"
#include "../online/lan/freePort.h"
#include "../online/lan/rawPeer.h"

#include "online/channel/OnlineServiceUpdate.h"
#include "online/lan/ENetOnlineService.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/messages/matchMessages.h"
#include "online/service/OnlineServiceManager.h"
#include "shop/Shop.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Sample = std::vector<uint8_t>;
using Samples = std::vector<Sample>;

Sample bytesOf(const std::shared_ptr<NetworkMessage>& message)
{
    return Sample(message->getBytes(), message->getBytes() + message->getLength());
}

Sample gameData(uint8_t kind, int32_t value)
{
    return bytesOf(makeGameDataMessage(GameData{kind, value}));
}

// The host's own model at its round or one round on, in which the host's player holds three
// weapons, aims its tank elsewhere and is offered weapons there are none of.
Sample forgedModel(int16_t roundsOn)
{
    auto forged = std::make_unique<KelvadorNetworkModel>();
    const auto own = std::make_unique<MatchModelRecord>(KelvadorNetworkModel::instance().snapshot());
    forged->edit([&](MatchModelRecord& record) {
        record = *own;
        record.round = int16_t(record.round + roundsOn);
        for (ModelPlayer* entry : {&record.players[0], &record.players[2]}) {
            entry->weaponCount = 3;
            std::fill(std::begin(entry->weapons), std::end(entry->weapons), 0);
            entry->shot.angle = 123;
            entry->shot.power = 7;
        }
        std::fill(std::begin(record.shopWeapons), std::end(record.shopWeapons), 77);
    });
    return bytesOf(forged->toNetworkMessage());
}

// A shot of the host's tank, where it stands, for the model's round.
Sample hintForTheHostsTank()
{
    FireHint hint;
    hint.round = uint8_t(KelvadorNetworkModel::instance().snapshot().round);
    ShotRecord shot;
    if (const Tank* tank = getTank(0)) {
        shot.fireX = tank->m_x;
        shot.fireY = tank->m_y;
        shot.fireOrientation = tank->m_orientation;
    }
    shot.angle = 123;
    shot.power = 7;
    uint8_t* out = hint.shot.data();
    writeShotRecord(shot, out);
    return bytesOf(makeFireHintMessage(hint));
}

const std::string kGuestJoins = R"({"name":"BEA","color":5,"appVersionMajor":2,"appVersionMinor":7,"appVersionPatch":3})";
const std::string kAnotherPlayer = R"({"name":"EVE","color":2})";

// One row for each type the protocol has: what a hostile guest sends of it.
struct Row {
    uint8_t type;
    Samples (*samples)();
};

const Row kRows[] = {
    {NetworkMessage::READY_MESSAGE, [] { return Samples{frame(NetworkMessage::READY_MESSAGE, "\x01")}; }},
    {NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, [] { return Samples{forgedModel(1), forgedModel(0)}; }},
    {NetworkMessage::REQUEST_STATE_MESSAGE, [] { return Samples{frame(NetworkMessage::REQUEST_STATE_MESSAGE, "")}; }},
    {NetworkMessage::JOINED_MESSAGE, [] { return Samples{frame(NetworkMessage::JOINED_MESSAGE, kAnotherPlayer)}; }},
    {NetworkMessage::DISCONNECT_MESSAGE, [] { return Samples{frame(NetworkMessage::DISCONNECT_MESSAGE, "\x01")}; }},
    {NetworkMessage::NON_SYNC_GAME_MESSAGE,
     [] {
         return Samples{gameData(GAME_DATA_ANGLE, 12300000), gameData(GAME_DATA_POWER, 7),
                        gameData(GAME_DATA_WEAPON_SLOT, 0)};
     }},
    {NetworkMessage::GAME_STARTED_MESSAGE, [] { return Samples{frame(NetworkMessage::GAME_STARTED_MESSAGE, "")}; }},
    {NetworkMessage::PLAYER_METADATA_MESSAGE,
     [] { return Samples{frame(NetworkMessage::PLAYER_METADATA_MESSAGE, kAnotherPlayer)}; }},
    {NetworkMessage::GAME_DATA_MESSAGE,
     [] {
         return Samples{gameData(GAME_DATA_SHOP_PICK, 0), gameData(GAME_DATA_SHOP_AUTO_PICK, 1),
                        gameData(GAME_DATA_MOVE_LEFT, 0), gameData(GAME_DATA_MOVE_RIGHT, 0)};
     }},
    {NetworkMessage::LEFT_MESSAGE, [] { return Samples{frame(NetworkMessage::LEFT_MESSAGE, "")}; }},
    {NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, [] { return Samples{hintForTheHostsTank()}; }},
};

// Live aim of a kind nobody reads: once the host has posted it, it has posted everything the
// peer sent before.
constexpr uint8_t kSentinelKind = 99;

bool isSentinel(const OnlineServiceUpdate& update)
{
    const auto message = update.message();
    return update.getKind() == OnlineServiceUpdate::NonSyncGameUpdate && message &&
           message->getPayloadLength() >= 1 && message->payloadBytes()[0] == kSentinelKind;
}

// What of the host's player a message could change.
struct HostsSide {
    std::vector<int32_t> weapons;
    std::string name;
    int32_t color = 0;
    double x = 0, y = 0, angle = 0, power = 0;
    int32_t slot = 0;

    static HostsSide of(const Player& player, const Tank* tank)
    {
        HostsSide side{std::vector<int32_t>(player.inventory, player.inventory + std::max(player.inventoryCount, 0)),
                       player.name, player.color};
        if (tank) {
            side.x = tank->m_x;
            side.y = tank->m_y;
            side.angle = tank->m_angle;
            side.power = tank->m_power;
            side.slot = tank->m_weaponNumber;
        }
        return side;
    }
    // The same as the match's model holds it: the list the host's player took from the shop and
    // the one it holds now, its name and colour, and its aim.
    static HostsSide inModel(const MatchModelRecord& record)
    {
        const ModelPlayer &taken = record.players[0], &now = record.players[2];
        const auto listOf = [](const ModelPlayer& entry) {
            return std::vector<int32_t>(entry.weapons, entry.weapons + std::clamp(entry.weaponCount, 0, MODEL_WEAPONS));
        };
        HostsSide side{listOf(taken), now.name, now.color};
        const std::vector<int32_t> held = listOf(now);
        side.weapons.insert(side.weapons.end(), held.begin(), held.end());
        side.angle = now.shot.angle;
        side.power = now.shot.power;
        side.slot = now.shot.weaponSlot;
        return side;
    }
    bool operator==(const HostsSide&) const = default;
};

class PeerAuthorityTest : public LanMatchTest {
protected:
    std::shared_ptr<ENetOnlineService> host;
    int port = 0;

    void TearDown() override
    {
        getShop().Terminate();
        getGame().Terminate();
        LeaveHost();
        model.reset();
        LanMatchTest::TearDown();
    }

    void LeaveHost()
    {
        OnlineServiceManager::instance().stopService();
        OnlineServiceManager::instance().waitForStoppedServices();
        host.reset();
    }

    // A host of its own for each row, the match's service, answering with the match's model.
    void Host()
    {
        LeaveHost();
        host = std::make_shared<ENetOnlineService>(2, 7, 3, 0, 2);
        host->login("ANN", "");
        host->setModel(&model);
        ASSERT_TRUE(waitUntil([&] { return host->isLoggedIn() && host->getModel() == &model; }));
        OnlineServiceManager::instance().setService(host);
        port = freeUdpPort();
        const std::string url = "enet://127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(host->hostMatch(url), url);
        ASSERT_EQ(host->connectedPeers(), 0u); // answered once the host is up
    }

    // Services the peer until the host has posted an update that `last` holds for, or the
    // deadline; every update posted up to it.
    std::vector<std::shared_ptr<OnlineServiceUpdate>> PostedUntil(RawPeer& peer,
                                                                   bool (*last)(const OnlineServiceUpdate&))
    {
        std::vector<std::shared_ptr<OnlineServiceUpdate>> posted;
        const bool came = peer.serviceUntil([&] {
            for (auto update = host->updates.poll(); update; update = host->updates.poll()) {
                posted.push_back(update);
                if (last(*update))
                    return true;
            }
            return false;
        });
        EXPECT_TRUE(came) << "the host posted " << posted.size() << " updates, not the last one";
        return posted;
    }

    // The host lets the peer go, which takes the peer's answer.
    void Release(RawPeer& peer)
    {
        host->disconnect();
        peer.serviceUntil([&] { return peer.disconnected; }, std::chrono::seconds(5));
    }

    // A guest that joined, as the service of the game sends it first on every connection.
    void Join(RawPeer& peer)
    {
        peer.firstPackets = {frame(NetworkMessage::JOINED_MESSAGE, kGuestJoins)};
        PostedUntil(peer, [](const OnlineServiceUpdate& u) { return u.getKind() == OnlineServiceUpdate::PlayerJoined; });
    }

    // The row's messages reach the host, followed by the sentinel; what the host posted of
    // them goes back to its channel, in order, for the shop or the match. A peer that left is
    // let go, and no sentinel of it is read.
    void Deliver(RawPeer& peer, const Row& row)
    {
        for (const Sample& sample : row.samples())
            peer.send(sample);
        peer.send(frame(NetworkMessage::NON_SYNC_GAME_MESSAGE, std::string(1, char(kSentinelKind))));
        const auto last = row.type == NetworkMessage::LEFT_MESSAGE ? [](const OnlineServiceUpdate& u) {
            return u.getKind() == OnlineServiceUpdate::PlayerLeft;
        } : isSentinel;
        for (const auto& update : PostedUntil(peer, last))
            host->updates.push(update);
    }
};

} // namespace

TEST(PeerMessageRows, EveryTypeOfTheProtocolHasOneRow)
{
    for (const uint8_t type : NetworkMessageFactory::MESSAGE_TYPES)
        EXPECT_EQ(std::count_if(std::begin(kRows), std::end(kRows), [type](const Row& row) { return row.type == type; }),
                  1)
            << "message type " << int(type);
    EXPECT_EQ(std::size(kRows), NetworkMessageFactory::MESSAGE_TYPES.size());
}

// Before its joined message a peer is nobody: what it sends makes the host post nothing (its
// connection and its going aside), and its metadata is what it joins with.
TEST_F(PeerAuthorityTest, BeforeItJoinedAPeerChangesNothing)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE("message type " + std::to_string(row.type));
        ASSERT_NO_FATAL_FAILURE(Host());
        RawPeer peer(port);
        peer.firstPackets = row.samples();
        const bool leaves = row.type == NetworkMessage::LEFT_MESSAGE;
        if (!leaves)
            peer.firstPackets.push_back(frame(NetworkMessage::JOINED_MESSAGE, kGuestJoins));
        const auto posted = PostedUntil(peer, [](const OnlineServiceUpdate& u) {
            return u.getKind() == OnlineServiceUpdate::PlayerJoined || u.getKind() == OnlineServiceUpdate::Disconnected;
        });
        std::vector<std::string> kinds;
        for (const auto& update : posted)
            if (update->getKind() != OnlineServiceUpdate::LoginComplete)
                kinds.push_back(update->name());
        EXPECT_EQ(kinds, (std::vector<std::string>{"Connected", leaves ? "Disconnected" : "PlayerJoined"}));
        if (!leaves) {
            ASSERT_EQ(host->getAllPlayerMetadata().size(), 1u);
            EXPECT_EQ(host->getPlayerName(host->getAllPlayerMetadata().front().first), "BEA");
        }
        Release(peer);
    }
}

// The host's player picks first: the guest's messages leave the offer, the picks and both
// players' lists as they were.
TEST_F(PeerAuthorityTest, InTheHostsShopAGuestChangesNothingOfTheHosts)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE("message type " + std::to_string(row.type));
        ASSERT_NO_FATAL_FAILURE(Host());
        RawPeer peer(port);
        ASSERT_NO_FATAL_FAILURE(Join(peer));
        resetPlayers();
        playerRecord(0).type = PLAYER_LOCAL;
        playerRecord(1).type = PLAYER_REMOTE;
        model.reset();
        model.setIncludeTerrainData(true);
        Shop& shop = getShop();
        shop.Init();
        ASSERT_EQ(shop.GetState(), SHOP_PICKING);
        ASSERT_EQ(shop.CurrentPicker(), 0);
        const std::vector<int32_t> offer = shop.GetAvailableWeapons();
        const HostsSide hosts = HostsSide::of(shop.GetPlayer(0), nullptr);
        const HostsSide guests = HostsSide::of(shop.GetPlayer(1), nullptr);

        Deliver(peer, row);
        for (int f = 0; f < 60; ++f) {
            getCommonFrameTimer().elapsed = 16;
            shop.Update();
        }
        EXPECT_EQ(shop.GetAvailableWeapons(), offer);
        EXPECT_EQ(shop.GetPicks(), 0);
        EXPECT_EQ(HostsSide::of(shop.GetPlayer(0), nullptr), hosts);
        EXPECT_EQ(HostsSide::of(shop.GetPlayer(1), nullptr), guests);
        shop.Terminate();
        Release(peer);
    }
}

// Round 1 is the host's player's: the guest's messages leave its weapons, its tank and its
// aim as they were, in the match and in its model, fire nothing, and the match stays at its round.
TEST_F(PeerAuthorityTest, InTheHostsTurnAGuestChangesNothingOfTheHosts)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE("message type " + std::to_string(row.type));
        ASSERT_NO_FATAL_FAILURE(Host());
        RawPeer peer(port);
        ASSERT_NO_FATAL_FAILURE(Join(peer));
        Start(false);
        playerRecord(0).type = PLAYER_LOCAL;
        getGame().Send(command::LeaveOverview{});
        for (int f = 0; f < 5; ++f) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
        }
        ASSERT_EQ(getGame().GetCurrentRound(), 1);
        const int16_t round = model.snapshot().round;
        const HostsSide hosts = HostsSide::of(playerRecord(0), getTank(0));
        const HostsSide hostsInModel = HostsSide::inModel(model.snapshot());
        const size_t logStart = MainLog().size();

        Deliver(peer, row);
        for (int f = 0; f < 200; ++f) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
        }
        EXPECT_EQ(HostsSide::of(playerRecord(0), getTank(0)), hosts);
        EXPECT_EQ(HostsSide::inModel(model.snapshot()), hostsInModel);
        EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
        EXPECT_FALSE(getGame().IsShotInProgress());
        EXPECT_EQ(model.snapshot().round, round);
        EXPECT_EQ(MainLog().find("Game: the other device fires from", logStart), std::string::npos);
        getGame().Terminate();
        Release(peer);
    }
}
