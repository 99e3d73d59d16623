#include "commonDebugTools.h"

namespace {

const CommonDebugToolHooks* g_hooks = nullptr;
CommonDebugToolSettings g_settings;

} // namespace

void setCommonDebugToolHooks(const CommonDebugToolHooks* hooks)
{
    g_hooks = hooks;
}

const CommonDebugToolHooks* getCommonDebugToolHooks()
{
    return g_hooks;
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
    if (g_settings.debugMode && g_hooks)
        g_hooks->setEnabled(on);
}

const CommonDebugToolSettings& getCommonDebugToolSettings()
{
    return g_settings;
}
