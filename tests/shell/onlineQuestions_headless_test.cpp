// A quit never answers a question of the online menu for the player, against the real backend
// server: each question is opened as a player opens it, the game draws its box (as it does in a
// window whose desktop cannot draw one) and the run quits while the box waits, by its frame limit
// or by SIGTERM. The server then shows that nothing was done: the invitation still waits, the
// match is still played and still listed, the friend and the session are still there.
#include "onlineDevices.h"

#include "game/questions/gameQuestions.h"

#include <csignal>
#include <map>
#include <set>

namespace online_questions {

// The game list's details panel: the middle and the right button of the selected match.
constexpr int kMiddleX = 611, kRightX = 716, kButtonY = 145;
// The friends screen's remove button, under the first friend.
constexpr int kRemoveX = 650, kRemoveY = 395;
// The game list has the server's matches well before this frame.
constexpr int kListReady = 300;

enum class Quit { AtTheFrameLimit, BySignal };

struct Row {
    Device* device;
    std::string events; // the taps that open the question
    int frames;         // the frame limit, some frames after the question opened
    Quit quit;
};

// A toolbar button that the screen it opens has nothing under: tapped again in case the first
// tap came before the list.
std::string tapTool(int x)
{
    MenuEvents events(kListReady);
    for (int i = 0; i < 3; ++i)
        events.tap(x, kToolY, 100);
    return events.str();
}

// Runs the row's menu with the game's own box, for many more frames than the run has, so that the
// quit comes while it waits; answers the run's log.
std::string quitWhileAsked(const Row& row, const GameQuestionRecord& question)
{
    setenv("KELVADOR_BOX_FRAMES", "100000", 1);
    std::string log;
    if (row.quit == Quit::AtTheFrameLimit) {
        log = menuRun(*row.device, row.events, row.frames);
    } else {
        writeTextFile(row.device->path("events.txt"), row.events);
        const auto game = row.device->start("--headless --size 800x480 --scene ONLINEMENU --frames 100000 --events " +
                                            row.device->path("events.txt"));
        const std::string shown = std::string("Box \"") + question.box.title + "\" drawn by the game";
        log = row.device->waitForLog(*game, shown);
        EXPECT_TRUE(has(log, shown)) << log;
        EXPECT_EQ(game->Terminate(kRunTimeoutSeconds), 0);
        log = row.device->file("log.txt");
    }
    unsetenv("KELVADOR_BOX_FRAMES");
    return log;
}

TEST(OnlineQuestionsFlow, AQuitWhileAQuestionWaitsDoesNothingOnTheServer)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("qa"), bob = uniqueName("qb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\ninvite " + ann + "\n"),
                    "Online: invite ok"));

    const std::map<GameQuestion, Row> rows = {
        {GameQuestion::RejectInvitation,
         {&annDevice, tapEvents(kListReady, kRightX, kButtonY), kListReady + 60, Quit::AtTheFrameLimit}},
        {GameQuestion::CancelInvite,
         {&bobDevice, tapEvents(kListReady, kMiddleX, kButtonY), 0, Quit::BySignal}},
        {GameQuestion::Forfeit, {&bobDevice, tapEvents(kListReady, kMiddleX, kButtonY), 0, Quit::BySignal}},
        {GameQuestion::Logout, {&bobDevice, tapTool(kLogoutToolX), kListReady + 260, Quit::AtTheFrameLimit}},
        {GameQuestion::DeleteMatch,
         {&bobDevice, tapEvents(kListReady, kMiddleX, kButtonY), kListReady + 60, Quit::AtTheFrameLimit}},
        {GameQuestion::DeleteFriend,
         {&bobDevice, tapTool(kFriendsToolX) + tapEvents(kListReady + 400, kRemoveX, kRemoveY), 0, Quit::BySignal}},
    };
    // Every question the game asks has a row, or asks nothing of the server: going to the
    // weapons, and the update page, are what the others act with.
    const std::set<GameQuestion> askNothingOfTheServer = {GameQuestion::InsufficientWeapons, GameQuestion::NewVersion,
                                                          GameQuestion::UpdateGame};
    int count = 0;
    const GameQuestionRecord* questions = gameQuestions(&count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(rows.count(questions[i].question) || askNothingOfTheServer.count(questions[i].question))
            << "the question \"" << questions[i].box.title << "\" has no row";

    // The rows in the order the match goes: the invitation, the match in play, the match over.
    const auto quit = [&](GameQuestion which) {
        const GameQuestionRecord& question = gameQuestion(which);
        SCOPED_TRACE(question.box.title);
        const std::string log = quitWhileAsked(rows.at(which), question);
        const std::string answered =
            std::string("(answered ") + question.box.buttons[question.box.cancel - 1] + ", as the game quits)";
        const size_t line = log.find(std::string("Box \"") + question.box.title + "\": ");
        EXPECT_TRUE(line != std::string::npos && log.find(answered, line) < log.find('\n', line)) << log;
    };
    quit(GameQuestion::RejectInvitation);
    quit(GameQuestion::CancelInvite);
    std::string log = annDevice.run("matches\naccept\n");
    EXPECT_TRUE(has(log, "status 10 turn 0 my turn against " + bob)) << "the invitation still waits\n" << log;
    EXPECT_TRUE(has(log, "Online: accept ok")) << log;

    quit(GameQuestion::Forfeit);
    quit(GameQuestion::Logout);
    log = bobDevice.run("matches\nforfeit\n");
    EXPECT_TRUE(has(log, "status 20 ")) << "the match is still played, and Bob still logged in\n" << log;
    EXPECT_TRUE(has(log, "Online: forfeit ok")) << log;

    quit(GameQuestion::DeleteMatch);
    quit(GameQuestion::DeleteFriend);
    log = bobDevice.run("matches\nfriends\n");
    EXPECT_TRUE(has(log, "status 100 ")) << log;
    EXPECT_FALSE(has(log, "(hidden)")) << "the match is still listed\n" << log;
    EXPECT_TRUE(has(log, "Online: friend " + ann)) << "the friend is still there\n" << log;
}

} // namespace online_questions
