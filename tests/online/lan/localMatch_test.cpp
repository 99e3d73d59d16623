/*
 * Pins how a local match turns into JSON text and back, and which fields count when two matches
 * are compared. Each test builds its own matches, so no state carries over between tests. Writing
 * is checked against exact text and by the presence of optional members, then reading is checked
 * on that output and on hand-made input. The last tests cover the connect check, comparison and
 * copying.
 */
#include "online/lan/LocalMatch.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <regex>

TEST(LocalMatch, DefaultsAndOneWriteSixMembersInOrder)
{
    LocalMatch match;
    EXPECT_TRUE(std::regex_match(match.matchId, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_NE(LocalMatch().matchId, match.matchId);
    match.game = "kelvador_hd";
    match.players = {"ANN"};
    match.connect = "enet://10.0.0.5:32218";
    // Comparing the whole string fixes the member order too. The maximum version and player count
    // are absent because they still hold their defaults.
    EXPECT_EQ(match.toJSON(), R"({"type":1,"game":"kelvador_hd","minVersion":0,"players":["ANN"],"matchId":")" +
                                  match.matchId + R"(","connect":"enet://10.0.0.5:32218"})");
}

TEST(LocalMatch, OptionalMembersFollowTheirRules)
{
    struct Case {
        int32_t minVersion, maxVersion, maxPlayers;
        bool maxVersionWritten, maxPlayersWritten;
    };
    // A maximum version is written once it reaches the minimum: 3 with 3 is, 2 with 3 is not. A
    // player limit is written only above 2.
    const Case cases[] = {
        {0, -1, 2, false, false}, {3, 3, 3, true, true}, {3, 2, 1, false, false}, {0, 5, 4, true, true},
    };
    for (const Case& c : cases) {
        LocalMatch match;
        match.minVersion = c.minVersion;
        match.maxVersion = c.maxVersion;
        match.maxPlayers = c.maxPlayers;
        const std::string json = match.toJSON();
        EXPECT_EQ(json.find("\"maxVersion\"") != std::string::npos, c.maxVersionWritten) << json;
        EXPECT_EQ(json.find("\"maxPlayers\"") != std::string::npos, c.maxPlayersWritten) << json;
    }
}

TEST(LocalMatch, ReadsBackWhatItWrote)
{
    LocalMatch match;
    match.game = "kelvador_hd";
    match.minVersion = 2;
    match.maxVersion = 7;
    match.maxPlayers = 3;
    match.platforms = {"linux"};
    match.requirements = {"lan"};
    match.options = {"wind", "fast"};
    match.rules = {"r1"};
    match.players = {"A \"quoted\" name\\", "BOB"};
    match.connect = "enet://10.0.0.5:32218";
    const LocalMatch back(match.toJSON());
    EXPECT_FALSE(back.differs(match));
    EXPECT_EQ(back.players[0], "A \"quoted\" name\\"); // escaped on the way out, so it reads back
    // The comparison above ignores the id and the connect text, so both need their own checks.
    EXPECT_EQ(back.matchId, match.matchId);
    EXPECT_EQ(back.connect, match.connect);

    // Neither value is written, so reading yields the defaults -1 and 2, not -5 and 1.
    LocalMatch odd;
    odd.maxVersion = -5;
    odd.maxPlayers = 1;
    const LocalMatch oddBack(odd.toJSON());
    EXPECT_EQ(oddBack.maxVersion, -1);
    EXPECT_EQ(oddBack.maxPlayers, 2);
}

TEST(LocalMatch, ReadingTakesDefaultsAndRefusesOversizedFields)
{
    const LocalMatch sparse(std::string(R"({"type":1,"minVersion":"x","players":"plain","other":3})"));
    EXPECT_EQ(sparse.minVersion, 0);
    EXPECT_EQ(sparse.maxVersion, -1);
    EXPECT_EQ(sparse.maxPlayers, 2);
    EXPECT_TRUE(sparse.players.empty());
    // Unlike a default-built match, one read from text without an id gets no generated one.
    EXPECT_TRUE(sparse.matchId.empty());

    std::string many = R"({"players":[)";
    // The inclusive bound makes one entry more than the limit.
    for (size_t i = 0; i <= LocalMatch::MAX_LIST_LENGTH; ++i)
        many += std::string(i ? "," : "") + "\"p\"";
    many += "]}";
    EXPECT_THROW(LocalMatch{many}, boost::property_tree::ptree_error);
    const std::string longGame = R"({"game":")" + std::string(LocalMatch::MAX_TEXT_LENGTH + 1, 'g') + "\"}";
    EXPECT_THROW(LocalMatch{longGame}, boost::property_tree::ptree_error);
    EXPECT_THROW(LocalMatch{std::string("{not json")}, boost::property_tree::ptree_error);
}

TEST(LocalMatch, ConnectValidation)
{
    const std::pair<const char*, bool> cases[] = {
        {"enet://10.0.0.5:32218", true}, {"x_y://host:1", true},     {"enet://10.0.0.5", false},
        {"enet://10.0.0.5:32218/", false}, {"enet://my host:1", false}, {"://h:1", false},
    };
    for (const auto& [url, valid] : cases) {
        LocalMatch match;
        match.connect = "before";
        if (valid) {
            EXPECT_NO_THROW(match.setConnect(url, true)) << url;
            EXPECT_EQ(match.connect, url);
        } else {
            try {
                match.setConnect(url, true);
                // This records a failure without throwing, so the loop still goes through the
                // remaining URLs.
                ADD_FAILURE() << url << " was taken";
            } catch (const InvalidArgumentException& error) {
                EXPECT_STREQ(error.what(), "connect");
            }
            EXPECT_EQ(match.connect, "before");
            // With false the same URL is stored unchecked.
            match.setConnect(url, false);
            EXPECT_EQ(match.connect, url);
        }
    }
}

// The sender, with the match id, names a received invitation: copies keep it.
TEST(LocalMatch, DiffersIgnoresIdentityAndCopiesDropTheReason)
{
    LocalMatch a;
    a.players = {"ANN"};
    a.connect = "enet://1.2.3.4:5";
    a.reason = "user_rejected";
    a.sender = "10.0.0.1";
    LocalMatch b(a);
    EXPECT_EQ(b.reason, "");
    EXPECT_EQ(b.sender, "10.0.0.1");
    b.sender = "10.0.0.2";
    b.matchId = "other";
    b.connect = "enet://5.6.7.8:9";
    // Reason, sender, id and connect all differ here, yet the matches count as equal.
    EXPECT_FALSE(a.differs(b));
    b.players.push_back("BOB");
    EXPECT_TRUE(a.differs(b));
    LocalMatch assigned;
    // Declared first and assigned afterwards on purpose: initialising from a would run the copy
    // constructor, which clears the reason, while assignment keeps it.
    assigned = a;
    EXPECT_EQ(assigned.reason, "user_rejected");
}
