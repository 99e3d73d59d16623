// Knows which scene is current, switches scenes by name at the next update, keeps a short
// history of earlier scenes for going back, and forwards the frame's calls to the current
// scene. Everything that wants another screen asks the manager by name; nothing holds a
// pointer to another scene. Game thread only.
#pragma once

#include "platform/input/cp_event.h"

#include <atomic>

class Scene;

class SceneManager {
public:
    static constexpr int kHistorySize = 63;

    // Plain data: the global manager needs no constructor run and outlives every scene.
    constexpr SceneManager() = default;

    // True when a scene of that name is registered and the switch is now pending; an unknown
    // name is logged and changes nothing.
    bool SwitchTo(const char* name);
    // Switches to the last scene of the history without recording the scene being left.
    bool Back();

    // "none" when there is no such scene.
    const char* GetCurrentSceneName() const;
    const char* GetNextSceneName() const;
    const char* GetPreviousSceneName() const;
    int GetHistoryCount() const { return historyCount; }
    // Oldest first; null outside the history.
    const Scene* GetHistoryScene(int index) const;

    // Applies a pending switch (the old scene's Terminate, then the new scene's Init), then
    // updates the current scene.
    void Update();

    // Each does nothing without a current scene.
    void Reset();
    void Terminate();
    void Draw();
    void ReformatGraphics();
    void Resize();
    void RedrawGraphics();
    void OnRetranslate();
    int HandleEvent(const CP_EVENT& event);
    void OnAlarm(const char* name);
    // The current scene's answer to a console line the console did not know (0: not handled).
    int ConsoleCommand(const char* line);

    // Drops every reference to a scene that is going away.
    void Forget(const Scene* scene);

    // The program ends at the end of the frame in which a scene (the title's escape key) or the
    // window's close button asked for it. The one call here that any thread may make.
    void RequestQuit() { quitRequested = true; }
    bool IsQuitRequested() const { return quitRequested; }
    void ClearQuitRequest() { quitRequested = false; }

private:
    void pushHistory(Scene* scene);

    Scene* current = nullptr;
    Scene* pending = nullptr;
    Scene* history[kHistorySize] = {};
    int historyCount = 0;
    std::atomic<bool> quitRequested{false};
};

SceneManager& getSceneManager();
