/*
 * Runs the about scene: links to the maker's web pages and support mail, two pages that the arrows
 * switch between, and a readme that scrolls on the second. Init and Resize both build the buttons
 * and the readme, but only Init resets the page and the reading place. Update handles the clicks
 * once, then moves the bands and the readme in fixed steps. Terminate gives back the start sound
 * that Init loaded.
 */
#include "About.h"

#include "menuCommon.h"
#include "menuTexts.h"
#include "outsideLinks.h"
#include "supportMail.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/art/commonSpinner.h"
#include "common/commonTiming.h"
#include "game/view/gameViewArt.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_inputstate.h"
#include "platform/files/cp_path.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_time.h"
#include "scene/SceneManager.h"
#include "text/fonts/TTFont.h"
#include "weapons/packs/weaponpacks.h"

#include <algorithm>

namespace {

struct AboutButtonPlace {
    const char* image;
    int x, y, margin;
    double scale, haloX, haloY;
};

} // namespace

About& getAbout()
{
    static About scene;
    return scene;
}

About::About()
{
    SetName("ABOUT");
}

About::~About() = default;

void About::CreateButtons()
{
    // The order has to follow the button constants, because Update and the hit rectangle below
    // find each button by its index.
    const AboutButtonPlace places[BUTTONS] = {
        {"backarrow", 48, visibleDesignBottom() - 62, 23, 1, 1.15, 1},
        {"followbutton", 412, 413, 11, 1, 1.15, 1},
        {"qvlogo", 218, 413, 23, 1, 2, 1},
        {"shop_rarrow", 750, 55, 10, 0.5, 0.5, 0.5},
        {"shop_larrow", 680, 55, 10, 0.5, 0.5, 0.5},
        {"tos", 600, 439, 3, 1, 1.25, 0.4},
        {"privacy", 600, 386, 3, 1, 1.25, 0.4},
        {"techsupport", 755, 395, 10, 1, 1, 1},
    };
    for (int i = 0; i < BUTTONS; ++i) {
        const AboutButtonPlace& place = places[i];
        initViewButton(buttons[i], viewArt(place.image), place.x, place.y, place.margin, place.margin);
        buttons[i].SetImageParams(0, place.scale, place.scale, 1, 1, 1, 1);
        buttons[i].SetPressedParams(0, 0, 0, place.haloX, place.haloY, 1, 1, 1, 1);
    }
    buttons[TECH_SUPPORT].AddHitRect(755, 360, 850, 449);
}

void About::Init()
{
    clearCommonTransitionSound();
    rainbow = viewArt("titlerainbow");
    CreateButtons();
    bands = Bands{};
    aboutPage = 0;
    readmePlace = 0;

    SetUpReadme();

    startSound = cp_loadWave(resolveDataPath("sfx\\titlestart.wav").c_str());
    cp_playWave(startSound, -101);
    // Restarted last, so that the time spent loading above is not run as fixed steps in the first
    // Update.
    resetCommonTiming();
}

void About::Terminate()
{
    stopCommonSounds();
    cp_freeWave(startSound);
    startSound = -1;
    hideCommonSpinner();
}

void About::SetUpReadme()
{
    TTFont& font = getGameFonts().font11;
    // Resize comes here with a readme already set up, so the old one is freed first.
    readme.Free();
    readme.Init(&getCommonNativeSheet(), &font, 200, '1', true, 25, 100, 775, 314);
    readme.SetFrameColor(255, 255, 255, 255);
    readme.SetBackgroundColor(127, 127, 127, 127);
    readme.SetVisible(true);
    readme.ClearLines();
    readme.LoadFile(cp_path("readme.txt").c_str());
    readme.SetRowHeight(int(1.25 * font.MaxCharacterHeight(false)));
    readme.ScrollToStart();
}

void About::Resize()
{
    CreateButtons();
    SetUpReadme();
    // SetUpReadme leaves the text at its start; this returns to the place Update last noted.
    readme.ScrollToPlace(readmePlace);
}

void About::StepBands(double dt)
{
    const double fit = getCommonNativeSheet().GetFitModeY();
    // The larger term wins: a fit of 0 gives 10, a fit of -20 gives 22. The result must not pass
    // kBandLowest, since std::clamp needs its low bound no higher than its high one.
    const double top = std::max(fit + 10, 2 - fit);
    // Shifts by 800 to keep the offset between -801 and -1. Both tests run in turn: -801.5 becomes
    // -1.5 and -0.5 becomes -800.5, while -800 goes to 0 and straight back to -800.
    auto wrap = [](double x) {
        if (x < -799)
            x += 800;
        if (x > -1)
            x -= 800;
        return x;
    };
    bands.upperY = std::clamp(bands.upperY + bands.upperSpeed * dt, top, kBandLowest);
    bands.upperX = wrap(bands.upperX + kBandScrollSpeed * dt);
    bands.lowerY = std::clamp(bands.lowerY + bands.lowerSpeed * dt, kBandStartY, kBandLowest);
    bands.lowerX = wrap(bands.lowerX - kBandScrollSpeed * dt);
}

void About::Update()
{
    SceneManager& scenes = getSceneManager();
    if (cp_inputGetKeyHit(CP_KEY_ESCAPE))
        scenes.SwitchTo("TITLE");
    for (ViewButton& button : buttons)
        button.Update();
    auto openPage = [](const char* path) {
        playTransitionClick();
        cp_sleep(kClickPause);
        openMakerWebPage(path);
    };
    if (buttons[PRIVACY].WasClicked())
        openPage(kPrivacyPage);
    if (buttons[TERMS].WasClicked())
        openPage(kTermsPage);
    if (buttons[TECH_SUPPORT].WasClicked()) {
        playTransitionClick();
        cp_sleep(kClickPause);
        mailAboutSupportLogs();
    }
    if (buttons[BACK].WasClicked()) {
        playTransitionClick();
        scenes.SwitchTo("TITLE");
    }
    if (buttons[FOLLOW].WasClicked())
        openPage(kFollowPage);
    if (buttons[MAKER_LOGO].WasClicked())
        openPage(kHomePage);
    if (buttons[NEXT_PAGE].WasClicked()) {
        playClick();
        aboutPage = aboutPage == 0 ? 1 : 0;
    }
    if (buttons[PREVIOUS_PAGE].WasClicked()) {
        playClick();
        aboutPage = aboutPage == 0 ? 1 : aboutPage - 1;
    }
    // A frame may owe several steps or none, so the bands move by elapsed time and not by frame
    // count.
    for (int steps = takeCommonFixedSteps(kMenuStep); steps > 0; --steps) {
        StepBands(kMenuStep);
        if (aboutPage == 1) {
            const int shown = readme.GetBottomLine();
            readme.Update(0, kMenuStep);
            // The place is noted only when the bottom line has changed, for Resize to go back to.
            if (readme.GetBottomLine() != shown)
                readmePlace = readme.GetTopPlace();
        }
    }
}
