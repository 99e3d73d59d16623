// The menu scenes' logic without their screens: the play menu's players, the alarms of the
// scripted screens, the intro's timeline, the about screen's bands, the volume bars and the
// sheet viewer's keys.
#include "menus/About.h"
#include "menus/Menu_Old.h"
#include "menus/Sheet.h"
#include "menus/intro/Intro2.h"
#include "menus/menuCommon.h"
#include "menus/menuScenes.h"
#include "menus/options/Options.h"
#include "menus/options/Options_Old.h"
#include "menus/title/Title.h"

#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/settings/mainSettings.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_inputstate.h"
#include "scene/SceneManager.h"
#include "shop/Shop.h"
#include "support/TempFolders.h"
#include "zoom/model/commonZoom.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Alarms, events and time steps are fed to the menu scenes by direct calls, and the outcome is
// read from the next scene's name, the players, the main settings or the alarms sent back to the
// layout. Scenes, settings and players are reached through global accessors, so the fixture
// installs the scenes and resets settings and players before each test. No frame loop runs, so a
// requested scene stays a name to compare. Where a test must tell a scene change from none, it
// first switches to ABOUT as a neutral mark.
class MenuScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned objects are not used: the calls make sure the match and the shop exist
        // before the menu scenes are installed.
        getGame();
        getShop();
        installMenuScenes();
        setConfigDefaults();
        resetPlayers();
    }
    // Tests write names, colours and difficulty into the shared settings, so the defaults are put
    // back for whatever runs next in this process.
    void TearDown() override { setConfigDefaults(); }

    static std::string Next() { return getSceneManager().GetNextSceneName(); }

    // As a member it is built before SetUp runs, so the temporary folders are in place before the
    // settings are touched.
    TempFolders folders;
};

CP_EVENT event(int type, int code)
{
    // The braces zero the fields that are not set here, so no stray value reaches a handler.
    CP_EVENT e{};
    e.type = type;
    e.code = code;
    return e;
}

TEST(singleAlarmWord, OnlyAnAlarmOfExactlyOneWordCounts)
{
    struct Case {
        const char* alarm;
        const char* word;
    };
    // One blank before or after the word is enough to reject it. State alarms such as
    // "options_music on" carry a second word, which keeps them from being taken for a click.
    const Case cases[] = {{"playClicked", "playClicked"}, {" playClicked", ""}, {"playClicked ", ""},
                          {"playClicked now", ""},         {"", ""},           {"options_music on", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(singleAlarmWord(c.alarm), c.word) << "\"" << c.alarm << "\"";
    EXPECT_EQ(singleAlarmWord(nullptr), "");
}

TEST_F(MenuScenesTest, TheComputerNeverTakesTheFirstPlayersColourAndIsNamedByItsDifficulty)
{
    Menu_Old& menu = getMenuOld();
    MainSettings& settings = mainSettings();
    // Both people start with the same colour, so the computer would clash if it simply took the
    // second person's.
    settings.player1Color = settings.player2Color = 5;
    settings.cpuDifficulty = 0;
    // One run could avoid the clash by luck. If the eight colours from 2 to 9 were drawn evenly
    // and without a check, fifty runs would miss a clash only about once in 800 times.
    for (int run = 0; run < 50; ++run) {
        menu.SetGameMode(GAME_MODE_COMPUTER);
        ASSERT_NE(menu.GetPlayerColor(1), menu.GetPlayerColor(0));
        EXPECT_GE(menu.GetPlayerColor(1), 2);
        EXPECT_LE(menu.GetPlayerColor(1), 9);
    }
    EXPECT_EQ(getGameMode(), GAME_MODE_COMPUTER);
    EXPECT_EQ(playerRecord(1).type, PLAYER_COMPUTER);
    EXPECT_STREQ(menu.GetPlayer(1).name, "CPU 1");
    menu.SetCpuDifficulty(9);
    // The name shows the difficulty counted from one: 0 gives CPU 1 and 9 gives CPU 10.
    EXPECT_STREQ(menu.GetPlayer(1).name, "CPU 10");
    EXPECT_EQ(settings.cpuDifficulty, 9);
    EXPECT_EQ(menu.GetCpuDifficulty(), 9);
    // The computer's colour is its own: the main settings keep the second person's.
    menu.SetPlayer(1, "CPU 10", 7);
    EXPECT_EQ(settings.player2Color, 5);
    EXPECT_EQ(menu.GetPlayerColor(1), 7);
}

TEST_F(MenuScenesTest, PeoplesNamesAndColoursGoToTheMainSettingsAndTheMatchStartsInTheShop)
{
    Menu_Old& menu = getMenuOld();
    menu.SetGameMode(GAME_MODE_HOTSEAT);
    menu.SetPlayer(0, "Ann", 6);
    menu.SetPlayer(1, "a name longer than sixteen", 8);
    EXPECT_EQ(mainSettings().player1Name, "Ann");
    EXPECT_EQ(mainSettings().player1Color, 6);
    EXPECT_EQ(mainSettings().player2Name, "a name longer th") << "names keep 16 characters";
    EXPECT_EQ(playerRecord(1).type, PLAYER_LOCAL);
    menu.StartMatch();
    EXPECT_EQ(Next(), "SHOP");

    menu.SetGameMode(GAME_MODE_TEST);
    // The name Ann is in the main settings by now, but target practice uses fixed names instead.
    EXPECT_STREQ(menu.GetPlayer(0).name, "PLAYER 1");
    EXPECT_STREQ(menu.GetPlayer(1).name, "PLAYER 2");
    menu.StartMatch();
    EXPECT_EQ(Next(), "GAME") << "target practice goes to the game without the shop";
}

TEST_F(MenuScenesTest, TheTitleAnswersItsButtonsWordsInAnyLetterCase)
{
    Title& title = getTitle();
    struct Case {
        const char* alarm;
        const char* scene;
    };
    // The order of the rows matters: aboutClicked leaves ABOUT as the next scene, and the rows
    // after it expect ABOUT because their alarms must change nothing.
    const Case cases[] = {{"playClicked", "MENU_OLD"},  {"PLAYCLICKED", "MENU_OLD"}, {"optionsClicked", "OPTIONS_OLD"},
                          {"aboutClicked", "ABOUT"},    {" playClicked", "ABOUT"},   {"playClicked now", "ABOUT"},
                          {"somethingElse", "ABOUT"}};
    for (const Case& c : cases) {
        title.OnAlarm(c.alarm);
        EXPECT_EQ(Next(), c.scene) << "\"" << c.alarm << "\"";
    }
    // Escape ends the game; other keys go on.
    EXPECT_EQ(title.HandleEvent(event(CP_EVENT_KEYDOWN, 32)), 0);
}

TEST_F(MenuScenesTest, TheIntroEndsInTheFirstStepAfterSixAndAHalfSeconds)
{
    Intro2& intro = getIntro2();
    getSceneManager().SwitchTo("ABOUT");
    double clock = 0;
    bool barsSeenWithRestingGlobe = false;
    // The limit of 10 seconds ends the loop if the intro never asks for the title, and the check
    // below then fails instead of the test hanging.
    while (Next() != "TITLE" && clock < 10) {
        intro.Step(0.004);
        clock = intro.GetTimelineClock();
        // Looked at once, in the first step that has the bars on, since the globe must be at rest
        // by then and not merely later.
        if (intro.AreCopperBarsOn() && !barsSeenWithRestingGlobe) {
            barsSeenWithRestingGlobe = true;
            EXPECT_EQ(intro.GetGlobeBounces(), 3) << "the globe has bounced three times";
            EXPECT_DOUBLE_EQ(intro.GetGlobeY(), 0) << "and rests in its place before the bars start";
        }
    }
    EXPECT_EQ(Next(), "TITLE");
    EXPECT_GT(clock, 6.5);
    // The clock one step earlier had not passed 6.5, so the switch came in the very first step
    // beyond it, between 6.5 and 6.504. The 1e-9 allows for the rounding that builds up over some
    // 1625 additions of 0.004.
    EXPECT_LE(clock - 0.004, 6.5 + 1e-9);
    EXPECT_DOUBLE_EQ(intro.GetPresentsY(), 0);
    EXPECT_GT(intro.GetFadeAlpha(), 0.95) << "the fade is nearly done a quarter second before the switch";
}

TEST_F(MenuScenesTest, TheIntroSkipsOnATouchAndConsumesOnlyItsKeys)
{
    Intro2& intro = getIntro2();
    struct Case {
        int type, code, consumed;
    };
    // A touch or a button press skips the intro but is passed on, with 0 returned. Keys 32 and 27
    // skip it and are consumed.
    const Case cases[] = {{CP_EVENT_TOUCHDOWN, 256, 0}, {CP_EVENT_BUTTONDOWN, 1, 0}, {CP_EVENT_KEYDOWN, 32, 1},
                          {CP_EVENT_KEYDOWN, 27, 1}};
    for (const Case& c : cases) {
        // The row before left TITLE as the next scene, so without this mark a row that did nothing
        // would pass.
        getSceneManager().SwitchTo("ABOUT");
        EXPECT_EQ(intro.HandleEvent(event(c.type, c.code)), c.consumed) << c.type << " " << c.code;
        EXPECT_EQ(Next(), "TITLE");
    }
    getSceneManager().SwitchTo("ABOUT");
    EXPECT_EQ(intro.HandleEvent(event(CP_EVENT_KEYDOWN, 65)), 0);
    EXPECT_EQ(Next(), "ABOUT");
}

TEST_F(MenuScenesTest, TheAboutBandsPartWithinASecondAndKeepScrolling)
{
    About& about = getAbout();
    // 250 steps of 0.004 make exactly the one second the bands have to part.
    for (int step = 0; step < 250; ++step) {
        about.StepBands(0.004);
        const About::Bands& bands = about.GetBands();
        // Both bands wrap around sideways and must stay above -800 and at or below -1. This is
        // checked after every step, because a bad wrap might last for one step only.
        ASSERT_GT(bands.upperX, -800);
        ASSERT_LE(bands.upperX, -1);
        ASSERT_GT(bands.lowerX, -800);
        ASSERT_LE(bands.lowerX, -1);
    }
    // After the second is up the bands must be resting at their ends, not just near them.
    EXPECT_DOUBLE_EQ(about.GetBands().upperY, 10) << "at the top of the design area";
    EXPECT_DOUBLE_EQ(about.GetBands().lowerY, About::kBandLowest);
}

TEST(Options_Old, TheVolumeBarsSetTensFromTenToOneHundred)
{
    struct Case {
        int x, volume;
    };
    // The pairs sit on both sides of each edge. The first step runs from 180 to 229, fifty pixels;
    // at that width the tenth would start at 630, and it is cut off at 676. Outside the bar the
    // answer is -1.
    const Case cases[] = {{179, -1}, {180, 10}, {229, 10}, {230, 20}, {675, 100}, {676, 100}, {677, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Options_Old::VolumeAt(c.x), c.volume) << c.x;
}

TEST_F(MenuScenesTest, TheScriptedOptionsIgnoreTheirOwnStateAlarmsAndTakeWordsInAnyCase)
{
    Options& options = getOptions();
    std::vector<std::string> sent;
    // Collects what the scene tells the layout, in the order sent. The callback refers to the
    // local list, so it is taken out again at the end of the test.
    getCommonZoom().SetAlarmCallback([&sent](const char* text) { sent.push_back(text); });
    getSceneManager().SwitchTo("ABOUT");
    options.OnAlarm("options_music on");
    // The right word with a second one behind it must not act as the OK button.
    options.OnAlarm("options_okbutton now");
    EXPECT_EQ(Next(), "ABOUT");
    options.OnAlarm("OPTIONS_OKBUTTON");
    EXPECT_EQ(Next(), "TITLE");

    // With the stored fullscreen size matching no mode, nothing is pending: 0 x 0, hidden.
    options.SendFullscreenSizeState();
    ASSERT_FALSE(sent.empty());
    // The whole alarm is compared, including the two blanks before hide.
    EXPECT_EQ(sent.back(), "options_fullscreensize 0 0  hide");
    // One renderer: the arrows keep it.
    const int before = options.GetPendingRenderer();
    options.OnAlarm("options_videodriver2_rightbutton");
    options.OnAlarm("options_videodriver2_leftbutton");
    EXPECT_EQ(options.GetPendingRenderer(), before);
    getCommonZoom().SetAlarmCallback(nullptr);
}

// A click on a row's ON or OFF button shows what the platform then has, also where it refused
// (this test has no display: vertical sync stays off, and the screen is always full): the layout
// lights its buttons only from the row's state alarm.
TEST_F(MenuScenesTest, AClickOnEverySwitchRowShowsWhatThePlatformThenHas)
{
    Options& options = getOptions();
    std::vector<std::string> sent;
    getCommonZoom().SetAlarmCallback([&sent](const char* text) { sent.push_back(text); });
    for (const Options::SwitchRow& row : Options::SwitchRows())
        for (const char* button : {"_offbutton", "_onbutton"}) {
            // A stem of music, for example, gives options_music_offbutton for the click, and
            // options_music on or off is then expected back.
            const std::string word = std::string("options_") + row.stem + button;
            SCOPED_TRACE(word);
            // Emptied before the click, so that the first entry afterwards is this click's answer.
            sent.clear();
            options.OnAlarm(word.c_str());
            // Asked after the click: the expected state is what the platform reports, not what the
            // button wanted.
            const bool live = row.live();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), std::string("options_") + row.stem + (live ? " on" : " off"));
            // row.shown is a pointer to a member and picks this row's flag out of the shown state,
            // which has to agree with the alarm.
            EXPECT_EQ(options.GetShown().*row.shown, live);
        }
    getCommonZoom().SetAlarmCallback(nullptr);
}

TEST_F(MenuScenesTest, TheSheetViewerPagesWithinItsPagesAndScrollsOnlyLargePages)
{
    // The viewer reads keys from the shared input state, so that is switched on and emptied before
    // the first key.
    cp_inputEnable(1);
    cp_inputReset();
    Sheet::View view;
    // A key pressed, the viewer's frame, the key released.
    auto press = [&view](int key) {
        // Navigate has to run while the key is down to see it, and the release lets the next press
        // of the same key count as a new one.
        cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, key));
        Sheet::Navigate(view, 3, 1024, 800, 480);
        cp_inputFeedEvent(event(CP_EVENT_KEYUP, key));
    };
    press('.');
    EXPECT_EQ(view.page, 1);
    press(',');
    press(',');
    EXPECT_EQ(view.page, 0) << "\",\" on the first page";
    // Four presses from page 0 of three pages go 1, 2, 2, 2.
    for (int i = 0; i < 4; ++i)
        press('.');
    EXPECT_EQ(view.page, 2) << "\".\" on the last page";

    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 23)); // right arrow, held
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 24)); // down arrow, held
    for (int i = 0; i < 100; ++i)
        Sheet::Navigate(view, 3, 1024, 800, 480);
    // A hundred calls at 3 pixels each would give 300, but a page of 1024 on a screen of 800
    // leaves 224. Downwards 300 is still within reach, so it stands in full.
    EXPECT_EQ(view.scrollX, 224) << "as far as the page reaches past the screen";
    EXPECT_EQ(view.scrollY, 300);
    // The arrows are still held here, so the scroll goes back to 0 against the keys.
    Sheet::Navigate(view, 3, 256, 800, 480);
    EXPECT_EQ(view.scrollX, 0) << "a page smaller than the screen does not scroll";
    EXPECT_EQ(view.scrollY, 0);
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 23));
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 24));
    // The input state outlives this test, so it is emptied and switched off again.
    cp_inputReset();
    cp_inputEnable(0);
}

} // namespace
