/*
 * Hands the common debug windows to the shared DebugTools registry, each under a short name with
 * its draw callback and a help text, and readies the state that the texture browser, the memory
 * editor and the console window work on. The byte-count formatter at the end serves the labels of
 * the two texture windows.
 */
#include "serviceTools.h"

#include "debug/console/DebugConsoleWindow.h"
#include "debug/DebugTools.h"

#include "core/textFormat.h"
#include "platform/cp_app.h"
#include "text/console/commonConsoleOverlay.h"

#include <cstdio>

void registerCommonServiceTools()
{
    cp_assertGameThread("registerCommonServiceTools");
    DebugTools& tools = getDebugTools();
    tools.RegisterTool("hotkeys", hotkeysDBToolCallback, "Shows common keyboard shortcuts");
    tools.RegisterTool("console_help", consoleHelpDBToolCallback,
                       "Shows help for all commands available in debug console");
    tools.RegisterTool("vidmem_watch", vidmemWatchDBToolCallback,
                       "video memory watch HUD, for real-time tracking of total video RAM used");
    tools.RegisterTool("texbrowser", texBrowserDBToolCallback,
                       "real-time texture handle browser, for reviewing all active textures in video memory");
    // Puts the browser back on the first texture, so a repeated registration also forgets the
    // earlier selection.
    setTextureBrowserSelection(0);
    tools.RegisterTool("memedit", memEditDBToolCallback,
                       "mini memory editor, for watching memory and editting it in real-time");
    prepareMemoryEditorSample();
    tools.RegisterTool("time_ctrl", timeCtrlDBToolCallback, "Controls for rate of time and freeze mode.");
    tools.RegisterTool("device_resolution", deviceResolutionDBToolCallback,
                       "common device resolutions, easy push-button switching for fast testing");
    tools.RegisterTool("debug_console", debugConsoleDBToolCallback, "ImGUI based Debug Console.");
    attachDebugConsoleWindow(getCommonConsole());
}

std::string describeByteCount(int bytes)
{
    char digits[32];
    formatThousands(bytes, digits, sizeof digits);
    char text[96];
    // The divisor is a double, so the megabytes keep their fraction: 1572864 bytes end in "(1.50
    // MB)". Only a count of exactly 1 takes the singular.
    std::snprintf(text, sizeof text, "%s %s (%.2f MB)", digits, bytes == 1 ? "byte" : "bytes", bytes / 1048576.0);
    return text;
}
