// A quit never answers a question for the player: every question the game asks, on every way a
// box reaches the player, is answered with its button that does nothing once the game quits.
#include "SdlBox.h"

#include "game/questions/gameQuestions.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"

#include "support/TempFolders.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Path {
    const char* name;
    // Installs the box's way; the quit comes where the way lets it (before the question, or in
    // the frames of the game's drawn box).
    std::function<void(bool& quitting)> install;
};

} // namespace

TEST(BoxQuit, EveryQuestionIsAnsweredWithItsButtonThatDoesNothingWhenTheGameQuits)
{
    TempFolders folders;
    // The game's own box stands in as runGameBox answers a quit: unanswered, after a few frames.
    const auto drawnUntilTheQuit = [](bool& quitting) {
        cp_setBoxFallback([&quitting](const CP_BOX&) {
            for (int frame = 1; cp_boxFrame(); ++frame) {
                if (frame == 3)
                    quitting = true;
                if (quitting)
                    return 0;
            }
            return 0;
        });
    };
    const Path paths[] = {
        {"asked as the game quits, with no display",
         [](bool& quitting) {
             quitting = true;
             cp_setBoxPresenter([](const CP_BOX& box) {
                 ADD_FAILURE() << "the desktop shows " << box.title;
                 return 1;
             });
         }},
        {"asked as the game quits in a run whose scripted answer acts",
         [](bool& quitting) {
             quitting = true;
             setenv("KELVADOR_BOX_ANSWER", "1", 1);
         }},
        {"the game's box of a run with no display, quit while it waits",
         [&](bool& quitting) {
             setenv("KELVADOR_BOX_FRAMES", "1000", 1);
             setenv("KELVADOR_BOX_ANSWER", "1", 1);
             drawnUntilTheQuit(quitting);
         }},
        {"the game's box in a window whose desktop cannot show one, quit while it waits",
         [&](bool& quitting) {
             cp_setBoxPresenter([](const CP_BOX&) { return 0; });
             drawnUntilTheQuit(quitting);
         }},
    };
    int count = 0;
    const GameQuestionRecord* questions = gameQuestions(&count);
    cp_markGameThread();
    for (const Path& path : paths) {
        for (int i = 0; i < count; ++i) {
            const GameQuestionRecord& question = questions[i];
            SCOPED_TRACE(std::string(question.box.title) + ", " + path.name);
            ASSERT_EQ(int(question.question), i) << "the list is in the order of its names";
            ASSERT_NE(question.act, question.box.cancel);
            bool quitting = false;
            cp_setBoxQuitTest([&quitting] { return quitting; });
            path.install(quitting);
            EXPECT_FALSE(askGameQuestion(question.question, "Bob"));
            cp_setBoxPresenter(nullptr);
            cp_setBoxFallback(nullptr);
            cp_setBoxQuitTest(nullptr);
            unsetenv("KELVADOR_BOX_FRAMES");
            unsetenv("KELVADOR_BOX_ANSWER");
            const std::string log = readTextFile(folders.Save("log.txt"));
            const size_t line = log.find(std::string("Box \"") + question.box.title + "\": ");
            const std::string answered = std::string("(answered ") + question.box.buttons[question.box.cancel - 1] +
                                         ", as the game quits)";
            EXPECT_TRUE(line != std::string::npos && log.find(answered, line) < log.find('\n', line)) << log;
            std::remove(folders.Save("log.txt").c_str());
        }
    }
    cp_releaseGameThread();
}

// The desktop's box: Return answers the first button and Escape the one that does nothing, and a
// box closed by its own close button answers that one too, not the game's drawn box.
TEST(BoxQuit, TheDesktopsBoxCancelsWithEscapeAndItsCloseButton)
{
    int count = 0;
    const GameQuestionRecord* questions = gameQuestions(&count);
    for (int i = 0; i < count; ++i) {
        const CP_BOX& box = questions[i].box;
        SCOPED_TRACE(box.title);
        SDL_MessageBoxButtonData buttons[3] = {};
        ASSERT_EQ(sdlBoxButtons(box, buttons), 2);
        for (int b = 0; b < 2; ++b) {
            EXPECT_EQ(buttons[b].buttonid, b + 1);
            EXPECT_STREQ(buttons[b].text, box.buttons[b]);
            EXPECT_EQ((buttons[b].flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) != 0, b == 0);
            EXPECT_EQ((buttons[b].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) != 0, b + 1 == box.cancel);
        }
        EXPECT_EQ(sdlBoxAnswer(box, 0, -1), box.cancel) << "closed without a button";
        EXPECT_EQ(sdlBoxAnswer(box, 0, questions[i].act), questions[i].act);
        EXPECT_EQ(sdlBoxAnswer(box, -1, -1), 0) << "not shown: the game draws it";
    }
}
