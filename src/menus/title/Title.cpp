/*
 * Runs the title screen: a bouncing logo, a ring of balls and a band, with an XML layout whose
 * credits, weapon counts and notices are filled in here. Init loads images and sounds and calls
 * Reset, which starts the layout and looks up its objects; Terminate stops and frees them. Update
 * refreshes the notices and moves the effect in fixed steps, and Draw paints the result. Clicks
 * arrive as alarm names in OnAlarm, which leads to the other scenes.
 */
#include "Title.h"

#include "menus/menuCommon.h"
#include "menus/menuTexts.h"
#include "menus/networkEntries.h"
#include "menus/bulletin/bulletinBadge.h"
#include "menus/downloads/contentDownloads.h"
#include "menus/moregames/catalog.h"

#include "art/GameBanks.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "common/commonTranslation.h"
#include "core/Translator.h"
#include "game/view/interfaceDrawing.h"
#include "game/view/notificationOverlay.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"
#include "platform/cp_push.h"
#include "platform/cp_share.h"
#include "platform/audio/cp_sound.h"
#include "scene/SceneManager.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"
#include "zoom/model/ZObject.h"

#include <boost/format.hpp>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kTitleSceneId = "title_scene";
constexpr const char* kPlayOnlineNotice = "title_playonlinenotificationtext";

struct AlarmTarget {
    const char* alarm;
    const char* scene;
};
// OnAlarm compares the alarm names without regard to case; the scene names go to SwitchTo, except
// "ONLINEMENU", which has its own way in.
constexpr AlarmTarget kAlarmTargets[] = {
    {"optionsClicked", "OPTIONS_OLD"},   {"aboutClicked", "ABOUT"},
    {"bulletinClicked", "BULLETIN"},     {"playOnlineClicked", "ONLINEMENU"},
    {"moregamesClicked", "MOREGAMES"},   {"playClicked", "MENU_OLD"},
};

// A positional format ("%1%", "%2%") filled with what it asks for; extra or missing values
// are not an error.
std::string formatCounts(const std::string& format, int first, int second, bool both)
{
    // The xor takes the two argument-count errors out of the full set, so those no longer throw.
    // "%1% of %2%" with 12 and 40 gives "12 of 40", and a translation without "%2%" still works. A
    // malformed format throws and is returned unfilled.
    try {
        boost::format text(format);
        text.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
        text % first;
        if (both)
            text % second;
        return text.str();
    } catch (const boost::io::format_error&) {
        return format;
    }
}

void setText(ZObject* object, const std::string& text)
{
    if (object)
        object->SetAttribute("text", text);
}

void setAlpha(ZObject* object, double alpha)
{
    if (object)
        object->SetAttribute("a", std::to_string(alpha));
}

double alphaOf(const ZObject* object)
{
    return object ? std::atof(object->GetAttribute("a").c_str()) : 1;
}

void hideNotice(const char* id)
{
    if (ZObject* notice = layoutObject(id)) {
        notice->SetActiveFlag(false);
        notice->NotifyUpdate();
    }
}

} // namespace

Title& getTitle()
{
    static Title scene;
    return scene;
}

Title::Title()
{
    SetName("TITLE");
}

Title::~Title() = default;

void Title::SetUpEffect()
{
    // A fresh TitleLogo starts the logo's movement anew on each visit.
    logo = TitleLogo{};
    logoImage = getHDMultiresBank().GetImage("logo");
    ring.SetUp(getHDMultiresBank().GetImageIndex("smallboing0001"));
    band.Free();
    band.SetUp();
}

void Title::Init()
{
    SetUpEffect();
    // These pointers come from a layout that Terminate stops, so they are cleared until Reset
    // looks them up again.
    authorText = musicianText = versionText = weaponsText = allWeaponsText = nullptr;
    clearCommonTransitionSound();
    logoBounceSound = cp_loadWave(resolveDataPath("sfx\\logobounce.wav").c_str());
    ballBounceSound = cp_loadWave(resolveDataPath("sfx\\ballbounce.wav").c_str());
    cp_flushInput();
    Reset();
    playCommonMusic("music\\kelvador.m4a");
    cp_setAppActiveCallback([](int active) { appActivityChanged(active != 0); });
    // Comes last so that the time spent loading above does not turn into animation steps at the
    // first Update.
    resetCommonTiming();
}

void Title::Reset()
{
    startSceneLayout(kTitleSceneId, "zoom\\title.xml");
    // The notices start hidden; the Show methods below switch back on those that have something to
    // tell.
    hideNotice(kPlayOnlineNotice);
    hideNotice("title_moregamesnotificationtext");
    hideNotice("title_bulletinnotificationtext");
    hideNotice("title_bulletinnotificationbadge");

    authorText = layoutObject("title_authortext");
    musicianText = layoutObject("title_musiciantext");
    versionText = layoutObject("title_versiontext");
    // The credits start invisible, and FadeInCredits raises them along with the band.
    for (ZObject* credit : {authorText, musicianText, versionText})
        if (credit) {
            setAlpha(credit, 0);
            credit->Update(false, false);
        }
    if (versionText) {
        setText(versionText, kGameVersion);
        versionText->NotifyUpdate();
    }

    weaponsText = layoutObject("title_weaponstext");
    allWeaponsText = layoutObject("title_allweaponstext");
    // The templates are taken once and kept, because UpdateWeaponTexts writes the filled text over
    // the "text" attribute. Reading it again later could give "12 of 40" with no placeholders left
    // to fill.
    if (weaponsText && weaponsTemplate.empty())
        weaponsTemplate = weaponsText->GetAttribute("text");
    if (allWeaponsText && allWeaponsTemplate.empty())
        allWeaponsTemplate = allWeaponsText->GetAttribute("text");
    UpdateWeaponTexts();

    shownBadge = cp_getBadgeNumber();
    if (shownBadge > 0)
        ShowBadgeNumber(shownBadge);
    ShowUnviewedGames();
    if (isBulletinUnviewed())
        ShowBulletinBadge();
}

void Title::ShowUnviewedGames()
{
    const int unviewed = getUnviewedGameCount();
    ZObject* notice = layoutObject("title_moregamesnotificationtext");
    if (unviewed <= 0 || !notice)
        return;
    setText(notice, std::to_string(unviewed));
    notice->SetActiveFlag(true);
    notice->NotifyUpdate();
}

void Title::ShowBulletinBadge()
{
    ZObject* notice = layoutObject("title_bulletinnotificationtext");
    ZObject* badge = layoutObject("title_bulletinnotificationbadge");
    // The text and its badge belong together: if the layout lacks one, neither is shown.
    if (!notice || !badge)
        return;
    std::string text;
    std::string color;
    readBulletinBadge(&text, &color);
    setText(notice, text);
    notice->SetActiveFlag(true);
    notice->NotifyUpdate();
    badge->SetAttribute("color", color);
    badge->SetActiveFlag(true);
    badge->NotifyUpdate();
}

void Title::ShowBadgeNumber(int number)
{
    if (ZObject* notice = layoutObject(kPlayOnlineNotice)) {
        setText(notice, std::to_string(number));
        notice->SetActiveFlag(true);
        notice->NotifyUpdate();
    }
}

// Both texts are filled, but just one is visible: with 12 usable of 40 offered the text with two
// counts, with 40 of 40 the one for all weapons. It starts from the saved templates, so it can run
// again after a change of language.
void Title::UpdateWeaponTexts()
{
    const int usable = totalUnlockedWeapons();
    const int offered = totalAcquirableWeapons();
    const Translator& translator = getCommonTranslator();
    if (weaponsText) {
        setText(weaponsText, formatCounts(translator.TranslateMarkers(weaponsTemplate.c_str()), usable, offered, true));
        weaponsText->SetVisibleFlag(usable != offered);
        weaponsText->Update(false, false);
    }
    if (allWeaponsText) {
        setText(allWeaponsText,
                formatCounts(translator.TranslateMarkers(allWeaponsTemplate.c_str()), offered, 0, false));
        allWeaponsText->SetVisibleFlag(usable == offered);
        allWeaponsText->Update(false, false);
    }
}

void Title::Terminate()
{
    band.Free();
    stopSceneLayout(kTitleSceneId);
    stopCommonSounds();
    cp_freeWave(logoBounceSound);
    cp_freeWave(ballBounceSound);
    // The freed handles are set to -1 so that the old values are not kept after the waves are
    // gone.
    logoBounceSound = ballBounceSound = -1;
}

// Step of the logo and of the ring returns true when a bounce is due to be heard; the movement
// itself stays in those classes.
void Title::StepEffect(double dt)
{
    if (logo.Step(dt))
        cp_playWave(logoBounceSound, -101);
    if (ring.Step(dt))
        cp_playWave(ballBounceSound, -101);
    band.Step(dt);
}

void Title::FadeInCredits()
{
    if (!band.IsFading())
        return;
    const double alpha = band.GetFadeAlpha();
    // The alpha is only raised, and a credit that has already reached the band's value is not
    // touched again.
    for (ZObject* credit : {authorText, musicianText, versionText})
        if (credit && alphaOf(credit) < alpha) {
            setAlpha(credit, alpha);
            credit->NotifyUpdate();
        }
}

void Title::Update()
{
    if (TakeMoreGamesUpdated())
        ShowUnviewedGames();
    // TakeBulletinUpdated stands first so that it is called on each update, whatever
    // isBulletinUnviewed says.
    if (TakeBulletinUpdated() && isBulletinUnviewed())
        ShowBulletinBadge();
    const int badge = cp_getBadgeNumber();
    // shownBadge holds the last number shown, so the notice is rewritten only for a different
    // number above 0.
    if (badge > 0 && badge != shownBadge) {
        shownBadge = badge;
        ShowBadgeNumber(badge);
    }
    // The effect moves by the same step at any frame rate: a slow frame runs StepEffect several
    // times, a very short one perhaps not at all.
    for (int steps = takeCommonFixedSteps(kMenuStep); steps > 0; --steps)
        StepEffect(kMenuStep);
    FadeInCredits();
}

void Title::DrawBall(const TitleBall& ball) const
{
    if (const Image* image = getHDMultiresBank().GetImageAt(uint32_t(ball.imageIndex)))
        image->Draw(ball.screenX, ball.screenY, 0, 1, 1, 1, 1, 1, 1);
}

void Title::Draw()
{
    // The band is rendered ahead of the readiness test and the clearing of the screen; band.Draw
    // puts it over the finished picture at the end.
    band.Render();
    if (!cp_3d_isReady())
        return;
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setTextureFilter(0);
    drawKVBackdrop();
    // The threshold splits the ring round the logo: balls at or beyond it are painted first and
    // end up behind, the nearer ones are painted after the logo and pass in front. The two tests
    // are exact opposites, so no ball is drawn twice.
    const double threshold = ring.GetDepthThreshold();
    for (const TitleBall& ball : ring.GetBalls())
        if (ball.Depth() >= threshold)
            DrawBall(ball);
    if (logoImage)
        logoImage->Draw(TitleLogo::kX, logo.y, 0, 1, 1, 1, 1, 1, 1);
    for (const TitleBall& ball : ring.GetBalls())
        if (ball.Depth() < threshold)
            DrawBall(ball);
    band.Draw();
    cp_3d_beginFrame();
}

void Title::ReformatGraphics()
{
    band.ReformatGraphics();
}

void Title::Resize()
{
    band.Resize();
}

void Title::OnRetranslate()
{
    band.Retranslate();
    UpdateWeaponTexts();
    // Keeps the time taken by the new texts from being made up in animation steps.
    resetCommonTiming();
}

int Title::HandleEvent(const CP_EVENT& event)
{
    // Only the low byte of the code is compared, so higher bits do not hide the Escape key. The
    // return value 1 marks the event as handled, 0 leaves it to others.
    if (event.type == CP_EVENT_KEYDOWN && (event.code & 0xFF) == CP_KEY_ESCAPE) {
        getSceneManager().RequestQuit();
        return 1;
    }
    return 0;
}

void Title::OnAlarm(const char* name)
{
    const std::string word = singleAlarmWord(name);
    if (word.empty())
        return;
    // Sharing leaves the title in place, so it is handled ahead of the table and without the
    // transition click.
    if (strcasecmp(word.c_str(), "shareClicked") == 0) {
        cp_share("sheet", "I'm playing Kelvador!", makerPage(kHomePage).c_str(), nullptr, nullptr);
        return;
    }
    for (const AlarmTarget& target : kAlarmTargets) {
        if (strcasecmp(word.c_str(), target.alarm) != 0)
            continue;
        playTransitionClick();
        // The online menu is opened through openOnlineMenu instead of a plain switch; its scene
        // name in the table serves only for this test.
        if (std::strcmp(target.scene, "ONLINEMENU") == 0)
            openOnlineMenu();
        else
            getSceneManager().SwitchTo(target.scene);
        return;
    }
}
