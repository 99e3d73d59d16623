#include "Application.h"

#include "platform/cp_app.h"
#include "platform/cp_input.h"
#include "platform/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/cp_screen.h"

#include <atomic>

namespace {

std::atomic<bool> g_quitRequested{false};

// Services that later parts of the engine bring in; start-up names them instead of
// pretending they ran.
const char* const kAbsentServices =
    "engine settings store, service keys, main settings, frame timer, common services, drawing, "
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

    if (g_quitRequested) {
        terminateGame();
        cp_quit();
    }
}

void terminateGame()
{
    cp_log("Game: terminated\n");
}
