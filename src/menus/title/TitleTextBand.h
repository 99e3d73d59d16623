// The title's text band near the bottom of the screen: a copyright line that later slides away
// while a message scrolls across, drawn into a render target of its own and shown through a
// grid mesh whose points orbit in a wave, so the band ripples like a flag; it fades in after the
// start. Laid out from the visible area of the 1920 x 1080 HD sheet; the band's own font sits on
// a sheet of its own. Game thread only.
#pragma once

#include "TitleEffect.h"

#include "graphics/vector/GridMesh.h"
#include "graphics/gles/RenderTarget.h"
#include "graphics/banks/SpriteSheet.h"
#include "scene/ViewAnimator.h"
#include "text/fonts/TTFont.h"
#include "text/views/TextTicker.h"

#include <string>
#include <vector>

class TitleTextBand {
public:
    static constexpr double kRippleStep = 0.05;
    static constexpr double kFadeDelay = 0.75, kFadeTime = 2;
    static constexpr double kScrollDelay = 11.25;
    static constexpr double kScrollAcceleration = 100, kScrollSpeed = 250; // design units per s (per s)

    // What the band keeps of its steps to take them again at another size; past that their
    // times are taken as one.
    static constexpr size_t kKeptSteps = 4096;

    // Lays the band out for the current screen and loads its font and texts.
    void SetUp();
    // Lays the band out for a new screen size and takes its steps so far again, so that it
    // shows what a band of that size would show at this moment.
    void Resize();
    void Free();
    void Step(double dt);
    // Draws the texts into the band's render target (at the start of every draw).
    void Render();
    // Draws the band through its mesh, tinted by the fade.
    void Draw();
    // The textures were lost: the sheet, the target and the mesh take new ones.
    void ReformatGraphics();
    // A new language: its font and texts; the copyright line comes back and slides away at once.
    void Retranslate();

    // The fade's alpha, which the title's credits follow.
    double GetFadeAlpha() const { return fade.GetValue(kAlpha); }
    bool IsFading() const { return fade.IsRunning(); }
    double GetSlide() const { return slide; }
    double GetWidth() const { return width; }
    const TitleEffect& GetEffect() const { return effect; }
    const std::string& GetCopyright() const { return copyright; }
    const std::string& GetScroller() const { return scroller; }
    const std::string& GetFontFile() const { return fontFile; }

private:
    static constexpr int kRed = 8, kGreen = 9, kBlue = 10, kAlpha = 11;

    void LoadScrollerFont();

    double x0 = 0, x1 = 0, width = 0, centreY = 0;
    int cells = 0;
    int screenLeft = 0, screenTop = 0;
    RenderTarget target;
    GridMesh mesh;
    TitleEffect effect;
    double rippleAccumulator = 0;
    TTFont font;
    SpriteSheet fontSheet;
    std::string fontFile;
    std::string copyright, scroller;
    ViewAnimator fade;
    double fadeClock = 0;
    bool fadeStarted = false;
    TextTicker marquee;
    double scrollSpeed = 0, scrollClock = 0, slide = 0;
    std::vector<double> stepped;
    double steppedBeyond = 0;
};
