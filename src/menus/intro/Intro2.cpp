/*
 * Update converts elapsed time into fixed steps, and each Step fires the due timeline events
 * before moving the animations they switch on. Drawing passes through two off-screen targets: the
 * "presents" picture goes into B, the flag mesh carries B's texture into A on top of the globe,
 * and A is then shown upright and again through the reflection mesh. The meshes hold the targets'
 * textures, so the targets must exist before the meshes are built, and the meshes need the new
 * textures whenever the targets are remade.
 */
#include "Intro2.h"

#include "introTargets.h"

#include "menus/menuCommon.h"
#include "menus/downloads/contentDownloads.h"

#include "art/GameBanks.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "core/math/trigTables.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/gles/RenderTarget.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_input.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "scene/SceneManager.h"
#include "zoom/model/ZObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kIntroSceneId = "intro2_scene";
constexpr double kWaveStep = 1.0 / 60;
constexpr int kAlpha = 11;

int targetTextureWidth(const RenderTarget& target)
{
    int32_t w = 0, h = 0;
    target.GetTextureSize(&w, &h);
    return w;
}

int targetTextureHeight(const RenderTarget& target)
{
    int32_t w = 0, h = 0;
    target.GetTextureSize(&w, &h);
    return h;
}

// The picture drawn so that the centre of its whole (untrimmed) frame lies at (x, y).
void drawFramed(const Image* image, double x, double y)
{
    if (!image)
        return;
    // Steps from the frame's centre to its left edge, then to the trimmed part's left edge, then
    // to that part's centre. With x 960, full width 1500, offset 100 and width 1200, that is 210,
    // 310 and 910.
    image->Draw(x - image->fullWidth / 2.0 + image->xOffset + image->width / 2.0,
                y - image->fullHeight / 2.0 + image->yOffset + image->height / 2.0, 0, 1, 1, 1, 1, 1, 1);
}

void goToTitle()
{
    getSceneManager().SwitchTo("TITLE");
}

} // namespace

Intro2& getIntro2()
{
    static Intro2 scene;
    return scene;
}

Intro2::Intro2()
{
    SetName("INTRO2");
}

Intro2::~Intro2() = default;

void Intro2::Init()
{
    // The scene is one static object, so everything the last run changed has to be put back here.
    timelineIndex = 0;
    timelineClock = 0;
    BankFile& bank = getHDMultiresBank();
    globe = bank.GetImage("earthboing1500x750");
    stencil = bank.GetImage("earthboingstencil1500x750");
    letters = bank.GetImage("letters1500x750");
    presents = bank.GetImage("presents1500x750");
    globeActive = false;
    globeX = 0;
    globeY = kGlobeStartY;
    globeSpeed = kGlobeStartSpeed;
    globeBounces = 0;
    presentsActive = false;
    presentsX = 0;
    presentsY = kPresentsStartY;
    // Made here, not at start-up, so a run that never shows the intro never holds them; a
    // resize gives them the new size.
    if (getIntroRenderTarget(INTRO_TARGET_A).GetWidth() <= 0 || getIntroRenderTarget(INTRO_TARGET_B).GetWidth() <= 0)
        createIntroRenderTargets();
    // Comes after the targets are created, since the meshes take their textures and sizes.
    BuildMeshes();
    flagPhase = flagAccumulator = reflectionPhase = reflectionAccumulator = 0;
    SetUpCopperBars();
    fade.Reset();

    stopCommonMusic();
    StartMoreGamesDownload();
    StartBulletinDownload();
    cp_flushInput();
    startSceneLayout(kIntroSceneId, "zoom\\intro2.xml");
    // These lookups need the layout loaded by the call above. A missing object gives a null
    // pointer that Step and ActivateText tolerate.
    fader = layoutObject("intro2_fader");
    creatorHeadline = layoutObject("intro2_creatorHeadline");
    for (int i = 0; i < 3; ++i)
        creatorTexts[i] = layoutObject(("intro2_creatorText" + std::to_string(i + 1)).c_str());
    clearCommonTransitionSound();
    stingSound = cp_loadWave(cp_path("sfx\\intro_sting.wav").c_str());
    resetCommonTiming();
}

void Intro2::BuildMeshes()
{
    const SpriteSheet& sheet = getHDSheet();
    const int width = cp_getScreenWidth(), height = cp_getScreenHeight();
    const RenderTarget& a = getIntroRenderTarget(INTRO_TARGET_A);
    const RenderTarget& b = getIntroRenderTarget(INTRO_TARGET_B);
    // The flag is cut into 100 columns so that it can bend along its width, and the reflection
    // into 50 rows so that it can bend along its height.
    flagMesh.Build(100, 1, b.GetTexture(), targetTextureWidth(b), targetTextureHeight(b), 0, 0, width, height);
    const int top = int(sheet.ToScreenY(0));
    reflectionMesh.Build(1, 50, a.GetTexture(), targetTextureWidth(a), targetTextureHeight(a), 0, top, width,
                         int(sheet.ToScreenY(960)) - top);
}

void Intro2::SetUpCopperBars()
{
    const SpriteSheet& sheet = getHDSheet();
    const int width = cp_getScreenWidth(), height = cp_getScreenHeight();
    // The enlargement follows the screen size but is never below 1. A height of 1080 gives
    // int(4420 / 1080) = 4, and 540 gives int(2260 / 1080) = 2.
    const int repeatY = std::max(1, int(4 * (height + 25) / 1080));
    const int repeatX = std::max(1, int(4 * (width + 25) / 1920));
    const double barWidth = std::trunc(sheet.ScaleX(1321));
    // Sizes are cut to whole pixels because the roller's rectangle holds integers; fractions would
    // leave uneven seams between the stacked bars. At a scale of 1, a sixteenth of 481 is 30.06,
    // so each bar is 30 high.
    const double barHeight = std::trunc(sheet.ScaleY(481) * 0.0625);
    const double left = std::trunc(sheet.ToScreenX(300));
    // Bar 0 is the lowest and each later one sits a bar height above it, so bar 15 ends up at
    // design height 300.
    const double firstTop = std::trunc(sheet.ToScreenY(300) + 15 * barHeight);
    Image* image = getHDNativeBank().GetImage("roller_copperbar_vert");
    copperBars.assign(kCopperBars, ImageRoller{});
    for (int k = 0; k < kCopperBars; ++k) {
        ImageRoller& bar = copperBars[size_t(k)];
        // Must stay first, as it resets the settings made below.
        bar.SetImage(&getHDSheet(), image);
        bar.SetRect(left, firstTop - k * barHeight, barWidth, barHeight);
        bar.SetFilter(1);
        bar.SetFit(true, false);
        bar.SetRepeat(repeatX, repeatY);
        bar.SetScrollSpeedX(0, 0);
        // One step is one picture pixel after enlargement, upwards: with a factor of 4 the pattern
        // moves 4 pixels 60 times a second.
        bar.SetScrollSpeedY(60, -repeatY);
        // The bars start one after another, the last 0.75 seconds after the first. Their clocks
        // advance only while copperBarsOn is set, so these delays count from that event.
        bar.SetStartTime(true, 0.05 * k);
    }
    copperBarsOn = false;
}

void Intro2::Terminate()
{
    freeIntroRenderTargets();
    flagMesh.Free();
    reflectionMesh.Free();
    copperBars.clear();
    fade.Reset();
    stopSceneLayout(kIntroSceneId);
    stopCommonSounds();
    cp_freeWave(stingSound);
    // Forgets the freed handle.
    stingSound = -1;
}

void Intro2::ActivateText(ZObject* text)
{
    if (!text)
        return;
    text->SetActiveFlag(true);
    text->NotifyUpdate();
}

// The index is the position in kEventTimes, so the cases and that table must be changed together.
void Intro2::FireEvent(int index)
{
    switch (index) {
    case 0: cp_playWave(stingSound, -101); break;
    case 1: globeActive = true; break;
    case 2:
        ActivateText(creatorHeadline);
        ActivateText(creatorTexts[0]);
        break;
    case 3:
        presentsActive = true;
        ActivateText(creatorTexts[1]);
        break;
    case 4: ActivateText(creatorTexts[2]); break;
    case 5: copperBarsOn = true; break;
    // The fade begins at 5.0 seconds and lasts 1.25, so it is complete at 6.25, before case 7
    // leaves at 6.5.
    case 6:
        fade.SetValue(kAlpha, 0);
        fade.SetTarget(kAlpha, ViewAnimator::kLinear, 1);
        fade.Start(kFadeTime);
        break;
    case 7: goToTitle(); break;
    default: break;
    }
}

void Intro2::RunTimeline(double dt)
{
    timelineClock += dt;
    // A loop, so one long step can fire several events in order. The index moves on before the
    // handler runs, so each event fires once per run.
    while (timelineIndex < 8 && timelineClock > kEventTimes[timelineIndex])
        FireEvent(timelineIndex++);
}

void Intro2::StepGlobe(double dt)
{
    if (!globeActive)
        return;
    // The third contact brings the count to 3, and the next step puts the globe at rest.
    if (globeBounces > 2) {
        globeY = globeSpeed = 0;
        return;
    }
    // Positive y is below the resting place and the pull is upwards, so the globe "falls" up to 0
    // and rebounds downwards.
    globeSpeed += kGlobeGravity * dt;
    if (globeY <= 0) {
        // Turns the motion round and keeps 43 percent of it: a speed of -1000 becomes 430.
        globeSpeed = -kGlobeBounce * globeSpeed;
        ++globeBounces;
        // Removes the overshoot, so the rebound starts exactly at the contact line.
        globeY = 0;
    }
    globeY += globeSpeed * dt;
}

void Intro2::WaveFlag(double dt)
{
    flagPhase += 270 * dt;
    // The phase advances on every call, but points are moved only once a sixtieth of a second has
    // been gathered.
    flagAccumulator += dt;
    const double amplitude = getHDSheet().ScaleX(30);
    while (flagAccumulator >= kWaveStep) {
        flagAccumulator -= kWaveStep;
        for (int i = 0; i < flagMesh.GetPointColumns(); ++i) {
            // 1440 degrees spread over 101 columns make four full waves across the flag, and 270
            // degrees a second repeat the motion every 1.33 seconds. All points of a column share
            // the offset, so the strip keeps its height.
            const double offset = std::sin((flagPhase + 22.5 + i * 1440.0 / 101) * DEG2RAD_EXACT) * amplitude;
            for (int row = 0; row < flagMesh.GetPointRows(); ++row) {
                const Point2d rest = flagMesh.GetPoint(i, row);
                flagMesh.SetPoint(i, row, rest.x, rest.y + offset);
            }
        }
    }
}

void Intro2::WaveReflection(double dt)
{
    reflectionPhase += 180 * dt;
    reflectionAccumulator += dt;
    const double amplitude = getHDSheet().ScaleX(22);
    while (reflectionAccumulator >= kWaveStep) {
        reflectionAccumulator -= kWaveStep;
        for (int i = 0; i < reflectionMesh.GetPointRows(); ++i) {
            // The same scheme turned sideways: 2520 degrees over 51 rows make seven waves down the
            // picture, and each row shifts horizontally as a whole.
            const double offset = std::sin((reflectionPhase + 22.5 + i * 2520.0 / 51) * DEG2RAD_EXACT) * amplitude;
            for (int column = 0; column < reflectionMesh.GetPointColumns(); ++column) {
                const Point2d rest = reflectionMesh.GetPoint(column, i);
                reflectionMesh.SetPoint(column, i, rest.x + offset, rest.y);
            }
        }
    }
}

void Intro2::Step(double dt)
{
    RunTimeline(dt);
    StepGlobe(dt);
    if (presentsActive)
        presentsY = std::max(presentsY - kPresentsSpeed * dt, 0.0);
    WaveFlag(dt);
    WaveReflection(dt);
    if (copperBarsOn)
        for (ImageRoller& bar : copperBars)
            bar.Update(dt);
    fade.Update(dt);
    if (fader) {
        fader->SetAttribute("a", std::to_string(GetFadeAlpha()));
        fader->NotifyUpdate();
    }
}

double Intro2::GetFadeAlpha() const
{
    return fade.GetValue(kAlpha);
}

void Intro2::Update()
{
    // The animation depends on the number of fixed steps and not on the frame rate.
    for (int steps = takeCommonFixedSteps(kMenuStep); steps > 0; --steps)
        Step(kMenuStep);
}

void Intro2::DrawPresentsTarget()
{
    RenderTarget& target = getIntroRenderTarget(INTRO_TARGET_B);
    if (!target.BeginFrame())
        return;
    // Cleared to transparent, so that only the picture itself covers the globe when the flag mesh
    // is drawn into target A.
    cp_3d_clear(0, 0, 0, 0);
    cp_3d_setBlendMode(1);
    drawFramed(presents, 960 + presentsX, 567 + presentsY);
    target.End();
}

void Intro2::MaskOutsideGlobe(double px, double py) const
{
    if (!globe)
        return;
    const SpriteSheet& sheet = getHDSheet();
    // The opening is 2 units smaller than the globe's trimmed picture on each side: left 100 and
    // width 1000 leave 102 to 1098 open. It uses the globe's position, so the mask follows the
    // bounce.
    const double left = px - globe->fullWidth / 2.0 + globe->xOffset + 2;
    const double top = py - globe->fullHeight / 2.0 + globe->yOffset + 2;
    const int x1 = int(sheet.ToScreenX(left)), y1 = int(sheet.ToScreenY(top));
    const int x2 = int(sheet.ToScreenX(left + globe->width - 4)), y2 = int(sheet.ToScreenY(top + globe->height - 4));
    const int right = cp_getScreenWidth() - 1, bottom = cp_getScreenHeight() - 1;
    cp_3d_setBlendMode(0);
    // Two full-height strips at the sides, then two between them above and below, which together
    // cover everything but the opening.
    cp_3d_fillRect(0, 0, x1 - 1, bottom, 0, 0, 0, 1);
    cp_3d_fillRect(x2 + 1, 0, right, bottom, 0, 0, 0, 1);
    cp_3d_fillRect(x1, 0, x2, y1 - 1, 0, 0, 0, 1);
    cp_3d_fillRect(x1, y2 + 1, x2, bottom, 0, 0, 0, 1);
    cp_3d_setBlendMode(1);
}

void Intro2::DrawGlobeTarget()
{
    RenderTarget& target = getIntroRenderTarget(INTRO_TARGET_A);
    if (!target.BeginFrame())
        return;
    cp_3d_clear(0, 0, 0, 0);
    cp_3d_setBlendMode(1);
    cp_3d_setTextureFilter(2);
    const double px = 960 + globeX, py = 540 + globeY;
    drawFramed(globe, px, py);
    if (copperBarsOn) {
        for (ImageRoller& bar : copperBars)
            bar.Draw();
        // The bars are rectangles reaching past the globe, so the black mask has to follow them
        // and precede the stencil and letters, which it would otherwise cover.
        MaskOutsideGlobe(px, py);
    }
    // Set again because each bar's Draw chose its own filter.
    cp_3d_setTextureFilter(2);
    drawFramed(stencil, px, py);
    drawFramed(letters, px, py);
    flagMesh.Draw(0, getHDSheet().ScaleY(270), false, 1, 1, 1, 1);
    target.End();
}

void Intro2::Draw()
{
    // B is filled first, since the flag mesh drawn into A samples it.
    DrawPresentsTarget();
    DrawGlobeTarget();
    if (!cp_3d_isReady())
        return;
    const SpriteSheet& sheet = getHDSheet();
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setBlendMode(1);
    cp_3d_setTextureFilter(1);
    getIntroRenderTarget(INTRO_TARGET_A).Draw(false, 0, 0, 1, 1, 1, 1);
    cp_3d_setTextureFilter(2);
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    cp_3d_fillRectGradient(int(sheet.ToScreenX(visible.x1)), int(sheet.ToScreenY(960)), int(sheet.ToScreenX(visible.x2)),
                           int(sheet.ToScreenY(visible.y2)), 14 / 255.0, 10 / 255.0, 31 / 255.0, 1, 14 / 255.0,
                           10 / 255.0, 31 / 255.0, 1, 27 / 255.0, 20 / 255.0, 61 / 255.0, 1, 27 / 255.0, 20 / 255.0,
                           61 / 255.0, 1);
    cp_3d_setBlendMode(3);
    // The negative vertical scale turns the picture upside down at a quarter of its height.
    reflectionMesh.DrawTransformed(false, cp_getScreenWidth() / 2.0, sheet.ToScreenY(1080), 0, 1, -0.25, 108 / 255.0,
                                   94 / 255.0, 181 / 255.0, 96 / 255.0);
    cp_3d_setBlendMode(1);
    cp_3d_beginFrame();
}

void Intro2::ReformatGraphics()
{
    // The wave shapes are kept; only the texture references are renewed, so the targets must have
    // been rebuilt before this call.
    flagMesh.SetTexture(getIntroRenderTarget(INTRO_TARGET_B).GetTexture());
    reflectionMesh.SetTexture(getIntroRenderTarget(INTRO_TARGET_A).GetTexture());
    for (ImageRoller& bar : copperBars)
        bar.BuildTiles();
}

void Intro2::Resize()
{
    // The render targets already have the new size; the meshes and bars that cover the screen
    // are placed again, and the intro goes on where it was.
    BuildMeshes();
    // SetUpCopperBars switches the bars off, so their state is saved around it.
    const bool barsOn = copperBarsOn;
    SetUpCopperBars();
    copperBarsOn = barsOn;
}

int Intro2::HandleEvent(const CP_EVENT& event)
{
    if (event.type == CP_EVENT_TOUCHDOWN || event.type == CP_EVENT_BUTTONDOWN) {
        goToTitle();
        return 0;
    }
    // Only the low byte of the code is compared, so higher bits do not prevent a match.
    if (event.type == CP_EVENT_KEYDOWN && ((event.code & 0xFF) == CP_KEY_SPACE || (event.code & 0xFF) == CP_KEY_ESCAPE)) {
        goToTitle();
        return 1;
    }
    return 0;
}
