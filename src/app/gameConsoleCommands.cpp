/*
 * Registers two debug console commands and runs the lines typed for them. A line is read as up to
 * three words; one that is neither command goes to the scene manager, whose answer decides whether
 * it counts as handled.
 */
#include "gameConsoleCommands.h"
#include "playableScene.h"

#include "platform/cp_log.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "text/console/CommandConsole.h"
#include "text/console/commonConsoleOverlay.h"

#include <sstream>
#include <string>
#include <strings.h>

namespace {

bool g_handlerAdded = false;

void reply(const std::string& text)
{
    getCommonConsole().Print(text.c_str());
}

} // namespace

void registerGameConsoleCommands()
{
    CommandConsole& console = getCommonConsole();
    console.AddCommand("RESTART", "restarts the game from the first scene",
                       "restarts the game from the first scene\n\nRESTART\n");
    console.AddCommand("SCENE", "jumps to requested scene", "jumps to requested scene\n\nSCENE [name]\n");
    // The help above is added on every call, but the handler only on the first, so that one typed
    // line does not run twice.
    if (!g_handlerAdded) {
        console.AddLineHandler(runGameConsoleCommand, false);
        g_handlerAdded = true;
    }
}

bool runGameConsoleCommand(const char* line)
{
    std::istringstream words(line ? line : "");
    std::string command, name, extra;
    words >> command >> name >> extra;
    if (strcasecmp(command.c_str(), "RESTART") == 0 && name.empty()) {
        getSceneManager().SwitchTo("INTRO2");
        return true;
    }
    // RESTART followed by another word also gets here, and so goes to the scene manager.
    if (strcasecmp(command.c_str(), "SCENE") != 0)
        return getSceneManager().ConsoleCommand(line) != 0;
    if (name.empty() || !extra.empty()) {
        reply("\nSCENE [name]\n");
        return true;
    }
    if (!findScene(name.c_str())) {
        reply("\nNo scene is named " + name + "\n");
        return true;
    }
    getSceneManager().SwitchTo(playableScene(name.c_str()));
    return true;
}
