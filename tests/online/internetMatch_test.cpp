/*
 * Pins down how an InternetMatch record behaves: its starting values, typed reads from the local
 * and opponent metadata trees, copying, resetting, and the mapping of status texts to numbers.
 * Values go in as text through the put methods and come back through getters that take a default
 * for whatever is absent or does not convert. Each test builds its own records, so the tests share
 * no state and can run in any order.
 */
#include "online/internetmatch/InternetMatch.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>
#include <map>

TEST(InternetMatch, AFreshRecordIsEmptyWithStatusUnknownAndTurnMinusTwenty)
{
    const InternetMatch match;
    EXPECT_EQ(match.status, -1);
    EXPECT_EQ(match.turn, -20);
    EXPECT_EQ(match.localScore, 0);
    EXPECT_EQ(match.opponentScore, 0);
    for (const std::string* text : {&match.id, &match.opponentId, &match.winnerId, &match.latestStateId,
                                    &match.createdAt, &match.lastCommittedAt})
        EXPECT_TRUE(text->empty());
    EXPECT_FALSE(match.myTurn || match.localIsPlayer1 || match.random);
    EXPECT_TRUE(match.localMetadata().empty());
    EXPECT_TRUE(match.opponentMetadata().empty());
}

TEST(InternetMatch, MetadataConvertsOnlyWholeValues)
{
    InternetMatch match;
    // No convertible row equals 99, so reading 99 can only mean the default was used. The whole
    // text must be a number within int32_t: "1.5" and "5 " fall back, as does 99999999999, while
    // -2147483648 just fits.
    const std::pair<std::string, int32_t> ints[] = {
        {"12", 12},  {"-3", -3}, {"+7", 7},  {"1.5", 99}, {"", 99},           {"abc", 99},
        {" 5", 99},  {"5 ", 99}, {"+-5", 99}, {"+", 99},  {"99999999999", 99}, {"-2147483648", INT32_MIN},
    };
    // One record serves all rows, so each put must replace the last value; otherwise "1.5" would
    // still read as the 7 of the row before.
    for (const auto& [text, value] : ints) {
        match.putOpponentString("color", text);
        EXPECT_EQ(match.getOpponentInt("color", 99), value) << '"' << text << '"';
        match.putLocalString("a.b", text);
        EXPECT_EQ(match.getLocalInt("a.b", 99), value) << '"' << text << '"';
    }
    const std::pair<std::string, bool> bools[] = {
        {"true", true}, {"1", true}, {"false", false}, {"0", false}, {"maybe", false}, {"TRUE", false}, {"", false},
    };
    for (const auto& [text, value] : bools) {
        match.putLocalString("hidden", text);
        EXPECT_EQ(match.getLocalBool("hidden", false), value) << '"' << text << '"';
    }
    // With a default of false, a rejected text looks the same as a parsed false. A default of true
    // tells them apart.
    match.putLocalString("hidden", "maybe");
    EXPECT_TRUE(match.getLocalBool("hidden", true));
    EXPECT_EQ(match.getLocalInt("missing.path", -5), -5);
    EXPECT_EQ(match.getOpponentString("missing", "none"), "none");
}

TEST(InternetMatch, DottedPathsNestAndPutsReplace)
{
    InternetMatch match;
    match.putLocalString("parse.partialState.id", "s1");
    match.putLocalString("parse.partialState.id", "s2");
    match.putLocalString("parse.partialState.data", "AAAA");
    EXPECT_EQ(match.localMetadata().get<std::string>("parse.partialState.id"), "s2");
    // The children are id and data; a put that appended instead of replacing would leave three.
    EXPECT_EQ(match.localMetadata().get_child("parse.partialState").size(), 2u);
    match.putOpponentString("color", "4");
    EXPECT_EQ(match.getOpponentString("color", ""), "4");
}

TEST(InternetMatch, CopiesAreIndependentAndResetGivesAFreshRecord)
{
    InternetMatch original;
    original.id = "m1";
    original.turn = 5;
    original.putLocalString("hidden", "true");
    original.putOpponentString("color", "3");

    InternetMatch copy(original);
    copy.id = "m2";
    copy.putLocalString("hidden", "false");
    copy.putOpponentString("color", "8");
    EXPECT_EQ(original.id, "m1");
    EXPECT_TRUE(original.getLocalBool("hidden", false));
    EXPECT_EQ(original.getOpponentInt("color", 0), 3);

    InternetMatch assigned;
    assigned = original;
    EXPECT_EQ(assigned.turn, 5);
    EXPECT_EQ(assigned.getOpponentInt("color", 0), 3);

    original.reset();
    EXPECT_TRUE(original.id.empty());
    EXPECT_EQ(original.turn, -20);
    EXPECT_TRUE(original.localMetadata().empty());
    // The assigned record keeps "m1" after its source is reset, so it shares nothing with it.
    EXPECT_EQ(assigned.id, "m1");
}

TEST(InternetMatch, StatusTextsBecomeNumbers)
{
    struct Case {
        int32_t status;
        bool closedInvitation;
    };
    // Closed invitations are 11, 12 and 15 but not 14, so a plain range check would fail here.
    // Matching is case-sensitive: "Finished" gives -1.
    const std::map<std::string, Case> cases = {
        {"waiting_on_random", {0, false}}, {"waiting_on_invite", {10, false}}, {"invite_rejected", {11, true}},
        {"invite_cancelled", {12, true}},  {"invite_filtered", {14, false}},   {"invite_dropped", {15, true}},
        {"initializing", {20, false}},     {"in_progress", {30, false}},       {"finished", {100, false}},
        {"Finished", {-1, false}},         {"", {-1, false}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(matchStatusFromText(text), expected.status) << text;
        EXPECT_EQ(isClosedInvitation(expected.status), expected.closedInvitation) << text;
    }
    // The loop above covers only the rows written here; this one fails when a listed status has no
    // row.
    for (const MatchStatusText& listed : matchStatusTexts())
        EXPECT_TRUE(cases.count(listed.text)) << listed.text << ": a status without a row";
}
