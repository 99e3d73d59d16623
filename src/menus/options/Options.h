// The scene "OPTIONS", the scripted options screen: its whole look is the layout
// "zoom\options.xml", and the two talk through alarms. The layout's buttons send one-word
// alarms that this scene acts on; whenever a setting changes, the scene sends a state alarm
// (a name and values separated by spaces) from which the layout's scripts update their
// widgets. It covers sound effects and music, brightness, language, fullscreen and its size,
// native resolution, vertical sync, the interface mode, the video driver, the author's words and
// the credits, links, the clear-progress question and the support mail. No menu leads here
// ("SCENE OPTIONS" in the console does); it leaves for the title. Game thread only.
#pragma once

#include "scene/Scene.h"

#include <string>
#include <vector>

class Options : public Scene {
public:
    // What the layout shows, as last sent to it.
    struct Shown {
        bool wave = false;
        int waveVolume = 0;
        bool music = false;
        int musicVolume = 0;
        double brightness = 0;
        int language = 0;
        bool fullscreen = false;
        int fullscreenMode = -1;
        bool nativeResolution = false;
        bool vsync = false;
        int guiMode = 0;
        int renderer = 0;
    };

    // A row of ON and OFF buttons: what a click asks the platform for, what the platform then
    // has, the layout's copy of it, and the state alarm that shows it.
    struct SwitchRow {
        const char* stem; // the buttons "options_STEM_onbutton" and "options_STEM_offbutton"
        void (*set)(bool on);
        bool (*live)();
        bool Shown::*shown;
        void (Options::*sendState)();
    };
    static const std::vector<SwitchRow>& SwitchRows();

    Options();
    ~Options() override;

    void Init() override;
    void Reset() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}
    void Resize() override;
    void OnRetranslate() override;
    int HandleEvent(const CP_EVENT& event) override;
    void OnAlarm(const char* name) override;

    // The state alarms, each as the layout reads it.
    void SendSoundEffectsState();
    void SendMusicState();
    void SendBrightnessState();
    void SendLanguageState();
    void SendFullscreenState();
    void SendFullscreenSizeState();
    void SendNativeResolutionState();
    void SendVsyncState();
    void SendUserInterfaceState();
    void SendVideoDriverState();

    // Sends the state alarm of every live value that differs from what the layout shows.
    void RefreshShownValues();
    void SetAboutTheAuthorText();
    void SetCreditsText();

    const Shown& GetShown() const { return shown; }
    int GetCurrentFullscreenMode() const { return currentFullscreenMode; }
    int GetPendingFullscreenMode() const { return pendingFullscreenMode; }
    int GetPendingGuiMode() const { return pendingGuiMode; }
    int GetPendingRenderer() const { return pendingRenderer; }

private:
    void SnapshotShownValues();
    void Send(const std::string& alarm);
    void SelectLanguage(int index);
    void StepFullscreenMode(int direction);
    void ApplyFullscreenMode();
    void StepGuiMode(int direction);
    void StepRenderer(int direction);
    void PushHotKey(int key);
    bool OnSwitchAlarm(const std::string& word);
    bool OnSoundAlarm(const std::string& word);
    bool OnDisplayAlarm(const std::string& word);
    bool OnModeAlarm(const std::string& word);
    bool OnPageAlarm(const std::string& word);

    int currentFullscreenMode = -1;
    int pendingFullscreenMode = -1;
    int pendingGuiMode = 0;
    int pendingRenderer = 0;
    Shown shown;
};

Options& getOptions();
