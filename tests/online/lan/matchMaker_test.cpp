#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/internetmatch/InternetMatch.h"

#include "../OnlineFixture.h"
#include "../TestService.h"
#include "freePort.h"
#include "ownNetwork.h"
#include "support/BackgroundProgram.h"

#include "platform/cp_time.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] const bool ownNetwork = runInOwnNetwork(IN_NETNS);

constexpr size_t kBuffer = MulticastLocalMatchMaker::DEFAULT_RECEIVE_BUFFER;

std::vector<std::shared_ptr<MatchUpdate>> drain(LocalMatchMaker& maker)
{
    std::vector<std::shared_ptr<MatchUpdate>> all;
    while (auto update = maker.updates.poll())
        all.push_back(update);
    return all;
}

std::vector<int32_t> kinds(const std::vector<std::shared_ptr<MatchUpdate>>& updates)
{
    std::vector<int32_t> all;
    for (const auto& update : updates)
        all.push_back(update->kind);
    return all;
}

std::string advert(const std::string& connect, const std::string& matchId, const std::string& players)
{
    return R"({"type":1,"game":"kelvador_hd","minVersion":0,"players":[)" + players + R"(],"matchId":")" + matchId +
           R"(","connect":")" + connect + "\"}";
}

std::string hello(const std::string& name, const std::string& id, const char* version)
{
    std::string text = R"({"type":3,"username":")" + name + "\"";
    if (!id.empty())
        text += R"(,"id":")" + id + "\"";
    if (version)
        text += R"(,"version":")" + std::string(version) + "\"";
    return text + "}";
}

std::string invitation(const std::string& userId, const std::string& inviteId, const std::string& matchId,
                       const char* version = "2.7.3", const std::string& connect = "enet://10.0.0.9:32218")
{
    return R"({"type":4,"version":")" + std::string(version) + R"(","userId":")" + userId + R"(","match":)" +
           advert(connect, matchId, R"("HOST")") + R"(,"inviteId":")" + inviteId + "\"}";
}

// An invitation of this user's from the address, to a match at that address.
std::string invitationFrom(const std::string& address, const std::string& inviteId, const std::string& matchId)
{
    return invitation(LocalMatchMaker::localUserId(), inviteId, matchId, "2.7.3", "enet://" + address + ":32218");
}

std::string fromAddress(const std::string& address)
{
    return "239.250.0.1 -> " + address;
}

// The invitation from the address to the match, as the lobby names it to the maker.
LocalMatch invitationOf(const std::string& address, const std::string& matchId)
{
    LocalMatch invitation;
    invitation.sender = address;
    invitation.matchId = matchId;
    return invitation;
}

bool holds(MulticastLocalMatchMaker& target, const std::string& address, const std::string& matchId)
{
    return target.holdsInvitation(invitationOf(address, matchId));
}

void refuse(MulticastLocalMatchMaker& target, const std::string& address, const std::string& matchId)
{
    target.rejectInvite(invitationOf(address, matchId), "user_rejected");
}

size_t refusalsHeld(MulticastLocalMatchMaker& target)
{
    for (const auto& table : target.invitationTables())
        if (std::string(table.name) == "refused invitations")
            return table.entries;
    ADD_FAILURE() << "no table of refusals";
    return 0;
}

// The player refuses every box as the lobby shows it: the boxes, in turn.
std::vector<std::shared_ptr<LocalMatch>> refuseEveryBox(MulticastLocalMatchMaker& target)
{
    std::vector<std::shared_ptr<LocalMatch>> shown;
    while (auto box = target.nextInvitation()) {
        shown.push_back(box);
        target.rejectInvite(*box, "user_rejected");
    }
    return shown;
}

class MatchMakerTest : public OnlineFixture {
protected:
    TestService service;
    MulticastLocalMatchMaker maker{&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer};
};

} // namespace

// The datagrams are JSON whatever their texts hold: a name with a quote, a backslash or a
// control character is escaped, and a match text that is no JSON object is left out of the
// invitation rather than spliced into it, where it could add members of its own.
TEST(Datagrams, TextsAreEscapedAndAMatchThatIsNoObjectIsLeftOut)
{
    const auto parse = [](const std::string& text) {
        boost::property_tree::ptree tree;
        std::istringstream in(text);
        boost::property_tree::read_json(in, tree);
        return tree;
    };
    for (const std::string& name : {std::string("A\"B"), std::string("back\\slash"), std::string("tab\tbell\a"),
                                   std::string("plain")}) {
        const std::string hello = LocalMatchMaker::makeHelloDatagram(2, 7, 3, name, "id1");
        EXPECT_EQ(parse(hello).get<std::string>("username"), name) << hello;
        const std::string refusal = LocalMatchMaker::makeInviteRejectedDatagram(name, "user_rejected");
        EXPECT_EQ(parse(refusal).get<std::string>("inviteId"), name) << refusal;
    }

    const std::string match = advert("enet://10.0.0.9:32218", "m1", R"("HOST")");
    const std::pair<std::string, bool> cases[] = {
        {match, true},
        {"not json", false},
        {R"(["a"])", false},
        {R"({"a":1},"inviteId":"forged")", false},
        {"", false},
    };
    for (const auto& [text, kept] : cases) {
        const std::string datagram = LocalMatchMaker::makeInviteDatagram(2, 7, 3, "u1", text, "inv1");
        const boost::property_tree::ptree tree = parse(datagram);
        EXPECT_EQ(tree.get_child_optional("match").has_value(), kept) << datagram;
        EXPECT_EQ(tree.get<std::string>("inviteId"), "inv1") << datagram;
        EXPECT_EQ(tree.get<int>("type"), 4);
    }
    EXPECT_EQ(parse(LocalMatchMaker::makeInviteDatagram(2, 7, 3, "u1", match, "inv1")).get<std::string>("match.matchId"),
              "m1");
}

TEST_F(MatchMakerTest, AdvertisementsAddUpdateAndWithdrawMatches)
{
    maker.handleDatagram(advert("enet://10.0.0.2:32218", "m1", R"("ANN")"), "");
    maker.handleDatagram(advert("enet://10.0.0.2:32218", "m1", R"("ANN")"), "");        // repeated: nothing
    maker.handleDatagram(advert("enet://10.0.0.2:32218", "m2", R"("ANN")"), "");        // only the id: nothing
    maker.handleDatagram(advert("enet://10.0.0.2:32218", "m1", R"("ANN","BOB")"), ""); // players: UPDATE
    maker.handleDatagram(R"({"type":2,"connect":"enet://10.0.0.7:1","reason":0})", ""); // unknown: nothing
    maker.handleDatagram(R"({"type":2,"connect":"enet://10.0.0.2:32218","reason":0})", "");
    const auto updates = drain(maker);
    ASSERT_EQ(kinds(updates), (std::vector<int32_t>{MatchUpdate::NEW, MatchUpdate::UPDATE, MatchUpdate::DELETE}));
    EXPECT_EQ(updates[1]->match->players.size(), 2u);
    EXPECT_EQ(updates[2]->match->connect, "enet://10.0.0.2:32218");
}

TEST_F(MatchMakerTest, OwnMatchComesBackIgnoredAndHostingTwiceReplaces)
{
    LocalMatch first;
    first.connect = "enet://10.0.0.1:32218";
    maker.hostMatch(first.toJSON());
    LocalMatch second;
    second.connect = "enet://10.0.0.1:32219";
    second.players = {"ANN"};
    const auto hosted = maker.hostMatch(second.toJSON());
    EXPECT_EQ(hosted->matchId, second.matchId);
    EXPECT_EQ(kinds(drain(maker)), (std::vector<int32_t>{MatchUpdate::NEW, MatchUpdate::DELETE, MatchUpdate::NEW}));

    maker.handleDatagram(second.toJSON(), "");
    maker.handleDatagram(LocalMatchMaker::makeConnectDatagram(second, 0), "");
    EXPECT_TRUE(drain(maker).empty());

    EXPECT_THROW(maker.hostMatch("{broken"), boost::property_tree::ptree_error);
    EXPECT_EQ(kinds(drain(maker)), std::vector<int32_t>{MatchUpdate::DELETE});
    EXPECT_TRUE(maker.isHosting());

    EXPECT_TRUE(maker.withdraw("match"));
    EXPECT_EQ(kinds(drain(maker)), std::vector<int32_t>{MatchUpdate::DELETE});
    EXPECT_FALSE(maker.isHosting());
    EXPECT_FALSE(maker.announce("match")); // nothing hosted
    EXPECT_TRUE(drain(maker).empty());
    maker.stop();
    EXPECT_FALSE(maker.withdraw("username"));
}

TEST_F(MatchMakerTest, HellosOfThisVersionOnlyListUsersRecentlyHeard)
{
    // Only the first is heard.
    const char* versions[] = {"2.7.3", "2.7.4", "2.7.3.0", "02.7.3", nullptr};
    int n = 0;
    for (const char* version : versions) {
        maker.handleDatagram(hello("U" + std::to_string(n), "id" + std::to_string(n), version), "x");
        ++n;
    }
    maker.handleDatagram(hello("ME", LocalMatchMaker::localUserId(), "2.7.3"), "x");
    maker.handleDatagram(hello("NOID", "", "2.7.3"), "x");
    maker.handleDatagram(hello("", "id9", "2.7.3"), "x");
    auto users = maker.getUsers();
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ(users->front().id, "id0");
    EXPECT_EQ(users->front().username, "U0");
    EXPECT_TRUE(logHas("receive_from: ptree error")); // the hello without an id
    // Each user of another version is told once, however often it says hello.
    maker.handleDatagram(hello("U1", "id1", "2.7.4"), "x");
    const std::string log = logText();
    const std::string told = "MM: version mismatch: id1 -> U1 (x) is version 2.7.4, this one 2.7.3; not listed";
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(log.find(told), log.rfind(told));
    EXPECT_TRUE(logHas("MM: version mismatch: id3 -> U3 (x) is version 02.7.3"));
    EXPECT_TRUE(logHas("MM: version mismatch: id4 -> U4 (x) is version 0,")) << "no version at all";

    const uint32_t now = cp_getMilliseconds();
    maker.onUserSeen("FRESH", "idA", now - 9000, "x");
    maker.onUserSeen("STALE", "idB", now - 10000, "x");
    maker.handleDatagram(hello("", "id0", "2.7.3"), "x"); // a blank name withdraws at once
    users = maker.getUsers();
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ(users->front().username, "FRESH");
}

TEST_F(MatchMakerTest, InvitationsAreReportedOncePerMatchAndOnlyForThisUser)
{
    const std::string me = LocalMatchMaker::localUserId();
    maker.handleDatagram(invitation("someone-else", "i0", "m0"), "");
    maker.handleDatagram(invitation(me, "i1", "m1", "2.7.4"), "");
    EXPECT_TRUE(drain(maker).empty());
    EXPECT_TRUE(logHas("MM: Got INVITE i0 for someone-else (v2.7.3)"));

    maker.handleDatagram(invitation(me, "i2", "m2"), "");
    maker.handleDatagram(invitation(me, "i2", "m2"), "");
    maker.handleDatagram(invitation(me, "i3", "m2"), ""); // a new invitation to the same match
    const auto updates = drain(maker);
    ASSERT_EQ(kinds(updates), (std::vector<int32_t>{MatchUpdate::NEW, MatchUpdate::INVITE_RECEIVED}));
    EXPECT_EQ(updates[1]->match->connect, "enet://10.0.0.9:32218");
}

// A host who invites again to a match whose invitation was refused sends a new invitation, which
// it repeats until it is answered: the refused one, no longer repeated, goes quiet, and the new
// one's box is shown, once; its answer holds while it is repeated.
TEST_F(MatchMakerTest, ANewInvitationToARefusedMatchIsShownOnceTheRefusedOneGoesQuiet)
{
    maker.start();
    maker.userTimeoutMs = 100;
    const std::string host = "10.0.7.1";
    maker.handleDatagram(invitationFrom(host, "first", "m1"), fromAddress(host));
    ASSERT_EQ(refuseEveryBox(maker).size(), 1u);
    ASSERT_FALSE(maker.nextInvitation());

    std::shared_ptr<LocalMatch> shown;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(shown = maker.nextInvitation()) && std::chrono::steady_clock::now() < giveUp) {
        maker.handleDatagram(invitationFrom(host, "second", "m1"), fromAddress(host));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shown) << "the new invitation kept the refused one alive";
    EXPECT_EQ(shown->matchId, "m1");
    maker.rejectInvite(*shown, "user_rejected");
    maker.handleDatagram(invitationFrom(host, "second", "m1"), fromAddress(host));
    EXPECT_FALSE(maker.nextInvitation()) << "the refused box came back";
    EXPECT_EQ(refusalsHeld(maker), 1u);
}

TEST_F(MatchMakerTest, BadDatagramsAreLoggedAndDropped)
{
    const std::string cases[] = {
        "", "{", "[1,2]", R"({"type":"x"})", R"({"type":2})", R"({"type":4,"userId":"u"})",
        R"({"type":1,"players":{"a":{"b":"c"}}})", std::string(kBuffer + 100, '{'),
        R"({"type":3,"id":")" + std::string(200, 'i') + R"(","version":"2.7.3"})",
    };
    for (const std::string& text : cases)
        maker.handleDatagram(text, "");
    EXPECT_TRUE(maker.getUsers()->empty());
    const auto updates = drain(maker);
    // The nested "players" object yields its one child's (empty) text: a match, not a crash.
    EXPECT_LE(updates.size(), 1u);
}

TEST_F(MatchMakerTest, TablesStayBoundedUnderAFlood)
{
    for (size_t i = 0; i < LocalMatchMaker::MAX_MATCHES + 10; ++i)
        maker.handleDatagram(advert("enet://10.0.1." + std::to_string(i) + ":1", "m" + std::to_string(i), ""), "");
    for (size_t i = 0; i < LocalMatchMaker::MAX_USERS + 10; ++i)
        maker.handleDatagram(hello("U", "id" + std::to_string(i), "2.7.3"), "10.0.2." + std::to_string(i));
    EXPECT_EQ(drain(maker).size(), LocalMatchMaker::MAX_MATCHES);
    EXPECT_EQ(maker.getUsers()->size(), LocalMatchMaker::MAX_USERS);
}

// A sender that advertises and withdraws a match without end: the lobby takes one update a frame,
// so the news of other devices' matches stops growing the channel once a few wait, and flows again
// once the lobby has taken them; an invitation still gets through, in the place of the oldest
// news.
TEST_F(MatchMakerTest, AdvertisingAndWithdrawingWithoutEndGrowsNoQueue)
{
    for (int i = 0; i < 5000; ++i) {
        maker.handleDatagram(advert("enet://10.0.3.1:1", "m" + std::to_string(i), ""), "10.0.3.1");
        maker.handleDatagram(R"({"type":2,"connect":"enet://10.0.3.1:1","reason":0})", "10.0.3.1");
    }
    EXPECT_EQ(maker.waitingUpdates(), LocalMatchMaker::MAX_WAITING_UPDATES);
    maker.handleDatagram(invitation(LocalMatchMaker::localUserId(), "i1", "m1"), "10.0.3.2");
    {
        const auto taken = drain(maker);
        ASSERT_EQ(taken.size(), size_t(LocalMatchMaker::MAX_WAITING_UPDATES));
        EXPECT_EQ(taken.back()->kind, MatchUpdate::INVITE_RECEIVED);
    }
    EXPECT_EQ(maker.waitingUpdates(), 0);
    maker.handleDatagram(advert("enet://10.0.3.1:1", "again", ""), "10.0.3.1");
    EXPECT_EQ(drain(maker).size(), 1u);
}

// Every kind of update, made without end by a hundred senders (news of their matches, their
// invitations, and answers to this device's invitation): the updates waiting for the lobby stay
// within one bound, the kind still reaches it, and the invitations kept stay within theirs.
TEST_F(MatchMakerTest, EveryKindOfUpdateFromAHundredSendersWaitsWithinOneBound)
{
    using Flood = std::function<void(MulticastLocalMatchMaker&, int)>; // what one datagram does
    const std::string me = LocalMatchMaker::localUserId();
    const auto sender = [](int i) { return "239.250.0.1 -> 10.0.4." + std::to_string(i % 100); };
    const auto answers = [&](bool accepted) -> Flood {
        return [accepted, sender](MulticastLocalMatchMaker& target, int i) {
            if (i == 0) {
                LocalMatch hosted;
                hosted.connect = "enet://10.0.0.1:32218";
                target.hostMatch(hosted.toJSON());
            }
            target.invite("u" + std::to_string(i), "");
            const std::string id = target.pendingInvite();
            target.handleDatagram(accepted ? LocalMatchMaker::makeInviteAcceptedDatagram(id)
                                           : LocalMatchMaker::makeInviteRejectedDatagram(id, "user_rejected"),
                                  sender(i));
        };
    };
    const std::vector<std::pair<int32_t, Flood>> rows = {
        {MatchUpdate::NEW,
         [&](MulticastLocalMatchMaker& target, int i) {
             target.handleDatagram(advert("enet://10.0.5." + std::to_string(i % 100) + ":1", "n" + std::to_string(i), ""),
                                   sender(i));
         }},
        {MatchUpdate::UPDATE,
         [&](MulticastLocalMatchMaker& target, int i) {
             target.handleDatagram(advert("enet://10.0.6." + std::to_string(i % 10) + ":1", "u" + std::to_string(i % 10),
                                          "\"P" + std::to_string(i) + "\""),
                                   sender(i));
         }},
        {MatchUpdate::DELETE,
         [&](MulticastLocalMatchMaker& target, int i) {
             const std::string connect = "enet://10.0.7." + std::to_string(i % 100) + ":1";
             target.handleDatagram(advert(connect, "d" + std::to_string(i), ""), sender(i));
             target.handleDatagram(R"({"type":2,"connect":")" + connect + R"(","reason":0})", sender(i));
         }},
        {MatchUpdate::INVITE_RECEIVED,
         [&](MulticastLocalMatchMaker& target, int i) {
             target.handleDatagram(invitation(me, "fi" + std::to_string(i), "fm" + std::to_string(i)), sender(i));
         }},
        {MatchUpdate::INVITE_ACCEPTED, answers(true)},
        {MatchUpdate::INVITE_REJECTED, answers(false)},
    };
    std::set<int32_t> covered;
    for (const auto& [kind, flood] : rows) {
        SCOPED_TRACE(std::to_string(kind));
        covered.insert(kind);
        MulticastLocalMatchMaker target(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        for (int i = 0; i < 2000; ++i)
            flood(target, i);
        EXPECT_LE(target.waitingUpdates(), LocalMatchMaker::MAX_WAITING_UPDATES);
        const auto taken = kinds(drain(target));
        EXPECT_NE(std::find(taken.begin(), taken.end(), kind), taken.end());
        size_t held = 0;
        for (int i = 0; i < 2000; ++i)
            held += holds(target, LocalMatchMaker::senderOf(sender(i)), "fm" + std::to_string(i));
        EXPECT_LE(held, MulticastLocalMatchMaker::MAX_RECEIVED_INVITES);
    }
    for (int32_t kind = 0; kind < MatchUpdate::KIND_COUNT; ++kind)
        EXPECT_TRUE(covered.count(kind)) << "no row floods updates of kind " << kind;
}

// One sender that invents users and invitations without end holds its share of the tables and
// no more, and writes a few lines a second, not one a datagram: another device is still
// listed and its invitation still shown. Users and invitations that went quiet make room too.
TEST_F(MatchMakerTest, AFloodFromOneSenderNeverCrowdsOutAnother)
{
    const std::string me = LocalMatchMaker::localUserId();
    const std::string flooder = "239.250.0.1 -> 10.0.0.66", other = "239.250.0.1 -> 10.0.0.7";
    const std::string before = logText();
    const size_t linesBefore = std::count(before.begin(), before.end(), '\n');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20000; ++i) {
        maker.handleDatagram(hello("FAKE", "fake" + std::to_string(i), "2.7.3"), flooder);
        if (i < 200)
            maker.handleDatagram(invitation(me, "fi" + std::to_string(i), "fm" + std::to_string(i)), flooder);
    }
    maker.handleDatagram(hello("REAL", "real", "2.7.3"), other);
    maker.handleDatagram(invitation(me, "ri", "rm"), other);

    const auto users = maker.getUsers();
    size_t fakes = 0;
    bool real = false;
    for (const auto& user : *users) {
        fakes += user.username == "FAKE";
        real |= user.username == "REAL";
    }
    EXPECT_TRUE(real);
    EXPECT_EQ(fakes, LocalMatchMaker::MAX_USERS_PER_SENDER);
    size_t fakeInvites = 0;
    for (int i = 0; i < 200; ++i)
        fakeInvites += holds(maker, "10.0.0.66", "fm" + std::to_string(i));
    EXPECT_TRUE(holds(maker, "10.0.0.7", "rm"));
    EXPECT_EQ(fakeInvites, MulticastLocalMatchMaker::MAX_INVITES_PER_SENDER);
    // Shown one at a time, oldest first: the first of the flooder's, then the others in turn.
    ASSERT_TRUE(maker.nextInvitation());
    EXPECT_EQ(maker.nextInvitation()->matchId, "fm0");
    maker.start();
    maker.rejectInvite(*maker.nextInvitation(), "user_rejected");
    EXPECT_EQ(maker.nextInvitation()->matchId, "fm1");
    drain(maker);
    // A few lines a second, however slowly the datagrams were read (a sanitized build takes
    // half a minute for them).
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    const std::string log = logText();
    EXPECT_LT(size_t(std::count(log.begin(), log.end(), '\n')) - linesBefore, 100u + 12u * size_t(seconds.count()));

    // Everyone went quiet: the next user and invitation find room, whoever sends them.
    maker.userTimeoutMs = 50;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    maker.handleDatagram(hello("LATE", "late", "2.7.3"), "239.250.0.1 -> 10.0.0.8");
    maker.handleDatagram(invitation(me, "li", "lm"), "239.250.0.1 -> 10.0.0.8");
    ASSERT_EQ(maker.getUsers()->size(), 1u);
    EXPECT_EQ(maker.getUsers()->front().username, "LATE");
    // (The match table began anew when the maker started: the invitation's match is news again.)
    EXPECT_EQ(kinds(drain(maker)), (std::vector<int32_t>{MatchUpdate::NEW, MatchUpdate::INVITE_RECEIVED}));
    ASSERT_TRUE(maker.nextInvitation());
    EXPECT_EQ(maker.nextInvitation()->matchId, "lm");
}

// Two processes on the real multicast group: hellos, an advertisement, an invitation repeated
// every second and reported once, its refusal, and the withdrawal.
TEST_F(MatchMakerTest, TwoProcessesFindEachOtherOnTheGroup)
{
    const int port = freeUdpPort();
    MulticastLocalMatchMaker local(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, port, kBuffer);
    service.setUsername("ME");
    local.announce("username");
    const std::string file = folders.Save("peer.txt");
    BackgroundProgram peer(DISCOVERY_PEER, {std::to_string(port), "2.7.3", "PEER", file, "invite",
                                            LocalMatchMaker::localUserId()});
    BackgroundProgram oldPeer(DISCOVERY_PEER, {std::to_string(port), "2.7.2", "OLD", folders.Save("old.txt"),
                                               "invite", LocalMatchMaker::localUserId()});
    ASSERT_TRUE(peer.Started() && oldPeer.Started());

    std::vector<std::shared_ptr<MatchUpdate>> updates;
    std::shared_ptr<LocalMatch> invited;
    int advertised = 0;
    auto take = [&] {
        for (auto& update : drain(local)) {
            updates.push_back(update);
            advertised += update->kind == MatchUpdate::NEW;
            if (update->kind == MatchUpdate::INVITE_RECEIVED)
                invited = update->match;
        }
    };
    // Two programs starting on a busy machine: up to half a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        take();
        auto users = local.getUsers();
        if (invited && advertised >= 2 && users->size() == 1 && users->front().username == "PEER")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(invited) << "no invitation within 30 s";
    EXPECT_EQ(invited->players, std::vector<std::string>{"PEER"});
    EXPECT_EQ(advertised, 2) << "advertisements carry no version: both matches are listed";
    auto users = local.getUsers();
    ASSERT_EQ(users->size(), 1u) << "the peer of another version is not listed";
    EXPECT_EQ(users->front().username, "PEER");

    // The invitation repeats every second; it is reported once.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    take();
    int reported = 0;
    for (const auto& update : updates)
        reported += update->kind == MatchUpdate::INVITE_RECEIVED;
    EXPECT_EQ(reported, 1);

    local.rejectInvite(*invited, "user_rejected");
    EXPECT_NE(waitForText(file, "5 user_rejected", 30000).find("5 user_rejected"), std::string::npos);
    const std::string after = waitForText(file, "withdrawn", 30000);
    EXPECT_NE(after.find("withdrawn"), std::string::npos);
    bool deleted = false;
    EXPECT_TRUE(waitUntil([&] {
        for (auto& update : drain(local))
            deleted |= update->kind == MatchUpdate::DELETE && update->match->connect == invited->connect;
        return deleted;
    }));
    local.stop();
}

// The lobby takes one update a frame and shows the invitations from the maker's table: while it
// takes none, an invitation received, or an answer to this device's invitation, folds into the
// one of its kind that waits, the newest in the place of the oldest, whatever news of other
// matches came between.
TEST_F(MatchMakerTest, InvitationsAndAnswersThatWaitFoldIntoOneOfTheirKind)
{
    using Make = std::function<void(MulticastLocalMatchMaker&, int)>; // the kind's i-th
    const auto answer = [](bool accepted) -> Make {
        return [accepted](MulticastLocalMatchMaker& target, int i) {
            target.invite("u" + std::to_string(i), "");
            const std::string id = target.pendingInvite();
            target.handleDatagram(accepted ? LocalMatchMaker::makeInviteAcceptedDatagram(id)
                                           : LocalMatchMaker::makeInviteRejectedDatagram(id, "r" + std::to_string(i)),
                                  fromAddress("10.0.9.1"));
        };
    };
    const std::vector<std::pair<int32_t, Make>> rows = {
        {MatchUpdate::INVITE_RECEIVED,
         [](MulticastLocalMatchMaker& target, int i) {
             const std::string address = "10.0.9." + std::to_string(10 + i);
             target.handleDatagram(invitationFrom(address, "i" + std::to_string(i), "m" + std::to_string(i)),
                                   fromAddress(address));
         }},
        {MatchUpdate::INVITE_ACCEPTED, answer(true)},
        {MatchUpdate::INVITE_REJECTED, answer(false)},
    };
    for (const auto& row : rows) {
        const int32_t kind = row.first;
        SCOPED_TRACE("kind " + std::to_string(kind));
        MulticastLocalMatchMaker target(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        LocalMatch hosted;
        hosted.connect = "enet://10.0.0.1:32218";
        target.hostMatch(hosted.toJSON());
        drain(target);
        const Make& make = row.second;
        make(target, 0);
        target.handleDatagram(advert("enet://10.0.9.2:1", "news", ""), fromAddress("10.0.9.2"));
        make(target, 1);
        make(target, 2);
        const int64_t waiting = target.waitingUpdates();
        const auto taken = drain(target);
        EXPECT_EQ(waiting, int64_t(taken.size()));
        const auto first = std::find_if(taken.begin(), taken.end(), [&](const auto& u) { return u->kind == kind; });
        const auto news = std::find_if(taken.begin(), taken.end(), [](const auto& u) { return u->match->matchId == "news"; });
        ASSERT_NE(first, taken.end());
        ASSERT_NE(news, taken.end());
        EXPECT_EQ(std::count_if(taken.begin(), taken.end(), [&](const auto& u) { return u->kind == kind; }), 1);
        EXPECT_LT(first - taken.begin(), news - taken.begin()) << "the newest waits in the oldest's place";
        if (kind == MatchUpdate::INVITE_RECEIVED) {
            EXPECT_EQ((*first)->match->matchId, "m2");
        } else if (kind == MatchUpdate::INVITE_REJECTED) {
            EXPECT_EQ((*first)->match->reason, "r2");
        }
    }
}

// However an invitation ends (its match withdrawn by its sender or the lobby stopped; one waiting
// for an answer gone quiet or made room for; a refused one pushed out by later refusals), nothing
// of it stays in any table the maker keeps of invitations: each holds what it would hold had the
// invitation never come. The tables are the maker's own list of them, so that a table added to
// it is held to the same.
TEST_F(MatchMakerTest, AnInvitationThatEndsLeavesNothingInAnyTable)
{
    struct Ending {
        const char* how;
        std::vector<bool> refused; // the invitations it ends: waiting, refused or both
        std::function<void(MulticastLocalMatchMaker&)> before; // before the invitation comes
        std::function<void(MulticastLocalMatchMaker&)> end;
    };
    const auto nothing = [](MulticastLocalMatchMaker&) {};
    const Ending endings[] = {
        {"its match withdrawn", {false, true}, nothing,
         [](MulticastLocalMatchMaker& target) {
             target.handleDatagram(R"({"type":2,"connect":"enet://10.9.9.9:32218","reason":0})", fromAddress("10.9.9.9"));
         }},
        {"gone quiet", {false}, [](MulticastLocalMatchMaker& target) { target.userTimeoutMs = 50; },
         [](MulticastLocalMatchMaker& target) {
             std::this_thread::sleep_for(std::chrono::milliseconds(60));
             target.nextInvitation(); // the lobby's next frame
         }},
        // Sixty-three invitations repeated fill the table and a newcomer comes: every invitation
        // counts as overdue, and the one never repeated (the invitation, when it came) goes.
        {"made room for", {false}, [](MulticastLocalMatchMaker& target) { target.overdueMs = 0; },
         [](MulticastLocalMatchMaker& target) {
             for (int repeat = 0; repeat < 2; ++repeat)
                 for (int i = 0; i < 63; ++i) {
                     const std::string address = "10.9.1." + std::to_string(i);
                     target.handleDatagram(invitationFrom(address, "f" + std::to_string(i), "fm" + std::to_string(i)),
                                           fromAddress(address));
                 }
             target.handleDatagram(invitationFrom("10.9.2.1", "new", "newm"), fromAddress("10.9.2.1"));
         }},
        {"pushed out by later refusals", {true}, nothing,
         [](MulticastLocalMatchMaker& target) {
             for (size_t i = 0; i < MulticastLocalMatchMaker::MAX_REFUSALS; ++i) {
                 const std::string address = "10.9." + std::to_string(10 + i / 250) + "." + std::to_string(i % 250);
                 target.handleDatagram(invitationFrom(address, "p" + std::to_string(i), "pm"), fromAddress(address));
                 refuse(target, address, "pm");
             }
         }},
        {"the lobby stopped", {false, true}, nothing, [](MulticastLocalMatchMaker& target) { target.stop(); }},
    };
    // The tables once the ending has run, with or without the invitation.
    const auto tables = [&](const Ending& ending, bool invited, bool refused) {
        MulticastLocalMatchMaker target(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        target.start();
        ending.before(target);
        if (invited) {
            target.handleDatagram(invitationFrom("10.9.9.9", "ours", "ourm"), fromAddress("10.9.9.9"));
            EXPECT_TRUE(holds(target, "10.9.9.9", "ourm"));
            if (refused)
                refuse(target, "10.9.9.9", "ourm");
        }
        ending.end(target);
        EXPECT_FALSE(holds(target, "10.9.9.9", "ourm"));
        drain(target);
        return target.invitationTables();
    };
    for (const Ending& ending : endings)
        for (const bool refused : ending.refused) {
            SCOPED_TRACE(std::string(ending.how) + (refused ? ", refused" : ""));
            const auto without = tables(ending, false, false), with = tables(ending, true, refused);
            ASSERT_EQ(with.size(), without.size());
            ASSERT_FALSE(with.empty());
            for (size_t i = 0; i < with.size(); ++i)
                EXPECT_EQ(with[i].entries, without[i].entries) << with[i].name;
        }
}

// A sender who repeats his invitation keeps his place in a full table, whatever the order of the
// addresses of a flood that comes after him (a thousand senders, one invitation each, so that
// each holds as many as he does); and one who comes when the flood holds the table takes the
// place of an invitation its sender did not repeat in time, and keeps it.
TEST_F(MatchMakerTest, AFaithfulInviterKeepsHisPlaceWhateverTheOrderOfAFloodsAddresses)
{
    const std::string faithful = "10.0.5.5";
    const auto flood = [](bool before, int i) {
        return "10.0." + std::to_string((before ? 1 : 6) + i / 250) + "." + std::to_string(i % 250);
    };
    const auto send = [](MulticastLocalMatchMaker& target, const std::string& address, const std::string& id) {
        target.handleDatagram(invitationFrom(address, "i" + id, "m" + id), fromAddress(address));
    };
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "the flood's addresses sort before his" : "the flood's addresses sort after his");
        MulticastLocalMatchMaker first(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        first.start();
        // He repeats his invitation once a second, the flood sends a hundred in that time.
        for (int i = 0; i < 1000; ++i) {
            if (i % 100 == 0)
                send(first, faithful, "faithful");
            send(first, flood(before, i), std::to_string(i));
        }
        EXPECT_TRUE(holds(first, faithful, "mfaithful"));
        ASSERT_TRUE(first.nextInvitation());
        EXPECT_EQ(first.nextInvitation()->matchId, "mfaithful");

        MulticastLocalMatchMaker late(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        late.start();
        // However slowly this machine plays the flood, its invitations are overdue only once the
        // test has waited for it.
        late.overdueMs = 60000;
        for (int i = 0; i < 100; ++i)
            send(late, flood(before, i), std::to_string(i));
        send(late, faithful, "faithful");
        EXPECT_FALSE(holds(late, faithful, "mfaithful")) << "a full table of invitations just heard keeps them";
        late.overdueMs = 300;
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        send(late, faithful, "faithful");
        send(late, faithful, "faithful");
        late.overdueMs = 60000;
        for (int i = 100; i < 1000; ++i)
            send(late, flood(before, i), std::to_string(i));
        EXPECT_TRUE(holds(late, faithful, "mfaithful"));
    }
}

// More invitations repeated than the table holds (eighty, from eighty senders of one or twenty of
// four): the player refuses every box as it is shown while each sender repeats every second. A
// refused invitation stays refused while it is repeated, and no box the player answered comes
// back; the tables stay within their bound.
TEST_F(MatchMakerTest, RefusedInvitationsStayRefusedWhileMoreThanTheTableHoldsAreRepeated)
{
    for (const int perSender : {1, 4}) {
        SCOPED_TRACE(std::to_string(perSender) + " invitations a sender");
        MulticastLocalMatchMaker target(&service, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        target.start();
        std::map<std::string, int> boxes;
        for (int second = 0; second < 10; ++second) {
            for (int i = 0; i < 80; ++i) {
                const std::string address = "10.0.8." + std::to_string(i / perSender);
                target.handleDatagram(invitationFrom(address, "i" + std::to_string(i), "m" + std::to_string(i)),
                                      fromAddress(address));
            }
            while (const auto shown = target.nextInvitation()) {
                ++boxes[shown->matchId];
                target.rejectInvite(*shown, "user_rejected");
            }
            for (const auto& table : target.invitationTables())
                EXPECT_LE(table.entries, table.bound) << table.name;
        }
        EXPECT_LE(boxes.size(), 80u);
        for (const auto& [matchId, shown] : boxes)
            EXPECT_EQ(shown, 1) << "the box of " << matchId << " came back";
    }
}

// A stranger's invitations never take the player's answers from another sender's: refused and
// waiting invitations side by side in the table, whoever holds its places, each row a way a
// stranger would try. A refusal leaves its place to the invitations still waiting for an
// answer, yet stays refused however seldom it is repeated, up to the refusals remembered; a
// stranger who repeats a real match's id sends an invitation of his own; and when the table is
// full, the sender holding the most gives way.
TEST_F(MatchMakerTest, AStrangersInvitationsNeitherHideNorAnswerAnothers)
{
    using Target = MulticastLocalMatchMaker;
    const auto send = [](Target& target, const std::string& address, const std::string& id) {
        target.handleDatagram(invitationFrom(address, "i" + id, "m" + id), fromAddress(address));
    };
    const auto matchIds = [](const std::vector<std::shared_ptr<LocalMatch>>& boxes) {
        std::vector<std::string> ids;
        for (const auto& box : boxes)
            ids.push_back(box->matchId);
        return ids;
    };
    // The boxes shown more than once.
    const auto cameBack = [](const std::map<std::string, int>& boxes) {
        std::vector<std::string> again;
        for (const auto& [matchId, shown] : boxes)
            if (shown > 1)
                again.push_back(matchId);
        return again;
    };
    const auto address = [](int net, size_t i) {
        return "10." + std::to_string(net) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    };
    struct Row {
        const char* how;
        std::function<void(Target&)> play;
    };
    const Row rows[] = {
        // Sixty-four forged addresses fill the table and repeat their invitations every second;
        // the player refuses each box as it comes. A faithful inviter who came while they held
        // the table is shown on his next invitation.
        {"sixty-four addresses repeat refused invitations",
         [&](Target& target) {
             int shownAt = -1;
             std::map<std::string, int> boxes;
             for (int second = 0; second < 5 && shownAt < 0; ++second) {
                 for (size_t i = 0; i < Target::MAX_RECEIVED_INVITES; ++i)
                     send(target, address(11, i), std::to_string(i));
                 send(target, "10.12.0.1", "faithful");
                 while (const auto box = target.nextInvitation()) {
                     if (box->matchId == "mfaithful") {
                         shownAt = second;
                         break;
                     }
                     ++boxes[box->matchId];
                     target.rejectInvite(*box, "user_rejected");
                 }
             }
             EXPECT_EQ(shownAt, 1) << "the faithful inviter's box, in seconds";
             EXPECT_EQ(boxes.size(), Target::MAX_RECEIVED_INVITES);
             EXPECT_EQ(cameBack(boxes), std::vector<std::string>{}) << "refused boxes came back";
         }},
        // The player refused half of them and looks at the next box: the faithful inviter has a
        // place, and his box comes after those that came before him.
        {"sixty-four addresses repeat invitations, half of them refused",
         [&](Target& target) {
             for (size_t i = 0; i < Target::MAX_RECEIVED_INVITES; ++i)
                 send(target, address(11, i), std::to_string(i));
             for (size_t i = 0; i < Target::MAX_RECEIVED_INVITES / 2; ++i)
                 target.rejectInvite(*target.nextInvitation(), "user_rejected");
             for (int second = 0; second < 3; ++second) {
                 for (size_t i = 0; i < Target::MAX_RECEIVED_INVITES; ++i)
                     send(target, address(11, i), std::to_string(i));
                 send(target, "10.12.0.1", "faithful");
             }
             EXPECT_TRUE(holds(target, "10.12.0.1", "mfaithful"));
             std::vector<std::string> expected;
             for (size_t i = Target::MAX_RECEIVED_INVITES / 2; i < Target::MAX_RECEIVED_INVITES; ++i)
                 expected.push_back("m" + std::to_string(i));
             expected.push_back("mfaithful");
             EXPECT_EQ(matchIds(refuseEveryBox(target)), expected);
         }},
        // A stranger repeats a real match's id, and its URL, before its host invites: the host's
        // invitation is shown after the stranger's, which the player refuses, and the stranger's
        // withdrawal of that URL leaves it; its host's withdrawal ends it.
        {"a stranger repeats a real match's id first",
         [&](Target& target) {
             const std::string host = "10.13.0.1", stranger = "10.13.0.66";
             const std::string forged =
                 invitation(LocalMatchMaker::localUserId(), "forged", "mreal", "2.7.3", "enet://" + host + ":32218");
             const std::string withdrawal = R"({"type":2,"connect":"enet://)" + host + R"(:32218","reason":0})";
             target.handleDatagram(forged, fromAddress(stranger));
             for (int second = 0; second < 3; ++second) {
                 target.handleDatagram(forged, fromAddress(stranger));
                 send(target, host, "real");
             }
             EXPECT_TRUE(holds(target, host, "mreal"));
             const auto first = target.nextInvitation();
             ASSERT_TRUE(first);
             target.rejectInvite(*first, "user_rejected");
             target.handleDatagram(forged, fromAddress(stranger));
             send(target, host, "real");
             const auto next = target.nextInvitation();
             ASSERT_TRUE(next) << "the stranger's invitation hid the real one";
             EXPECT_EQ(next->matchId, "mreal");
             target.handleDatagram(withdrawal, fromAddress(stranger));
             send(target, host, "real");
             EXPECT_TRUE(holds(target, host, "mreal"));
             EXPECT_EQ(target.nextInvitation(), next);
             target.handleDatagram(withdrawal, fromAddress(host));
             EXPECT_FALSE(holds(target, host, "mreal"));
             EXPECT_FALSE(target.nextInvitation());
         }},
        // As many addresses as refusals are remembered, each inviting to a match of its own and
        // coming back after its invitation went quiet, as a crowd's do; every invitation counts
        // as overdue. Each box is shown once; one refusal more pushes out the one heard longest
        // ago, which is shown again when it comes back.
        {"as many addresses as refusals are remembered come back after going quiet",
         [&](Target& target) {
             target.overdueMs = 0;
             std::map<std::string, int> boxes;
             const auto inviteAndRefuse = [&](size_t i) {
                 send(target, address(14, i), std::to_string(i));
                 for (const auto& box : refuseEveryBox(target))
                     ++boxes[box->matchId];
             };
             for (int pass = 0; pass < 2; ++pass) {
                 for (size_t i = 0; i < Target::MAX_REFUSALS; ++i)
                     inviteAndRefuse(i);
                 target.userTimeoutMs = 50;
                 std::this_thread::sleep_for(std::chrono::milliseconds(60));
                 target.nextInvitation(); // the lobby's next frame
                 target.userTimeoutMs = 10000;
             }
             EXPECT_EQ(boxes.size(), Target::MAX_REFUSALS);
             EXPECT_EQ(cameBack(boxes).size(), 0u) << "refused boxes came back";
             EXPECT_EQ(refusalsHeld(target), Target::MAX_REFUSALS);
             send(target, "10.12.0.1", "late");
             EXPECT_EQ(matchIds(refuseEveryBox(target)), std::vector<std::string>{"mlate"});
             send(target, address(14, 0), "0");
             send(target, address(14, 1), "1");
             EXPECT_EQ(matchIds(refuseEveryBox(target)), std::vector<std::string>{"m0"});
         }},
        // One sender makes refusals without end (the lobby refuses another game's invitation at
        // once): it pushes out its own, never another sender's, and an invitation waiting for an
        // answer keeps its place.
        {"one sender's refusals without end",
         [&](Target& target) {
             const std::string honest = "10.15.0.1", waiting = "10.15.0.2", flooder = "10.15.0.66";
             send(target, honest, "honest");
             refuse(target, honest, "mhonest");
             send(target, waiting, "waiting");
             for (size_t i = 0; i < Target::MAX_REFUSALS + 8; ++i) {
                 send(target, flooder, "f" + std::to_string(i));
                 refuse(target, flooder, "mf" + std::to_string(i));
             }
             EXPECT_EQ(refusalsHeld(target), Target::MAX_REFUSALS);
             send(target, honest, "honest");
             send(target, waiting, "waiting");
             send(target, flooder, "f0");
             EXPECT_EQ(matchIds(refuseEveryBox(target)), (std::vector<std::string>{"mwaiting", "mf0"}));
         }},
        // A full table, the sender holding the most with refused and waiting invitations: the
        // refused one (the newest, refused out of turn) has left its place, the newcomers take
        // places from the waiting ones, and the refused one stays refused.
        {"a full table's refused invitation beside waiting ones",
         [&](Target& target) {
             for (size_t i = 0; i < Target::MAX_RECEIVED_INVITES - 4; ++i)
                 send(target, address(16, i / 3), std::to_string(i));
             const std::string most = "10.16.1.1";
             for (int a = 0; a < 4; ++a)
                 send(target, most, "a" + std::to_string(a));
             refuse(target, most, "ma3");
             send(target, "10.16.2.1", "c");
             send(target, "10.16.2.2", "d");
             EXPECT_TRUE(holds(target, "10.16.2.1", "mc"));
             EXPECT_TRUE(holds(target, "10.16.2.2", "md"));
             EXPECT_TRUE(holds(target, most, "ma0"));
             EXPECT_FALSE(holds(target, most, "ma2")) << "the newest of those holding the most gives way";
             // The others withdraw their matches: the table has room again.
             for (size_t i = 0; i < (Target::MAX_RECEIVED_INVITES - 4) / 3; ++i)
                 target.handleDatagram(R"({"type":2,"connect":"enet://)" + address(16, i) + R"(:32218","reason":0})",
                                       fromAddress(address(16, i)));
             send(target, most, "a3");
             const auto boxes = matchIds(refuseEveryBox(target));
             EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "ma3"), 0) << "the refused invitation came back";
             EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "mc"), 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        Target target(&service, 2, 7, 3, Target::DEFAULT_GROUP, freeUdpPort(), kBuffer);
        target.start();
        row.play(target);
    }
}
