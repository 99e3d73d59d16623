// The pause menu: a dimmed screen with a title and the buttons "Quit" (to a configured scene)
// and "Resume", toggled by the pause key while that key is switched on. While it shows, the
// frame gives the current scene no events and no updates. Its buttons and drawing belong to
// the scene layer, which installs them; the common services keep the texts and the state.
#pragma once

struct CommonPauseMenuConfig {
    const char* title;
    const char* quitScene;
    const char* quitText;
    const char* resumeText;
};

struct CommonPauseMenuLinks {
    void (*init)();
    // Enables and shows the buttons, or disables and hides them.
    void (*show)(bool shown);
    // Updates the buttons and acts on their clicks.
    void (*update)(double seconds);
    void (*draw)();
    void (*free)();
};

void setCommonPauseMenu(const char* title, const char* quitScene, const char* quitText, const char* resumeText);
// Installed by the scene layer (null removes them).
void setCommonPauseMenuLinks(const CommonPauseMenuLinks* links);
CommonPauseMenuConfig getCommonPauseMenuConfig();

// With the key off the menu never shows.
void setCommonPauseKey(bool on);
bool isCommonPauseKey();
bool isCommonPauseMenuShown();
void showCommonPauseMenu(bool shown);

// The initPauseMenu step, the per-frame update, the drawing and the release.
void initCommonPauseMenu();
void updateCommonPauseMenu(double seconds);
void drawCommonPauseMenu();
void freeCommonPauseMenu();
