// The scene "MOREGAMES": the maker's other games from the more-games catalogue (catalog.h),
// laid out by the scripted layout "zoom\moregames.xml". The layout holds a prototype entry
// that the scene copies once per listed game into a scrolling container, filling in its
// pictures, texts, platform list and store badge; the badge's alarm opens the game's store
// page in the browser. Showing the screen marks every catalogue game as seen. The title's
// MORE GAMES button leads here; Escape and the back button go back. Game thread only.
#pragma once

#include "scene/Scene.h"

#include <string>
#include <vector>

class ZObject;

class MoreGames : public Scene {
public:
    struct GameEntry {
        ZObject* platformText = nullptr; // in this game's copy of the prototype; not owned
        std::string formatText;          // its text as the copy had it, untranslated
        std::vector<std::string> osNames;
    };

    MoreGames();
    ~MoreGames() override;

    void Init() override;
    void Reset() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}
    void Resize() override {}
    void OnRetranslate() override;
    int HandleEvent(const CP_EVENT& event) override;
    void OnAlarm(const char* name) override;

    // Fills the container from the catalogue at the path; false (nothing changed) when the
    // catalogue cannot be read.
    bool BuildGameList(const std::string& path);
    void UpdatePlatformTexts();
    const std::vector<GameEntry>& Entries() const { return entries; }

private:
    std::vector<GameEntry> entries;
    bool translatorReplaced = false;
};

MoreGames& getMoreGames();
