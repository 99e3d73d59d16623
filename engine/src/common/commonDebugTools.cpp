/*
 * Holds the installed hook table and the start-up settings at file level, for the other common
 * services to read through the getters.
 */
#include "commonDebugTools.h"

namespace {

const CommonDebugToolHooks* g_debugToolHooks = nullptr;
CommonDebugToolSettings g_settings;

} // namespace

void setCommonDebugToolHooks(const CommonDebugToolHooks* hooks)
{
    g_debugToolHooks = hooks;
}

const CommonDebugToolHooks* getCommonDebugToolHooks()
{
    return g_debugToolHooks;
}

void setCommonDebugMode(bool on)
{
    g_settings.debugMode = on;
}

void setCommonDBToolsOptions(bool aboutTool, bool consoleCommand)
{
    g_settings.aboutTool = aboutTool;
    g_settings.consoleCommand = consoleCommand;
}

void setCommonDBToolsEnabled(bool on)
{
    g_settings.enabled = on;
    // Otherwise the value is only recorded; switching debug mode on later does not pass it on.
    if (g_settings.debugMode && g_debugToolHooks)
        g_debugToolHooks->setEnabled(on);
}

const CommonDebugToolSettings& getCommonDebugToolSettings()
{
    return g_settings;
}
