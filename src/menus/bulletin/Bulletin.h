// The scene "BULLETIN": the maker's news page. Its content, the interface document
// "content.xml" of the bulletin folder (downloaded, else the copy that ships with the game),
// is loaded as plain data without its scripts into the scrolling viewer of the layout
// "zoom\bulletin.xml". Content objects flagged as links (urlFlag="TRUE" and a url) open
// their address in the browser when clicked: their handler reads the address as data when it
// runs, and only http and https addresses are opened. Showing the screen marks the bulletin
// as seen. The title's NEWS button leads here; Escape and the back button go back. Game
// thread only.
#pragma once

#include "scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

class ZmlProject;

class Bulletin : public Scene {
public:
    Bulletin();
    ~Bulletin() override;

    void Init() override;
    void Reset() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}
    void OnRetranslate() override;
    int HandleEvent(const CP_EVENT& event) override;
    void OnAlarm(const char* name) override;

    // Replaces the content with the document at the path; false when it does not load.
    bool LoadContent(const std::string& path);

private:
    void DestroyContent();
    // A downloaded content refused while it is shown (its work past its share) gives way to the
    // content that ships with the game.
    void ReplaceRefusedContent();

    // The records of the loaded content documents: the moved content still points at them,
    // so they live until the content that came with them is gone.
    std::vector<std::unique_ptr<ZmlProject>> contentProjects;
    std::string contentPath;
};

Bulletin& getBulletin();
