/*
 * Holds the pause menu's texts and shown flag and passes the buttons and drawing on to an
 * installed table of links, which may be absent. The texts have to be configured before
 * initCommonPauseMenu, which otherwise reports a failed step. From then on the per-frame update
 * may toggle the menu and the draw step shows it. Throughout, the menu counts as shown only while
 * the pause key is on.
 */
#include "commonPauseMenu.h"

#include "commonState.h"

#include "platform/display/cp_screen.h"

#include <string>

namespace {

struct PauseMenu {
    bool configured = false;
    std::string title;
    std::string quitScene;
    std::string quitText;
    std::string resumeText;
    bool pauseKey = false;
    bool shown = false;
};

PauseMenu g_menu;
const CommonPauseMenuLinks* g_links = nullptr;

} // namespace

void setCommonPauseMenu(const char* title, const char* quitScene, const char* quitText, const char* resumeText)
{
    g_menu.configured = true;
    g_menu.title = title ? title : "";
    g_menu.quitScene = quitScene ? quitScene : "";
    g_menu.quitText = quitText ? quitText : "";
    g_menu.resumeText = resumeText ? resumeText : "";
}

void setCommonPauseMenuLinks(const CommonPauseMenuLinks* links)
{
    g_links = links;
}

// The pointers lead into g_menu's own strings, so they hold only until the next
// setCommonPauseMenu.
CommonPauseMenuConfig getCommonPauseMenuConfig()
{
    return {g_menu.title.c_str(), g_menu.quitScene.c_str(), g_menu.quitText.c_str(), g_menu.resumeText.c_str()};
}

void setCommonPauseKey(bool on)
{
    g_menu.pauseKey = on;
    if (!on)
        showCommonPauseMenu(false);
}

bool isCommonPauseKey()
{
    return g_menu.pauseKey;
}

bool isCommonPauseMenuShown()
{
    return g_menu.shown;
}

void showCommonPauseMenu(bool shown)
{
    // With the key off a request to show becomes a hide, and the links are told the result.
    g_menu.shown = shown && g_menu.pauseKey;
    if (g_links)
        g_links->show(g_menu.shown);
}

void initCommonPauseMenu()
{
    if (!g_menu.configured) {
        failCommonStep("initPauseMenu");
        return;
    }
    g_menu.shown = false;
    if (g_links)
        g_links->init();
}

void updateCommonPauseMenu(double seconds)
{
    if (!g_menu.pauseKey)
        g_menu.shown = false;
    else if (commonState().switches.debugKeys && cp_getShake())
        showCommonPauseMenu(!g_menu.shown);
    if (g_menu.shown && g_links)
        g_links->update(seconds);
}

void drawCommonPauseMenu()
{
    if (g_menu.pauseKey && g_menu.shown && g_links)
        g_links->draw();
}

void freeCommonPauseMenu()
{
    if (g_links)
        g_links->free();
}
