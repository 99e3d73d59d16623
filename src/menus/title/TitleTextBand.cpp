/*
 * Lays out, animates and draws a rippling strip of text. Step advances the ripple, the fade and
 * the scroll; Render then draws the two texts into the render target, and Draw shows that target
 * through the mesh. The effect and the mesh hold the same points in the same row order, which is
 * how a moved point finds its mesh vertex. The step times are recorded so that a resize can
 * rebuild everything and play them again.
 */
#include "TitleTextBand.h"

#include "menus/menuTexts.h"

#include "art/GameBanks.h"
#include "common/commonTranslation.h"
#include "core/Translator.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

constexpr double kBandHalfHeight = 25;
constexpr double kOrbitDegrees = 270, kOrbitSpeed = 135;

// The name must not be null, as strcasecmp reads it; the caller passes an empty string instead,
// which picks the fallback face.
bool hasScrollerFace(const char* englishName)
{
    for (const char* name : {"English", "Russian", "Chinese(Mandarin)"})
        if (strcasecmp(englishName, name) == 0)
            return true;
    return false;
}

} // namespace

void TitleTextBand::SetUp()
{
    cp_assertGameThread("TitleTextBand::SetUp");
    const SpriteSheet& sheet = getHDSheet();
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    x0 = visible.x1;
    x1 = visible.x2;
    width = x1 - x0;
    // One cell for each 20 design units: a visible width of 1920 gives 96 cells.
    cells = int(std::trunc(width / 20));
    centreY = (visible.y2 + 850) / 2;
    screenLeft = int(sheet.ToScreenX(std::trunc(x0)));
    screenTop = int(sheet.ToScreenY(std::trunc(centreY - kBandHalfHeight)));
    const int bandWidth = int(sheet.ScaleX(width)), bandHeight = int(sheet.ScaleY(2 * kBandHalfHeight));

    target.Create(cp_getScreenWidth(), bandHeight);
    int32_t textureWidth = 0, textureHeight = 0;
    // The mesh is given the texture's real size, which may differ from the size asked for.
    target.GetTextureSize(&textureWidth, &textureHeight);
    mesh.Build(cells, 2, target.GetTexture(), textureWidth, textureHeight, screenLeft, 0, bandWidth, bandHeight);
    rippleAccumulator = 0;
    effect.Reset();
    for (int row = 0; row < mesh.GetPointRows(); ++row)
        for (int column = 0; column < mesh.GetPointColumns(); ++column) {
            const Point2d rest = mesh.GetPoint(column, row);
            TitleEffectPoint point;
            // SetAnchor clears the whole record, so it has to come before the other fields are
            // set.
            point.SetAnchor(rest.x, rest.y);
            point.angle = kOrbitDegrees;
            point.angularSpeed = kOrbitSpeed;
            point.radius = point.minRadius = point.maxRadius = sheet.ScaleX(10);
            point.pinned = 1;
            point.PlaceOnOrbit();
            // The start is delayed along rows and columns, which makes the wave: row 1, column 12
            // starts at 2 + 1/6 + 1 = 3.17 s. At 135 degrees per second an orbit takes about 2.7
            // s.
            point.startTime = 2 + row / 6.0 + column / 12.0;
            effect.AddPoint(point);
        }

    // This has to precede the marquee's setup below, which takes the font and the scroller text.
    LoadScrollerFont();

    fade.Reset();
    for (int channel : {kRed, kGreen, kBlue}) {
        fade.SetValue(channel, 1);
        fade.SetTarget(channel, ViewAnimator::kSineInOut, 1);
    }
    fade.SetValue(kAlpha, 0);
    fade.SetTarget(kAlpha, ViewAnimator::kSineInOut, 1);

    marquee.Setup(&font, scroller.c_str(), 0, sheet.ScaleX((x1 + 100) - (x0 - 100) + 1), 0);
    fadeClock = 0;
    fadeStarted = false;
    scrollClock = scrollSpeed = slide = 0;
    stepped.clear();
    steppedBeyond = 0;
}

void TitleTextBand::Resize()
{
    // The steps are moved out first because SetUp clears the record and each Step call writes to
    // it again. The summed rest goes last: by then the record is full, so it lands in
    // steppedBeyond once more.
    const std::vector<double> steps = std::move(stepped);
    const double beyond = steppedBeyond;
    Free();
    SetUp();
    for (double dt : steps)
        Step(dt);
    if (beyond > 0)
        Step(beyond);
}

void TitleTextBand::LoadScrollerFont()
{
    // The old font and sheet are released first, since a language change or lost textures call
    // this again on a loaded band.
    font.Free();
    fontSheet.Free();
    Translator& translator = getCommonTranslator();
    const char* english = translator.GetLanguageEnglishName(translator.GetCurrentLanguage());
    fontFile = translator.GetLocalizedFilename(hasScrollerFace(english ? english : "") ? "zoom\\scroller.ttf"
                                                                                          : "fallback_unicode.ttf");
    copyright = translatedOr("copyright", kBuiltInCopyright);
    scroller = translatedOr("scroller_textmessage", kBuiltInScroller);

    const SpriteSheet& sheet = getHDSheet();
    font.Load(cp_path(fontFile.c_str()).c_str(), 12, int(sheet.ScaleX(1920) / 7.75757575), nullptr, nullptr);
    font.CacheString(copyright.c_str(), false);
    font.CacheString(scroller.c_str(), false);
    fontSheet.Create(1920, 1080, 512);
    fontSheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
    font.AttachSpriteSheet(&fontSheet, false);
    fontSheet.RecreateTextures(false);
}

void TitleTextBand::Free()
{
    cp_assertGameThread("TitleTextBand::Free");
    mesh.Free();
    effect.Reset();
    target.Free();
    font.Free();
    fontSheet.Free();
    fade.Reset();
    marquee.Reset();
}

void TitleTextBand::Step(double dt)
{
    cp_assertGameThread("TitleTextBand::Step");
    if (stepped.size() < kKeptSteps)
        stepped.push_back(dt);
    else
        steppedBeyond += dt;
    rippleAccumulator += dt;
    // The ripple runs in fixed steps whatever the frame rate: a dt of 0.12 gives two steps and
    // leaves 0.02 for the next call.
    while (rippleAccumulator >= kRippleStep) {
        rippleAccumulator -= kRippleStep;
        effect.Step(kRippleStep);
        const int columns = mesh.GetPointColumns();
        for (int i = 0; i < effect.GetPointCount(); ++i) {
            const TitleEffectPoint* point = effect.GetPoint(i);
            // Undoes the row by row order of SetUp: with 97 columns, point 100 is column 3 of row
            // 1.
            mesh.SetPoint(i % columns, i / columns, float(point->x), float(point->y));
        }
    }
    fade.Update(dt);
    marquee.Update(dt);
    if (!fadeStarted) {
        fadeClock += dt;
        if (fadeClock >= kFadeDelay) {
            fadeStarted = true;
            fade.Start(kFadeTime);
        }
    }
    // The clock stops at the delay, so Retranslate can start the slide at once by setting it
    // there. The speed then grows by 100 per second and reaches its limit of 250 after 2.5 s.
    scrollClock = std::min(scrollClock + dt, kScrollDelay);
    if (scrollClock >= kScrollDelay) {
        scrollSpeed = std::min(scrollSpeed + kScrollAcceleration * dt, kScrollSpeed);
        slide = std::min(slide + scrollSpeed * dt, width);
        marquee.SetSpeed(getHDSheet().ScaleX(scrollSpeed));
    }
}

void TitleTextBand::Render()
{
    if (!target.BeginFrame())
        return;
    cp_3d_clear(0, 0, 0, 0);
    const SpriteSheet& sheet = getHDSheet();
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    font.SetVirtualCoordinates(0);
    font.SetTransform(0, 1, 1, 1);
    const int baseline = int(font.GetAscent());
    if (slide < width)
        font.Draw(int(sheet.ToScreenX(960 - slide)), baseline, copyright.c_str());
    font.SetJustification(0);
    marquee.Draw(sheet.ToScreenX(x0 - 100), baseline);
    target.End();
}

void TitleTextBand::Draw()
{
    cp_assertGameThread("TitleTextBand::Draw");
    mesh.Draw(screenLeft, screenTop, false, fade.GetValue(kRed), fade.GetValue(kGreen), fade.GetValue(kBlue),
              fade.GetValue(kAlpha));
}

void TitleTextBand::ReformatGraphics()
{
    // The glyph page gave its pixels away once uploaded, so its lost texture cannot be made
    // from it: the glyphs are placed again.
    LoadScrollerFont();
    // The target is rebuilt before the mesh asks for its texture; otherwise the mesh would keep
    // the lost one.
    target.Rebuild();
    mesh.SetTexture(target.GetTexture());
}

void TitleTextBand::Retranslate()
{
    LoadScrollerFont();
    marquee.SetText(scroller.c_str());
    scrollClock = kScrollDelay;
    scrollSpeed = slide = 0;
}
