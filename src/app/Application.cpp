#include "Application.h"

#include "graphics/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/cp_input.h"
#include "platform/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/cp_screen.h"

#include <atomic>

namespace {

std::atomic<bool> g_quitRequested{false};

// The screen size at the end of the previous frame (none before the first, so it never draws)
// and whether that frame's present failed.
int g_lastScreenWidth = -1;
int g_lastScreenHeight = -1;
bool g_presentFailed = false;

void drawFrame()
{
    const bool stable = cp_getScreenWidth() == g_lastScreenWidth && cp_getScreenHeight() == g_lastScreenHeight;
    const bool updated = true; // every frame counts as updated until the frame timer exists
    if (stable && (updated || g_presentFailed) && cp_getGraphicsMode() == CP_GRAPHICS_OPENGL) {
        if (cp_3d_getTextureCount() == 0)
            cp_reformatGraphics();
        // No scene draws yet: the frame is cleared.
        cp_3d_clear(0, 0, 0, 1);
        if (cp_3d_isReady())
            cp_3d_beginFrame();
        g_presentFailed = !cp_3d_present();
    }
    g_lastScreenWidth = cp_getScreenWidth();
    g_lastScreenHeight = cp_getScreenHeight();
}

// Services that later parts of the engine bring in; start-up names them instead of
// pretending they ran.
const char* const kAbsentServices =
    "engine settings store, service keys, main settings, frame timer, common services, "
    "sprite sheets and banks, fonts, sounds, scripted interface, weapon scripting, scenes";

} // namespace

void requestQuit()
{
    g_quitRequested = true;
}

void initApplication()
{
    cp_setAppName("Kelvador HD");
    cp_switchGraphicsMode(CP_GRAPHICS_OPENGL);
    g_quitRequested = false;
}

void startGame()
{
    cp_log("Start-up: not yet available: %s\n", kAbsentServices);
    cp_inputEnable(1);
    cp_flushInput();
}

void doFrame()
{
    CP_EVENT event;
    while (cp_getEvent(&event))
        cp_inputFeedEvent(event);

    drawFrame();

    if (g_quitRequested) {
        terminateGame();
        cp_quit();
    }
}

void terminateGame()
{
    cp_log("Game: terminated\n");
}
