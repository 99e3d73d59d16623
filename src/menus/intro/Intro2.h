// The scene "INTRO2", the first after start-up: six and a half seconds of demo-style animation
// on the 1920 x 1080 HD sheet. A globe rises into place and bounces, copper bars scroll behind
// its cut-out letters, a "presents" line slides up and waves like a flag, the creator texts of
// the layout "zoom\intro2.xml" appear, and the picture sways as a reflection at the bottom.
// Then the title follows; a touch, a mouse button, Space or Escape goes there at once.
// Game thread only.
#pragma once

#include "ImageRoller.h"

#include "graphics/vector/GridMesh.h"
#include "scene/Scene.h"
#include "scene/ViewAnimator.h"

#include <vector>

class Image;
class ZObject;

class Intro2 : public Scene {
public:
    static constexpr int kCopperBars = 16;
    static constexpr double kEventTimes[8] = {0, 0.25, 0.98, 1.85, 2.28, 2.5, 5.0, 6.5};

    // The globe's motion: it starts this far below its place, moving up.
    static constexpr double kGlobeStartY = 687.2727272727273, kGlobeStartSpeed = -600, kGlobeGravity = -1400;
    static constexpr double kGlobeBounce = 0.43;
    static constexpr double kPresentsStartY = 270, kPresentsSpeed = 295;
    static constexpr double kFadeTime = 1.25;

    Intro2();
    ~Intro2() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override;
    void Resize() override;
    int HandleEvent(const CP_EVENT& event) override;
    int ConsoleCommand(const char*) override { return 0; }

    // One fixed step: the timeline's events, then every animation.
    void Step(double dt);

    int GetTimelineIndex() const { return timelineIndex; }
    double GetTimelineClock() const { return timelineClock; }
    double GetGlobeY() const { return globeY; }
    int GetGlobeBounces() const { return globeBounces; }
    double GetPresentsY() const { return presentsY; }
    bool AreCopperBarsOn() const { return copperBarsOn; }
    double GetFadeAlpha() const;
    const std::vector<ImageRoller>& GetCopperBars() const { return copperBars; }

private:
    void RunTimeline(double dt);
    void FireEvent(int index);
    void StepGlobe(double dt);
    void WaveFlag(double dt);
    void WaveReflection(double dt);
    void SetUpCopperBars();
    void BuildMeshes();
    void ActivateText(ZObject* text);
    void DrawGlobeTarget();
    void DrawPresentsTarget();
    void MaskOutsideGlobe(double px, double py) const;

    int timelineIndex = 0;
    double timelineClock = 0;
    ZObject* fader = nullptr;
    ZObject* creatorHeadline = nullptr;
    ZObject* creatorTexts[3] = {};
    Image* globe = nullptr;
    Image* stencil = nullptr;
    Image* letters = nullptr;
    Image* presents = nullptr;
    bool globeActive = false;
    double globeX = 0, globeY = kGlobeStartY, globeSpeed = kGlobeStartSpeed;
    int globeBounces = 0;
    bool presentsActive = false;
    double presentsX = 0, presentsY = kPresentsStartY;
    GridMesh flagMesh;
    double flagPhase = 0, flagAccumulator = 0;
    GridMesh reflectionMesh;
    double reflectionPhase = 0, reflectionAccumulator = 0;
    std::vector<ImageRoller> copperBars;
    bool copperBarsOn = false;
    ViewAnimator fade;
    int stingSound = -1;
};

Intro2& getIntro2();
