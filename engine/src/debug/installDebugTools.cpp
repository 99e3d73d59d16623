/*
 * Connects the debug tools to the common services through one table of hooks. Events pass through
 * the interface first, then the tool registry, then the zoom viewer, and stop at the first that
 * takes them. A frame gets its time in update and is drawn and closed in draw.
 */
#include "installDebugTools.h"

#include "debug/console/DebugConsoleWindow.h"
#include "DebugTools.h"
#include "commonDBTools.h"
#include "commonImGui.h"
#include "debug/service/serviceTools.h"
#include "zoomview/ZoomViewer.h"

#include "common/commonDebugTools.h"
#include "text/console/commonConsoleOverlay.h"

namespace {

// The registry is set up only in debug mode; registration fills its table in every mode.
void init()
{
    initCommonImGui();
    const CommonDebugToolSettings& settings = getCommonDebugToolSettings();
    DebugTools& tools = getDebugTools();
    if (settings.debugMode) {
        tools.Init();
        tools.SetConsole(&getCommonConsole());
        tools.SetAboutTool(settings.aboutTool);
        tools.SetConsoleCommandEnabled(settings.consoleCommand);
        tools.SetEnabled(settings.enabled);
    }
    registerCommonDBTools();
    registerCommonServiceTools();
}

bool handleEvent(const CP_EVENT& event)
{
    // The interface sees each event first; one it captures goes no further.
    if (translateCommonImGuiEvent(event) && isCommonImGuiCapturing(event))
        return true;
    return getDebugTools().HandleEvent(event) || zoomViewerHandleEvent(event);
}

void update(double delta)
{
    addCommonImGuiFrameTime(delta);
    applyChosenDeviceResolution();
    updateCommonDBTools(delta);
}

void draw()
{
    // The tools need an open frame, while the closing call is made either way.
    if (isCommonImGuiFrameOpen())
        getDebugTools().Draw();
    endCommonImGuiFrame();
}

bool consoleCommand(const char* line)
{
    return getDebugTools().ConsoleCommand(line);
}

void setEnabled(bool on)
{
    getDebugTools().SetEnabled(on);
}

void reformat()
{
    forgetCommonImGuiFontTexture();
    restoreCommonDBToolsGraphics();
}

// The console was built again and lost its listeners, handlers and commands.
void resize()
{
    invalidateCommonImGuiFontTexture();
    getDebugTools().RestoreConsoleCommand();
    attachDebugConsoleWindow(getCommonConsole());
}

// The tools are released while the interface still exists, and the registry shuts down last.
void terminate()
{
    detachDebugConsoleWindow(getCommonConsole());
    terminateCommonDBTools();
    shutdownCommonImGui();
    getDebugTools().Shutdown();
}

// Filled by position, so the order must follow the struct's fields. Only its address is handed
// over, hence the static lifetime.
const CommonDebugToolHooks kHooks = {init, handleEvent, update, draw, consoleCommand,
                                     setEnabled, reformat, resize, terminate};

} // namespace

void installCommonDebugTools()
{
    setCommonDebugToolHooks(&kHooks);
}
