// Vertical sync through the views the shell installs: a desktop window's is its context's swap
// interval as SDL reports it (here SDL's offscreen driver, whose EGL takes an interval but never
// waits), asked on the thread that holds the context; a thread without it is refused by SDL, and
// a run with no display, or no view at all, has no refresh to wait for.
#include "HeadlessGlView.h"
#include "SdlGlView.h"

#include "platform/display/cp_display.h"
#include "support/TempFolders.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(SdlGlView, VsyncIsWhatTheWindowSystemReportsAndARefusalIsAnswered)
{
    TempFolders folders;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SdlGlView window;
    ASSERT_TRUE(window.Create("vsync", 64, 48));
    ASSERT_TRUE(window.initializeEAGL()) << SDL_GetError();
    HeadlessGlView headless(64, 48);

    struct Row {
        const char* what;
        CP_GLVIEW* view;
        bool otherThread; // asked from a thread that does not hold the window's context
        int onAnswer;     // what cp_setVsync(1) answers, and cp_getVsync then
        int offAnswer;    // what cp_setVsync(0) answers; cp_getVsync then answers 0
        const char* logged;
    } rows[] = {
        {"the window, from the thread that holds its context", &window, false, 1, 1, "vertical sync on (swap interval"},
        {"the window, from another thread", &window, true, 0, 0, "the desktop refuses the swap interval: "},
        {"a run with no display", &headless, false, 0, 1, "vertical sync cannot be turned on here; it is off"},
        {"no view", nullptr, false, 0, 1, "vertical sync cannot be turned on here; it is off"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cp_setGLView(row.view);
        const size_t logged = readTextFile(folders.Save("log.txt")).size();
        const auto ask = [&] {
            EXPECT_EQ(cp_setVsync(1), row.onAnswer);
            EXPECT_EQ(cp_getVsync(), row.onAnswer);
            EXPECT_EQ(SDL_GL_GetSwapInterval() != 0, row.onAnswer == 1) << "what SDL has";
            EXPECT_EQ(cp_setVsync(0), row.offAnswer);
            EXPECT_EQ(cp_getVsync(), 0);
            EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
        };
        if (row.otherThread)
            std::thread(ask).join();
        else
            ask();
        EXPECT_NE(readTextFile(folders.Save("log.txt")).substr(logged).find(row.logged), std::string::npos);
    }
    // The window and SDL stay until the process ends: the last GL window's end unloads the GL
    // driver, which ends a process that ThreadSanitizer watches.
    cp_setGLView(nullptr);
}
