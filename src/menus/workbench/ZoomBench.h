// The developer's workbench "ZOOMBENCH" for scripted-interface projects. No menu leads here:
// the console's "SCENE ZOOMBENCH" does, and Escape goes back to the title. While it is current
// it runs an interface root of its own, apart from the game's, loaded from a project of its
// work folder (its console configuration "zoombench_console.cfg" names the folder and the
// file); it logs that root's alarms, turns, scales and moves the object under the pointer with
// the wheel while SCROLL LOCK is held, prints its attributes on F2, points the object inspector
// at its root, and adds the console commands CREATE_PROJECT and INSTALL_DEMOS. Game thread only.
#pragma once

#include "scene/Scene.h"

#include <memory>

class SpriteSheet;
class Zoom;

class ZoomBench : public Scene {
public:
    ZoomBench();
    ~ZoomBench() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override;
    void Resize() override;
    void OnRetranslate() override;
    int HandleEvent(const CP_EVENT& event) override;
    int ConsoleCommand(const char* line) override;

    Zoom& Root() { return *root; }

private:
    void AddCommands();
    void Manipulate(double designX, double designY);

    std::unique_ptr<Zoom> root;
    // SCROLL LOCK is held with the console closed: the wheel and the buttons work the object
    // under the pointer. Each change is logged.
    bool manipulating = false;
};

ZoomBench& getZoomBench();
// The view of the workbench's root at its next Init.
void setZoomBenchSpriteSheet(SpriteSheet* sheet);
