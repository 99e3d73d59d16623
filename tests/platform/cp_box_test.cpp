#include "platform/cp_box.h"
#include "platform/cp_app.h"
#include "platform/cp_device.h"

#include "support/TempFolders.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

TEST(Boxes, HeadlessBoxesAreLoggedAndAnsweredFromTheSetting)
{
    TempFolders folders;
    unsetenv("KELVADOR_BOX_ANSWER");
    const CP_BOX quit = {"Quit?", "Really quit?", {"Yes", nullptr, "No"}, 3};
    EXPECT_EQ(cp_questionBox(quit), 1);
    setenv("KELVADOR_BOX_ANSWER", "3", 1);
    EXPECT_EQ(cp_questionBox(quit), 3);
    setenv("KELVADOR_BOX_ANSWER", "2", 1);
    EXPECT_EQ(cp_questionBox(quit), 1)
        << "an answer naming a missing button falls back to the first";
    unsetenv("KELVADOR_BOX_ANSWER");
    cp_messageBox("Note", "Saved.", true);
    EXPECT_FALSE(cp_messageBoxActive());
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Box \"Quit?\": Really quit? (answered No)"), std::string::npos);
    EXPECT_NE(log.find("Box \"Note\": Saved. (answered Continue)"), std::string::npos);
}

TEST(Boxes, AnInstalledPresenterGetsTheButtons)
{
    const char* seen[3] = {};
    cp_setBoxPresenter([&](const CP_BOX& box) {
        for (int i = 0; i < 3; ++i)
            seen[i] = box.buttons[i];
        return 3;
    });
    EXPECT_EQ(cp_questionBox({"t", "x", {"A", nullptr, "C"}, 3}), 3);
    EXPECT_STREQ(seen[0], "A");
    EXPECT_EQ(seen[1], nullptr);
    EXPECT_STREQ(seen[2], "C");
    cp_setBoxPresenter(nullptr);
}

// A desktop that cannot show a box (a bare X server has no core fonts) answers 0: the game's own
// box takes over, on the asking thread for a question, and at the next call of
// cp_showUnshownBoxes for a message that did not wait. Without a fallback the cancel button answers.
TEST(Boxes, ABoxTheDesktopCannotShowGoesToTheGamesOwn)
{
    cp_setBoxPresenter([](const CP_BOX&) { return 0; });
    std::vector<std::string> drawn;
    cp_setBoxFallback([&](const CP_BOX& box) {
        drawn.push_back(std::string(box.title) + ": " + box.text + " [" + box.buttons[0] + "]");
        return box.buttons[2] ? 3 : 1;
    });
    EXPECT_EQ(cp_questionBox({"Log In", "Wrong password.", {"Retry", nullptr, "Cancel"}, 3}), 3);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "Log In: Wrong password. [Retry]");

    cp_messageBox("Connection Failed", "Unable to reach game service.", false);
    EXPECT_EQ(drawn.size(), 1u) << "a message that does not wait is drawn by the game thread's next frame";
    cp_showUnshownBoxes();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1], "Connection Failed: Unable to reach game service. [Continue]");
    EXPECT_FALSE(cp_messageBoxActive());
    cp_showUnshownBoxes();
    EXPECT_EQ(drawn.size(), 2u) << "each box once";

    cp_setBoxFallback(nullptr);
    EXPECT_EQ(cp_questionBox({"Quit?", "Really quit?", {nullptr, "Yes", "No"}, 3}), 3);
    cp_setBoxPresenter(nullptr);
}

// A run with no display may have the game draw its box (KELVADOR_BOX_FRAMES): on the game thread
// the game's box shows, each of its frames runs the shell's frame, and once the frames given ran
// out unanswered the scripted answer takes over. A box asked elsewhere, or without the setting,
// is answered at once.
TEST(Boxes, ARunWithNoDisplayDrawsTheGamesBoxForTheFramesGiven)
{
    struct Case {
        const char* frames;  // KELVADOR_BOX_FRAMES, null for none
        bool gameThread;     // asked on the game thread
        int pressedAt;       // the box's frame at which a button is pressed, 0 for never
        int drawnFrames;     // frames the game's box showed
        int answer;
    } cases[] = {
        {"1000", true, 5, 5, 2},
        {"3", true, 0, 3, 3},
        {"3", true, 4, 3, 3},
        {nullptr, true, 1, 0, 3},
        {"nonsense", true, 1, 0, 3},
        {"1000", false, 1, 0, 3},
    };
    setenv("KELVADOR_BOX_ANSWER", "3", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frames ? c.frames : "unset") + (c.gameThread ? ", game thread" : ", other thread"));
        if (c.frames)
            setenv("KELVADOR_BOX_FRAMES", c.frames, 1);
        else
            unsetenv("KELVADOR_BOX_FRAMES");
        int passes = 0, drawn = 0;
        cp_setBoxFramePass([&] { ++passes; });
        cp_setBoxFallback([&](const CP_BOX&) {
            while (cp_boxFrame())
                if (++drawn == c.pressedAt)
                    return 2;
            ++drawn;
            return 0;
        });
        int answer = 0;
        cp_markGameThread();
        const CP_BOX quit = {"Quit?", "Really quit?", {"Yes", "Wait", "No"}, 3};
        if (c.gameThread)
            answer = cp_questionBox(quit);
        else
            std::thread([&] { answer = cp_questionBox(quit); }).join();
        cp_releaseGameThread();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(drawn, c.drawnFrames);
        EXPECT_EQ(passes, c.drawnFrames) << "each frame of the box is a frame of the shell";
    }
    cp_setBoxFallback(nullptr);
    cp_setBoxFramePass(nullptr);
    unsetenv("KELVADOR_BOX_FRAMES");
    unsetenv("KELVADOR_BOX_ANSWER");
}

TEST(Device, LanguageIsTheFirstTwoLetterCode)
{
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de-AT", 1);
    EXPECT_EQ(cp_getLanguage(), "de");
    setenv("LANG", "fil_PH.UTF-8", 1);
    EXPECT_EQ(cp_getLanguage(), "de") << "a three-letter code keeps the previous one";
    setenv("LANGUAGE", "fr:en", 1);
    EXPECT_EQ(cp_getLanguage(), "fr");
    unsetenv("LANGUAGE");
    EXPECT_NE(std::string(cp_getOSVersion()).find(','), std::string::npos);
    EXPECT_GT(std::string(cp_getDeviceModel()).size(), 0u);
}

TEST(Device, TextsAreTheSameOnEveryThread)
{
    const std::string model = cp_getDeviceModel();
    const std::string version = cp_getOSVersion();
    const std::string language = cp_getLanguage();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 100; ++n)
                if (model != cp_getDeviceModel() || version != cp_getOSVersion() || language != cp_getLanguage())
                    ++mismatches;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches, 0);
}
