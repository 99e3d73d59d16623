#include "online/lan/ENetOnlineService.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"

#include "../HeldModel.h"
#include "../OnlineFixture.h"
#include "../TestService.h"
#include "freePort.h"
#include "lossyUdpRelay.h"
#include "rawPeer.h"

#include "support/BackgroundProgram.h"

#include <arpa/inet.h>
#include <boost/property_tree/ptree.hpp>
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<ENetOnlineService> loggedIn(const std::string& name, int port = 0)
{
    auto service = std::make_unique<ENetOnlineService>(2, 7, 3, port, 2);
    service->login(name, "");
    waitUntil([&] { return service->isLoggedIn(); });
    return service;
}

// The first update of that kind within the time, dropping the others.
std::shared_ptr<OnlineServiceUpdate> awaitKind(OnlineService& service, int32_t kind,
                                               std::chrono::milliseconds time = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto update = service.updates.poll(); update && update->getKind() == kind)
            return update;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

std::string text(const std::shared_ptr<OnlineServiceUpdate>& update)
{
    return update ? *update->text() : "";
}

std::string localUrl(int port)
{
    return "enet://127.0.0.1:" + std::to_string(port);
}

// A host and a guest that joined it, each having heard of the other.
struct JoinedPair {
    int port = freeUdpPort();
    std::unique_ptr<ENetOnlineService> host = loggedIn("HOST");
    std::unique_ptr<ENetOnlineService> guest = loggedIn("GUEST");
    std::string guestId; // the guest's peer id on the host
};

void join(JoinedPair& pair)
{
    ASSERT_FALSE(pair.host->hostMatch(localUrl(pair.port)).empty());
    ASSERT_TRUE(pair.guest->joinMatch(localUrl(pair.port)));
    pair.guestId = text(awaitKind(*pair.host, OnlineServiceUpdate::PlayerJoined));
    ASSERT_FALSE(pair.guestId.empty());
    ASSERT_TRUE(awaitKind(*pair.guest, OnlineServiceUpdate::PlayerMetadata));
}

// Services the peer until the host posts an update of that kind, dropping the others; null when
// none came before the peer's deadline.
std::shared_ptr<OnlineServiceUpdate> serviceUntilPosted(RawPeer& peer, OnlineService& host, int32_t kind)
{
    std::shared_ptr<OnlineServiceUpdate> posted;
    peer.serviceUntil([&] {
        if (auto update = host.updates.poll(); update && update->getKind() == kind)
            posted = update;
        return posted != nullptr;
    });
    return posted;
}

} // namespace

class ENetServiceTest : public OnlineFixture {};

TEST(ENetUrl, OnlyEnetUrlsOfIPv4Literals)
{
    const std::pair<const char*, bool> cases[] = {
        {"enet://10.0.0.5:32218", true}, {"enet://127.0.0.1:1", true},   {"enet://myphone:5000", false},
        {"enet_dnssd://10.0.0.5:5000", false}, {"enet://10.0.0.5:0", false}, {"enet://10.0.0.5:70000", false},
        {"enet://10.0.0.5", false},  {"enet://10.0.0.5:1x", false}, {"enet://1.2.3.4.5:9", false},
    };
    for (const auto& [url, valid] : cases)
        EXPECT_EQ(parseENetUrl(url).has_value(), valid) << url;
    EXPECT_EQ(parseENetUrl("enet://10.0.0.5:32218")->port, 32218);
}

TEST_F(ENetServiceTest, HostingNeedsALoginAndAnIPv4Url)
{
    // Hosting is asked for, never waited for: the owner waits a second for a log-in that may
    // be under way, then gives up and binds nothing.
    const int freePort = freeUdpPort();
    ENetOnlineService notLoggedIn(2, 7, 3, 0, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(notLoggedIn.hostMatch(localUrl(freePort)), localUrl(freePort));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    ASSERT_TRUE(waitUntil([this] { return logHas("ENetOnlineService: HostMatch failed: not logged in"); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_FALSE(logHas("ENetOnlineService: host: "));

    auto service = loggedIn("ANN", 40000);
    EXPECT_EQ(service->hostMatch("enet_dnssd://myphone:5000"), "");
    EXPECT_TRUE(logHas("Unable to resolve local adhoc host address!"));
    const std::string url = service->hostMatch("");
    ASSERT_EQ(url.rfind("enet://", 0), 0u) << url;
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    EXPECT_GE(port, 40000);
    EXPECT_LE(port, 40009);
    EXPECT_TRUE(service->isHost());
    // Another empty URL picks again from the same ten ports: the port never drifts upward.
    for (int i = 0; i < 5; ++i) {
        const std::string again = service->hostMatch("");
        const int againPort = std::stoi(again.substr(again.rfind(':') + 1));
        EXPECT_GE(againPort, 40000);
        EXPECT_LE(againPort, 40009);
    }
    EXPECT_FALSE(service->joinMatch("myphone"));
    EXPECT_TRUE(service->joinMatch(localUrl(freePort)));
    EXPECT_EQ(service->getCurrentMatchId(), "enet127001" + std::to_string(freePort));
    EXPECT_FALSE(service->isHost());
}

// The owner of the host is held in a guest's connection (the model it asks for the metadata
// answers late): whatever the game thread asks of the service meanwhile is queued, not waited
// for, and runs once the owner is free.
TEST_F(ENetServiceTest, NothingTheGameThreadAsksWaitsForABusyHost)
{
    const int port = freeUdpPort();
    HeldModel model;
    auto host = loggedIn("HOST");
    host->setModel(&model);
    ASSERT_TRUE(waitUntil([&] { return host->getModel() == &model; }));
    ASSERT_EQ(host->hostMatch(localUrl(port)), localUrl(port));
    auto guest = loggedIn("GUEST");
    ASSERT_TRUE(guest->joinMatch(localUrl(port)));
    ASSERT_TRUE(model.awaitHeld());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host->hostMatch(localUrl(port)), localUrl(port));
    EXPECT_TRUE(host->getAllPlayerMetadata().empty());
    host->disconnect();
    EXPECT_EQ(host->hostMatch(localUrl(port)), localUrl(port));
    const auto took = std::chrono::steady_clock::now() - start;
    model.release();
    EXPECT_LT(took, std::chrono::milliseconds(500));

    // Freed, the owner hosts again; the guest, dropped with the old host, finds the new one.
    ASSERT_TRUE(awaitKind(*guest, OnlineServiceUpdate::Disconnected));
    ASSERT_TRUE(guest->joinMatch(localUrl(port)));
    EXPECT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerJoined));
    EXPECT_EQ(host->connectedPeers(), 1u);
    host->setModel(nullptr);
    ASSERT_TRUE(waitUntil([&] { return host->getModel() == nullptr; }));
}

TEST_F(ENetServiceTest, HostAndGuestExchangeMetadataAndMessages)
{
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    auto guest = loggedIn("GUEST");
    ASSERT_EQ(host->hostMatch(localUrl(port)), localUrl(port));
    ASSERT_TRUE(guest->joinMatch(localUrl(port)));

    ASSERT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerJoined)); // the guest's joined message
    ASSERT_TRUE(awaitKind(*guest, OnlineServiceUpdate::PlayerMetadata)); // the host's answer
    EXPECT_EQ(host->connectedPeers(), 1u);
    EXPECT_EQ(host->getAllPlayerMetadata().size(), 1u);

    guest->sendMessage(textMessage("from guest"));
    const auto data = awaitKind(*host, OnlineServiceUpdate::NonSyncGameUpdate);
    ASSERT_TRUE(data);
    EXPECT_EQ(payloadText(*data->message()), "from guest");
    host->startGame();
    EXPECT_TRUE(awaitKind(*guest, OnlineServiceUpdate::GameStarted));

    // A guest that goes away: the host hears of it and nothing hangs.
    const std::string guestId = host->getAllPlayerMetadata().front().first;
    guest.reset();
    EXPECT_EQ(text(awaitKind(*host, OnlineServiceUpdate::Disconnected)), guestId);
    EXPECT_EQ(host->connectedPeers(), 0u);
}

TEST_F(ENetServiceTest, AThirdPeerIsRefusedAndItsPacketsDropped)
{
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    auto guest = loggedIn("GUEST");
    ASSERT_FALSE(host->hostMatch(localUrl(port)).empty());
    ASSERT_TRUE(guest->joinMatch(localUrl(port)));
    ASSERT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerJoined));

    RawPeer third(port);
    third.firstPackets = {frame(NetworkMessage::GAME_DATA_MESSAGE, "intruder"),
                          frame(NetworkMessage::JOINED_MESSAGE, R"({"name":"X"})")};
    ASSERT_TRUE(third.serviceUntil([&] { return third.disconnected; }));
    ASSERT_TRUE(third.connected);
    ASSERT_FALSE(third.received.empty());
    EXPECT_EQ(third.received.front(), frame(NetworkMessage::DISCONNECT_MESSAGE, std::string(1, '\1')));
    EXPECT_FALSE(awaitKind(*host, OnlineServiceUpdate::NonSyncGameUpdate, std::chrono::milliseconds(300)));
    EXPECT_EQ(host->connectedPeers(), 1u);
    EXPECT_EQ(host->getAllPlayerMetadata().size(), 1u);
}

TEST_F(ENetServiceTest, MalformedPacketsOfTheAcceptedPeerPostNothing)
{
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    ASSERT_FALSE(host->hostMatch(localUrl(port)).empty());
    ASSERT_EQ(host->connectedPeers(), 0u); // answered once the host is up
    RawPeer guest(port);
    ASSERT_TRUE(serviceUntilPosted(guest, *host, OnlineServiceUpdate::Connected));
    guest.send(frame(NetworkMessage::JOINED_MESSAGE, R"({"name":"GUEST"})"));
    ASSERT_TRUE(serviceUntilPosted(guest, *host, OnlineServiceUpdate::PlayerJoined));
    const std::string id = host->getAllPlayerMetadata().front().first;

    const std::vector<std::vector<uint8_t>> bad = {
        {}, {13}, {13, 0, 5, 'a'},                       // short, or a length the bytes do not hold
        frame(4, "x"), frame(6, "x"), frame(7, "x"),     // types nobody sends
        frame(NetworkMessage::PLAYER_METADATA_MESSAGE, "not json"),
        frame(NetworkMessage::READY_MESSAGE, ""),        // no flag byte
        frame(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, "x"), // no model attached
        frame(NetworkMessage::REQUEST_STATE_MESSAGE, ""),
    };
    for (const auto& bytes : bad)
        guest.send(bytes);
    // A well-formed message behind them, on the same ordered channel: once it is posted, the
    // host has read every bad one.
    guest.send(frame(NetworkMessage::GAME_DATA_MESSAGE, "after"));
    std::vector<std::string> posted;
    guest.serviceUntil([&] {
        const auto update = host->updates.poll();
        if (update)
            posted.push_back(update->name());
        return update && update->getKind() == OnlineServiceUpdate::NonSyncGameUpdate;
    });
    EXPECT_EQ(posted, std::vector<std::string>{"NonSyncGameUpdate"});
    EXPECT_EQ(host->getPlayerName(id), "GUEST"); // the earlier metadata stays
    EXPECT_EQ(host->getPlayerMetadata("abc"), nullptr);
    EXPECT_TRUE(logHas("EXCEPTION: Get Player Metadata"));
    EXPECT_EQ(host->getPlayerMetadata("12"), nullptr);
    EXPECT_TRUE(logHas("NetworkMessage: Invalid player metadata JSON"));
    EXPECT_TRUE(logHas("Received a game state update but there is no network model"));
}

TEST_F(ENetServiceTest, AHostThatQuitsDisconnectsItsGuest)
{
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    auto guest = loggedIn("GUEST");
    ASSERT_FALSE(host->hostMatch(localUrl(port)).empty());
    ASSERT_TRUE(guest->joinMatch(localUrl(port)));
    ASSERT_TRUE(awaitKind(*guest, OnlineServiceUpdate::PlayerMetadata));
    host.reset();
    EXPECT_TRUE(awaitKind(*guest, OnlineServiceUpdate::Disconnected));
    // Nothing to send to: refused, not reported as sent.
    guest->sendMessage(textMessage("late"));
    EXPECT_TRUE(awaitKind(*guest, OnlineServiceUpdate::MessageSendFailure));
}

// A message that the peer did not take has not been sent: it is tried again while the peer may
// still take it, and reported as failed once the peer is gone, never as sent.
TEST_F(ENetServiceTest, AMessageThePeerDidNotTakeIsNeverReportedSent)
{
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    ASSERT_FALSE(host->hostMatch(localUrl(port)).empty());
    ASSERT_EQ(host->connectedPeers(), 0u); // answered once the host is up
    RawPeer guest(port);
    ASSERT_TRUE(serviceUntilPosted(guest, *host, OnlineServiceUpdate::Connected));
    // The guest joins and leaves; it does not answer the host's disconnection until it is
    // serviced again, so for a while the host holds a peer that takes no packets.
    guest.send(frame(NetworkMessage::JOINED_MESSAGE, R"({"name":"GUEST"})"));
    guest.send(frame(NetworkMessage::LEFT_MESSAGE, ""));
    ASSERT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerLeft));
    const auto message = textMessage("after leaving");
    host->sendMessage(message);
    ASSERT_TRUE(waitUntil([&] { return logHas("did not take a message"); }));
    ASSERT_TRUE(guest.serviceUntil([&] { return guest.disconnected; }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::shared_ptr<OnlineServiceUpdate> outcome;
    while (!outcome && std::chrono::steady_clock::now() < deadline) {
        auto update = host->updates.poll();
        if (update && update->getCommandId() == message->getId())
            outcome = update;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->getKind(), OnlineServiceUpdate::MessageSendFailure) << outcome->name();
}

// A guest whose side of the link ended without a word comes back from the same address before
// the host's side has timed out: it takes the silent peer's place rather than being refused as
// a third player. A peer at that address that still answers keeps its place (see above).
TEST_F(ENetServiceTest, AReturningGuestTakesTheSilentPeersPlace)
{
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    ASSERT_FALSE(host->hostMatch(localUrl(port)).empty());
    ASSERT_EQ(host->connectedPeers(), 0u);
    std::string firstId;
    {
        RawPeer first(port);
        first.firstPackets = {frame(NetworkMessage::JOINED_MESSAGE, R"({"name":"GUEST"})")};
        ASSERT_TRUE(serviceUntilPosted(first, *host, OnlineServiceUpdate::PlayerJoined));
        firstId = host->getAllPlayerMetadata().front().first;
    } // gone without a disconnection: the host still holds it
    std::this_thread::sleep_for(std::chrono::milliseconds(ENetOnlineService::SILENT_PEER_MS + 500));
    EXPECT_EQ(host->connectedPeers(), 1u);

    RawPeer back(port);
    ASSERT_TRUE(back.serviceUntil([&] { return !back.received.empty(); }));
    EXPECT_EQ(back.received.front()[0], NetworkMessage::PLAYER_METADATA_MESSAGE) << "accepted, not refused";
    EXPECT_FALSE(back.disconnected);
    EXPECT_EQ(text(awaitKind(*host, OnlineServiceUpdate::Disconnected)), firstId);
    EXPECT_EQ(host->connectedPeers(), 1u);
}

// Anyone on the network can send a datagram longer than ENet reads: the host drops it and
// keeps its guest, which hears of nothing and goes on exchanging messages.
TEST_F(ENetServiceTest, ADatagramTooLongForENetLeavesTheHostAndItsGuest)
{
    JoinedPair pair;
    ASSERT_NO_FATAL_FAILURE(join(pair));
    auto& [port, host, guest, guestId] = pair;

    const int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(stranger, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    const std::vector<uint8_t> datagram(5000, 0xAB);
    for (int i = 0; i < 3; ++i)
        ::sendto(stranger, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(stranger);

    guest->sendMessage(textMessage("still here"));
    const auto data = awaitKind(*host, OnlineServiceUpdate::NonSyncGameUpdate);
    ASSERT_TRUE(data);
    EXPECT_EQ(payloadText(*data->message()), "still here");
    EXPECT_EQ(host->connectedPeers(), 1u);
    EXPECT_FALSE(awaitKind(*guest, OnlineServiceUpdate::Disconnected, std::chrono::milliseconds(500)));
}

// Another program holds the port the match is offered at: the game is told once, the host is
// tried again every second, also after the game offers the match again at the same URL, and a
// guest finds it once the port is free.
TEST_F(ENetServiceTest, AHostWhosePortIsTakenIsMadeOnceThePortIsFree)
{
    const int port = freeUdpPort();
    HeldPort other(port);
    ASSERT_TRUE(other.held);
    auto host = loggedIn("HOST");
    ASSERT_EQ(host->hostMatch(localUrl(port)), localUrl(port));
    EXPECT_EQ(text(awaitKind(*host, OnlineServiceUpdate::Disconnected)), localUrl(port));
    EXPECT_EQ(host->hostMatch(localUrl(port)), localUrl(port)); // as the game does when told
    ASSERT_TRUE(waitUntil([this] { return logHas("Unable to start enet host! Trying again every second"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(awaitKind(*host, OnlineServiceUpdate::Disconnected, std::chrono::milliseconds(10)))
        << "told once, not at every attempt";
    other.release();

    auto guest = loggedIn("GUEST");
    ASSERT_TRUE(guest->joinMatch(localUrl(port)));
    EXPECT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerJoined));
    EXPECT_TRUE(logHas("ENetOnlineService: the host is up again at port " + std::to_string(port)));
}

// An empty URL offers the match at a port of the range that nothing holds.
TEST_F(ENetServiceTest, HostingTakesAFreePortOfItsRange)
{
    const int base = freeUdpPort();
    const int freeOne = base + 7;
    std::vector<std::unique_ptr<HeldPort>> others;
    for (int p = base; p < base + ENetOnlineService::PORT_RANGE; ++p)
        if (p != freeOne) {
            others.push_back(std::make_unique<HeldPort>(p));
            ASSERT_TRUE(others.back()->held) << p;
        }
    auto host = loggedIn("HOST", base);
    const std::string url = host->hostMatch("");
    ASSERT_EQ(url.substr(url.rfind(':') + 1), std::to_string(freeOne)) << url;
    auto guest = loggedIn("GUEST");
    ASSERT_TRUE(guest->joinMatch(localUrl(freeOne)));
    EXPECT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerJoined));
}

// A guest that leaves right after sending (a last shot, then the end of the match): everything
// it sent reaches the host before the host hears it go.
TEST_F(ENetServiceTest, ADeviceThatLeavesDeliversWhatItSentFirst)
{
    JoinedPair pair;
    ASSERT_NO_FATAL_FAILURE(join(pair));
    auto& [port, host, guest, guestId] = pair;

    constexpr int kSent = 30;
    for (int i = 0; i < kSent; ++i)
        guest->sendMessage(textMessage(std::string(2000, char('a' + i % 26))));
    guest->leaveMatch();
    guest.reset();

    int received = 0;
    bool left = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!left && std::chrono::steady_clock::now() < deadline) {
        if (const auto update = host->updates.poll()) {
            if (update->getKind() == OnlineServiceUpdate::NonSyncGameUpdate)
                ++received;
            left = update->getKind() == OnlineServiceUpdate::Disconnected;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_TRUE(left);
    EXPECT_EQ(received, kSent);
}

// A match over a link that loses 30 % of the datagrams either way, whose guest fires the last
// round and quits at once: the round (a model's size, split into many packets) and the word
// that it left still reach the host, whatever the link lost on the way, for every seed of the
// loss. The pairs play side by side, each over a link of its own that takes a few milliseconds,
// as a network does: joined while it is good (a join that the loss breaks is made again by the
// game, not by the service), then the host's round once it is lossy, then the guest's, the last.
TEST_F(ENetServiceTest, ALastRoundSentOverALossyLinkReachesTheHostBeforeTheGuestLeaves)
{
    constexpr int kSeeds = 20;
    constexpr int kRounds = 2;
    constexpr size_t kModelBytes = 18632;
    struct Pair {
        JoinedPair services;
        std::unique_ptr<LossyUdpRelay> link;
        bool joined = false, left = false;
        int hostRounds = 0, guestRounds = 0;
    };
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        auto pair = std::make_unique<Pair>();
        ASSERT_FALSE(pair->services.host->hostMatch(localUrl(pair->services.port)).empty());
        pair->link = std::make_unique<LossyUdpRelay>(pair->services.port, uint32_t(seed), std::chrono::milliseconds(3));
        ASSERT_TRUE(pair->services.guest->joinMatch(localUrl(pair->link->port)));
        pairs.push_back(std::move(pair));
    }
    // This thread is the game thread of every game here.
    const auto poll = [&] {
        for (auto& pair : pairs) {
            while (const auto update = pair->services.host ? pair->services.host->updates.poll() : nullptr) {
                pair->joined |= update->getKind() == OnlineServiceUpdate::PlayerJoined;
                pair->hostRounds += update->getKind() == OnlineServiceUpdate::NonSyncGameUpdate;
                pair->left |= update->getKind() == OnlineServiceUpdate::PlayerLeft;
            }
            while (const auto update = pair->services.guest ? pair->services.guest->updates.poll() : nullptr)
                pair->guestRounds += update->getKind() == OnlineServiceUpdate::NonSyncGameUpdate;
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const auto until = [&](const std::function<bool(const Pair&)>& holds) {
        while (std::chrono::steady_clock::now() < deadline &&
               !std::all_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return holds(*pair); })) {
            poll();
            // A host whose guest has gone ends too, so that the others have the machine.
            for (auto& pair : pairs)
                if (pair->left)
                    pair->services.host.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::all_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return holds(*pair); });
    };
    ASSERT_TRUE(until([](const Pair& pair) { return pair.joined; }));
    for (auto& pair : pairs)
        pair->link->lossPercent = 30;
    for (int round = 1; round < kRounds; ++round) {
        for (auto& pair : pairs)
            (round % 2 ? *pair->services.host : *pair->services.guest)
                .sendMessage(textMessage(std::string(kModelBytes, 'r')));
        ASSERT_TRUE(until([&](const Pair& pair) { return pair.hostRounds + pair.guestRounds == round; }))
            << "round " << round;
    }
    // Each guest sends its last round and the left message and goes, as a game that quits at the
    // end of its match does; the services end on threads of their own, as the games end side by
    // side.
    std::vector<std::thread> leaving;
    for (auto& pair : pairs) {
        ENetOnlineService& guest = *pair->services.guest;
        guest.sendMessage(textMessage(std::string(kModelBytes, 'r')));
        guest.sendMessage(NetworkMessageFactory::instance().makeLeftMessage());
        guest.leaveMatch();
        // The polls on this thread no longer see the guest that another thread ends.
        leaving.emplace_back([gone = std::move(pair->services.guest)]() mutable { gone.reset(); });
    }
    until([](const Pair& pair) { return pair.left; });
    for (std::thread& thread : leaving)
        thread.join();
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i]->hostRounds, kRounds / 2) << "seed " << i + 1;
        EXPECT_TRUE(pairs[i]->left) << "seed " << i + 1;
    }
}

// Ten matches side by side, each over a link that loses 30 % of the datagrams either way, each
// guest a device of its own (lan_leaving_guest): the host and its guest take turns, a round of a
// model's size each, and the guest, after its tenth, says that it left and goes, as a game does
// at the end of its match. Every host gets every round, the guest's last one too, then the word
// that it left, and neither side ever takes the other for gone. (Were a piece's wait doubled with
// every loss, a few losses in a row would hold a round for seconds, and the peers, silent for
// that long, would give each other up: a host that has, never gets the last round.)
TEST_F(ENetServiceTest, GuestsLeavingOverLinksThatLoseAThirdDeliverTheirLastRoundTenTimesOfTen)
{
    constexpr int kPairs = 10;
    constexpr int kGuestRounds = 10;
    constexpr size_t kModelBytes = 18632;
    struct Pair {
        int port = freeUdpPort();
        std::unique_ptr<ENetOnlineService> host = loggedIn("HOST");
        std::unique_ptr<LossyUdpRelay> link;
        bool joined = false, left = false, lost = false;
        int guestRounds = 0;
    };
    std::vector<std::unique_ptr<Pair>> pairs;
    const std::string guestFolder = folders.Root() + "/guests";
    std::vector<std::string> arguments{guestFolder, std::to_string(kGuestRounds), std::to_string(kModelBytes)};
    for (int seed = 1; seed <= kPairs; ++seed) {
        auto pair = std::make_unique<Pair>();
        ASSERT_FALSE(pair->host->hostMatch(localUrl(pair->port)).empty());
        pair->link = std::make_unique<LossyUdpRelay>(pair->port, uint32_t(seed), std::chrono::milliseconds(3));
        arguments.push_back(std::to_string(pair->link->port));
        pairs.push_back(std::move(pair));
    }
    BackgroundProgram guests(LEAVING_GUEST, arguments);
    ASSERT_TRUE(guests.Started());
    const auto sendRound = [&](Pair& pair) { pair.host->sendMessage(textMessage(std::string(kModelBytes, 'h'))); };
    // This thread is the game thread of every host; each answers its guest's round with its next.
    const auto poll = [&] {
        for (auto& pair : pairs)
            while (const auto update = pair->host->updates.poll()) {
                pair->joined |= update->getKind() == OnlineServiceUpdate::PlayerJoined;
                pair->lost |= update->getKind() == OnlineServiceUpdate::Disconnected && !pair->left;
                pair->left |= update->getKind() == OnlineServiceUpdate::PlayerLeft;
                if (update->getKind() == OnlineServiceUpdate::NonSyncGameUpdate && ++pair->guestRounds < kGuestRounds)
                    sendRound(*pair);
            }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const auto until = [&](const std::function<bool(const Pair&)>& holds) {
        const auto all = [&] { return std::all_of(pairs.begin(), pairs.end(), [&](const auto& p) { return holds(*p); }); };
        while (!all() && std::chrono::steady_clock::now() < deadline) {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return all();
    };
    // Joined while the links are good: a join that the loss breaks is made again by the game.
    ASSERT_TRUE(until([](const Pair& pair) { return pair.joined; }));
    for (auto& pair : pairs) {
        pair->link->lossPercent = 30;
        sendRound(*pair);
    }
    until([](const Pair& pair) { return pair.left || pair.lost; });
    EXPECT_EQ(guests.Wait(30), 0);
    EXPECT_EQ(readTextFile(guestFolder + "/log.txt").find("did not take everything"), std::string::npos);
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i]->guestRounds, kGuestRounds) << "seed " << i + 1;
        EXPECT_TRUE(pairs[i]->left) << "seed " << i + 1;
        EXPECT_FALSE(pairs[i]->lost) << "seed " << i + 1 << ": the host took its guest for gone";
    }
}

// A link cut in the middle of a match (every datagram lost either way): the guest's round goes
// again every 400 ms while it waits, and each side takes the other for gone once it has
// acknowledged nothing for ten seconds, neither sooner nor far later.
TEST_F(ENetServiceTest, ACutLinkIsLostOnBothSidesAfterTenSecondsWhileTheRoundGoesAgainEvery400ms)
{
    static constexpr size_t kRoundBytes = 1000;
    JoinedPair services;
    ASSERT_FALSE(services.host->hostMatch(localUrl(services.port)).empty());
    LossyUdpRelay link(services.port, 1u);
    link.countedBytes = kRoundBytes;
    ASSERT_TRUE(services.guest->joinMatch(localUrl(link.port)));
    ASSERT_TRUE(awaitKind(*services.host, OnlineServiceUpdate::PlayerJoined));
    ASSERT_TRUE(awaitKind(*services.guest, OnlineServiceUpdate::PlayerMetadata));

    link.lossPercent = 100;
    const auto cut = std::chrono::steady_clock::now();
    services.guest->sendMessage(textMessage(std::string(kRoundBytes, 'r')));
    std::vector<std::chrono::milliseconds> lostAfter;
    for (OnlineService* side : {services.host.get(), services.guest.get()}) {
        ASSERT_TRUE(awaitKind(*side, OnlineServiceUpdate::Disconnected, std::chrono::seconds(40)));
        lostAfter.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cut));
    }
    for (const std::chrono::milliseconds took : lostAfter) {
        EXPECT_GE(took.count(), ENetOnlineService::LOST_PEER_MS - 500);
        EXPECT_LE(took.count(), ENetOnlineService::LOST_PEER_MS + 5000);
    }
    // Some 25 times in the ten seconds; doubling waits give it some ten times.
    EXPECT_GE(link.fromGuest, 20);
}

// A guest that leaves while the link to the host is down sends its last round, which the host
// never acknowledges, again every 400 ms for the whole 20 s it waits (some fifty times), whether
// the round went out as it left or had already waited unacknowledged for seconds, over which ENet
// had begun the count of its own time-out. The two rows leave side by side; the relay counts the
// datagrams that carry the round.
TEST_F(ENetServiceTest, AGuestLeavingOverADeadLinkSendsItsLastRoundAgainEvery400msWhileItWaits)
{
    struct Row {
        int secondsBefore; // how long the round waited before the guest left
        JoinedPair services;
        std::unique_ptr<LossyUdpRelay> link;
        int sentBefore = 0;
    };
    static constexpr size_t kRoundBytes = 1000;
    Row rows[] = {{0, {}, nullptr}, {4, {}, nullptr}};
    for (Row& row : rows) {
        ASSERT_FALSE(row.services.host->hostMatch(localUrl(row.services.port)).empty());
        row.link = std::make_unique<LossyUdpRelay>(row.services.port, 1u);
        row.link->countedBytes = kRoundBytes;
        ASSERT_TRUE(row.services.guest->joinMatch(localUrl(row.link->port)));
        ASSERT_TRUE(awaitKind(*row.services.host, OnlineServiceUpdate::PlayerJoined));
        row.link->lossPercent = 100;
    }
    // The later row's round first, then both leave.
    const auto sendLastRound = [](Row& row) {
        row.services.guest->sendMessage(textMessage(std::string(kRoundBytes, 'r')));
        row.services.guest->sendMessage(NetworkMessageFactory::instance().makeLeftMessage());
    };
    sendLastRound(rows[1]);
    std::this_thread::sleep_for(std::chrono::seconds(rows[1].secondsBefore));
    sendLastRound(rows[0]);
    std::vector<std::thread> leaving;
    for (Row& row : rows) {
        row.services.guest->leaveMatch();
        row.sentBefore = row.link->fromGuest;
        leaving.emplace_back([&row] { row.services.guest.reset(); });
    }
    for (std::thread& thread : leaving)
        thread.join();
    for (const Row& row : rows)
        EXPECT_GE(row.link->fromGuest - row.sentBefore, 40)
            << "rounds sent while the guest waited, its round waiting " << row.secondsBefore << " s before";
    EXPECT_TRUE(logHas("ENetOnlineService: 1 peer(s) did not take everything before this device left"));
}

// A match under way keeps its seat for the guest that began it: while that guest is away, a
// stranger who knows the match's address is refused before anything it sends reaches the match,
// with a key or without, and the guest itself takes the seat back.
TEST_F(ENetServiceTest, OnlyTheGuestThatBeganTheMatchTakesItsSeatBack)
{
    JoinedPair pair;
    ASSERT_NO_FATAL_FAILURE(join(pair));
    auto& [port, host, guest, firstId] = pair;
    host->startGame();
    ASSERT_TRUE(awaitKind(*guest, OnlineServiceUpdate::GameStarted));
    ASSERT_TRUE(waitUntil([this] { return logHas("its seat is kept for the guest that joined"); }));

    guest->disconnect(); // the guest's link is gone
    ASSERT_EQ(text(awaitKind(*host, OnlineServiceUpdate::Disconnected)), firstId);

    for (const char* joined : {R"({"name":"GUEST"})", R"({"name":"GUEST","seat":"0123456789abcdef"})"}) {
        SCOPED_TRACE(joined);
        RawPeer stranger(port);
        stranger.firstPackets = {frame(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, "abc"),
                                 frame(NetworkMessage::GAME_DATA_MESSAGE, "before"),
                                 frame(NetworkMessage::JOINED_MESSAGE, joined),
                                 frame(NetworkMessage::GAME_DATA_MESSAGE, "after")};
        ASSERT_TRUE(stranger.serviceUntil([&] { return stranger.disconnected; }));
        ASSERT_TRUE(stranger.connected);
        EXPECT_TRUE(stranger.disconnected);
        EXPECT_NE(std::find(stranger.received.begin(), stranger.received.end(),
                            frame(NetworkMessage::DISCONNECT_MESSAGE, std::string(1, '\1'))),
                  stranger.received.end());
    }
    const auto updates = pollUpdatesFor(*host, std::chrono::milliseconds(300));
    EXPECT_TRUE(updates.empty()) << updates.front()->name();
    EXPECT_EQ(host->connectedPeers(), 0u);

    // A peer that shows no key at all gives its place up when its time is out, but hears nothing
    // of the match being left: that may be the guest itself, whose key a lossy link held up, and
    // it must seek the host again rather than leave the match.
    RawPeer silent(port);
    ASSERT_TRUE(silent.serviceUntil([&] { return silent.disconnected; }));
    EXPECT_TRUE(silent.connected);
    EXPECT_EQ(std::find(silent.received.begin(), silent.received.end(),
                        frame(NetworkMessage::DISCONNECT_MESSAGE, std::string(1, '\1'))),
              silent.received.end());
    EXPECT_TRUE(logHas("refused the match's seat (no key in time)"));

    ASSERT_TRUE(guest->joinMatch(localUrl(port)));
    EXPECT_TRUE(awaitKind(*host, OnlineServiceUpdate::PlayerJoined));
    EXPECT_EQ(host->connectedPeers(), 1u);
}

// What a guest can make the host send in a match is bounded in bytes: a guest that asks for the
// match's state without end is answered until the match's answers would pass their bound, then
// not at all, and again once the next match begins.
TEST_F(ENetServiceTest, AMatchsAnswersEndAtItsBoundAndTheNextMatchHasItsOwn)
{
    // A model of nearly the most a message holds: the bound is reached in a few dozen answers.
    struct LargeModel : HeldModel {
        std::shared_ptr<NetworkMessage> toNetworkMessage() override
        {
            return textMessage(std::string(60000, 'm'), NetworkMessage::ADVANCE_GAME_STATE_MESSAGE);
        }
        std::string getLocalPlayerMetadata() override { return R"({"name":"HOST"})"; }
    } model;
    const int port = freeUdpPort();
    auto host = loggedIn("HOST");
    host->setModel(&model);
    ASSERT_FALSE(host->hostMatch(localUrl(port)).empty());
    host->beginMatch();
    RawPeer guest(port);
    ASSERT_TRUE(serviceUntilPosted(guest, *host, OnlineServiceUpdate::Connected));
    guest.send(frame(NetworkMessage::JOINED_MESSAGE, R"({"name":"GUEST"})"));
    ASSERT_TRUE(serviceUntilPosted(guest, *host, OnlineServiceUpdate::PlayerJoined));

    const auto answers = [&] {
        return std::count_if(guest.received.begin(), guest.received.end(), [](const std::vector<uint8_t>& bytes) {
            return !bytes.empty() && bytes[0] == NetworkMessage::ADVANCE_GAME_STATE_MESSAGE;
        });
    };
    const auto askUntil = [&](const std::function<bool()>& done, std::chrono::seconds patience) {
        auto asked = std::chrono::steady_clock::time_point{};
        return guest.serviceUntil(
            [&] {
                if (std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(50)) {
                    guest.send(frame(NetworkMessage::REQUEST_STATE_MESSAGE, ""));
                    asked = std::chrono::steady_clock::now();
                }
                return done();
            },
            patience);
    };
    const int64_t bytes = int64_t(model.toNetworkMessage()->getLength());
    const long allowed = long(ENetOnlineService::MAX_ANSWER_BYTES_PER_MATCH / bytes);
    ASSERT_TRUE(askUntil([&] { return logHas("has had all the answers a match allows"); }, std::chrono::seconds(120)))
        << answers() << " answers";

    // Asked on for longer than several answers would take at their rate: no answer more.
    askUntil([] { return false; }, std::chrono::seconds(3));
    EXPECT_EQ(answers(), allowed);

    host->beginMatch();
    EXPECT_TRUE(askUntil([&] { return answers() > allowed; }, std::chrono::seconds(60)));
}
