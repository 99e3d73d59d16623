#include "app/gameBox.h"

#include "game/questions/gameQuestions.h"
#include "platform/cp_app.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_input.h"

#include <gtest/gtest.h>

namespace {

void pressKey(int key)
{
    CP_EVENT event = {};
    event.type = CP_EVENT_KEYDOWN;
    event.code = key;
    cp_pushEvent(&event);
}

} // namespace

// The game's own box, over every question the game asks: Return answers the first button and
// Escape the one that does nothing, whichever place that has; a quit while the box waits leaves
// it unanswered (0), for the asking side to answer with that same button, never the first.
TEST(GameBox, EscapeAndAQuitAnswerEveryQuestionWithTheButtonThatDoesNothing)
{
    cp_AppDelegate& app = cp_getAppDelegate();
    const int mode = app.graphicsMode;
    app.graphicsMode = CP_GRAPHICS_OPENGL;
    int count = 0;
    const GameQuestionRecord* questions = gameQuestions(&count);
    for (int i = 0; i < count; ++i) {
        const CP_BOX& box = questions[i].box;
        SCOPED_TRACE(box.title);
        pressKey(CP_KEY_ESCAPE);
        EXPECT_EQ(runGameBox(box, nullptr), box.cancel);
        pressKey(CP_KEY_RETURN);
        EXPECT_EQ(runGameBox(box, nullptr), 1);
        int frames = 0;
        EXPECT_EQ(runGameBox(box, [&] { return ++frames == 3; }), 0);
        EXPECT_EQ(frames, 3) << "the box waits until the quit";
    }
    app.graphicsMode = mode;
}
