/*
 * Tests the start-up, settings and shutdown of the common services as one whole. Setters first
 * record what each service needs, then initCommon runs the steps, reading stored levels, switches
 * and language from the engine store and writing back what was missing. Results are checked in
 * three places: the live getters, the store with its files, and the log. A recording sound object,
 * sfx, stands in for the sound engine. Much of this state is global, so tests set the values they
 * depend on and undo environment or callback changes that would reach further.
 */
#include "CommonFixture.h"

#include "common/art/commonBanks.h"
#include "common/art/commonFonts.h"
#include "common/commonState.h"
#include "common/commonTiming.h"
#include "common/commonInput.h"
#include "common/art/commonParticles.h"
#include "common/commonPauseMenu.h"
#include "common/commonScreenshots.h"
#include "common/art/commonSpinner.h"
#include "common/commonTranslation.h"
#include "common/art/commonVector.h"
#include "core/Translator.h"
#include "platform/cp_app.h"
#include "platform/cp_time.h"
#include "platform/display/cp_display.h"

#include <cstdlib>
#include <cstring>
#include <string>

TEST(CommonServices, MultiresSelection)
{
    const double scales[] = {1, 2, 4};
    struct Case {
        // The tolerance is a share of the file's own scale: with 0.2, scale 2 serves up to 2 * 1.2
        // = 2.4, so 2.4 still gives index 1 while 2.5 needs index 2. When no scale is large
        // enough, as for 5, the largest is taken.
        double designScale;
        int index;
    } cases[] = {{1.2, 0}, {1.3, 1}, {5, 2}, {0.5, 0}, {2, 1}, {2.4, 1}, {2.5, 2}, {4, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(selectCommonMultiresIndex(scales, 3, 0.2, c.designScale), c.index) << c.designScale;

    // The order of the array does not matter: 1.2 picks scale 1 at index 1, although the 4 at
    // index 0 would also be large enough.
    const double unordered[] = {4, 1, 2};
    EXPECT_EQ(selectCommonMultiresIndex(unordered, 3, 0.2, 1.2), 1);
    const double one[] = {2.56};
    EXPECT_EQ(selectCommonMultiresIndex(one, 1, 0.2, 0.1), 0);
    EXPECT_EQ(selectCommonMultiresIndex(one, 1, 0.2, 9), 0);
    // An empty list gives index 0 without touching the null pointer, so a caller must check the
    // count before using the result.
    EXPECT_EQ(selectCommonMultiresIndex(nullptr, 0, 0.2, 1), 0);
}

// A step before its setter is a fault of the program's start-up, not a reason to stop: an
// error line, the step left out, and the exit status that fails a test run. The frame clock
// runs at its usual cap rather than never.
TEST(CommonServicesDeath, AStepBeforeItsSetterIsLeftOutWithAnErrorAndTheExitStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: nothing configured yet
    const auto status = testing::ExitedWithCode(kCommonStepOutOfOrderStatus);
    // Timing is configured here so that the first complaint comes from the vector graphics step.
    // EXPECT_EXIT runs the block in a child process and checks both its exit status and its error
    // output.
    EXPECT_EXIT(
        {
            setCommonTiming(250);
            initCommon();
            std::exit(cp_getExitStatus());
        },
        status, "initVectorGraphics ran before its configuration; it is left out");
    EXPECT_EXIT(
        {
            int frames = 0;
            for (int i = 0; i < 100; ++i) {
                // A hundred sleeps of 5 ms give the clock about half a second to let a frame
                // through. If none came, the child exits with 0 and the status check fails.
                cp_sleep(5);
                frames += doCommonTiming() ? 1 : 0;
            }
            std::exit(frames > 0 ? cp_getExitStatus() : 0);
        },
        status, "doCommonTiming ran before its configuration");
    EXPECT_EXIT(
        {
            std::exit(loadedCommonMultiresbankfileScaleFactor() == 1.0 ? cp_getExitStatus() : 0);
        },
        status, "loadedCommonMultiresbankfileScaleFactor ran before its configuration");
}

class CommonStart : public CommonFixture {
protected:
    // Every service that initCommon needs configured, with a translator of two languages.
    void configure()
    {
        writeTextFile(folders.Data("languages.tr"),
                      "<TRANSLATOR version=\"1\" dataDirectory=\"lang\">"
                      "<LANGUAGE id=\"en\" fileDirectory=\"en\" lookUpTableFilename=\"en.csv\" "
                      "englishName=\"English\" nativeName=\"English\"/>"
                      "<LANGUAGE id=\"de\" fileDirectory=\"de\" lookUpTableFilename=\"de.csv\" "
                      "englishName=\"German\" nativeName=\"Deutsch\"/></TRANSLATOR>\n");
        setCommonTiming(250);
        setCommonGuiTransformer(folders.Data("gui.tm").c_str(), "mb");
        setCommonTranslator(folders.Data("languages.tr").c_str(), nullptr);
        setCommonSaveData("save.dat", 0);
        setCommonSounds("sfx/silence.wav", "sfx/button.wav", "sfx/warn.wav", "sfx/tick.wav");
        setCommonLineBrush("circle_soft", 2.0);
        setCommonFonts("fonts/quorvec/", "quorvec_", 10, "st_sfont_", "profont_");
        setCommonParticles(false);
        setCommonPauseMenu("^4Paused", "INTRO2", "^1Quit to Main", "^1Resume");
        setCommonSpinner(1, "spinner0001", 12, 4);
        readCommonExportScreenshotsList(nullptr);
    }
};

TEST_F(CommonStart, FirstRunWritesTheLevelsAndTheSaveData)
{
    // "xx" matches neither language of the translator file, which forces the fallback to the first
    // one. The variable must be set before initCommon, which is where the language is chosen.
    setenv("LANGUAGE", "xx", 1);
    configure();
    initCommon();
    Preferences& store = getCommonEngineStore();
    EXPECT_EQ(store.GetString("common.language"), "English"); // no match: the first language
    EXPECT_EQ(store.GetString("common.brightness"), "0");
    EXPECT_EQ(store.GetString("common.waveVolume"), "100");
    EXPECT_EQ(store.GetString("common.musicVolume"), "100");
    EXPECT_EQ(store.GetString("engine.wave"), "1"); // the engine defaults
    const std::string log = readTextFile(folders.Save("log.txt"));
    // Levels the file does not hold yet are no invalid settings: their defaults are written.
    EXPECT_EQ(log.find("SETTING IN PREFERENCE FILE"), std::string::npos) << log;
    EXPECT_NE(log.find("Common services: not yet available: initZoom"), std::string::npos);
    EXPECT_NE(log.find("Common services: no fonts are installed"), std::string::npos);
    EXPECT_TRUE(fileExists(folders.Save("save.dat")));

    // The last argument saves at once, so the file can be read back straight away. The part of the
    // key before the dot names a block, and the rest is written as name and value.
    getCommonSaveData().SetInt("game.terrainZoomMode", 2, true);
    EXPECT_NE(readTextFile(folders.Save("save.dat")).find("terrainZoomMode 2"), std::string::npos) << "INFO format";
}

TEST_F(CommonStart, UnreadableSaveDataIsKeptAside)
{
    // The open quote makes the file unparsable. The exact bytes must survive in the .bak copy,
    // since the start writes a new save.dat over the old one.
    const std::string broken = "game {\n  level 3\n  \"unterminated\n}";
    writeTextFile(folders.Save("save.dat"), broken);
    configure();
    initCommon();
    EXPECT_EQ(readTextFile(folders.Save("save.dat.bak")), broken);
    EXPECT_TRUE(fileExists(folders.Save("save.dat"))); // written back from what the store holds
    EXPECT_EQ(readTextFile(folders.Save("save.dat")).find("unterminated"), std::string::npos);
}

TEST_F(CommonStart, StoredLevelsAreParsedAndClamped)
{
    struct Case {
        const char* brightness;
        const char* wave;
        double expectBrightness;
        int expectWave;
        bool brightnessInvalid;
        bool waveInvalid;
    } cases[] = {
        {"0.5", "50", 0.5, 50, false, false},
        {"2", "150", 1, 100, false, false},
        {"-3", "-5", -1, 0, false, false},
        {" 0.25", "+7", 0.25, 7, false, false},
        {"1e", "50abc", 0.7, 100, true, true},
        {"0.3-", "", 0.7, 100, true, true},
        {"nan", "99999999999999999999", 0.7, 100, true, true},
        {"INFINITY", "0", 1, 0, false, false},
    };
    configure();
    for (const Case& c : cases) {
        // An invalid value leaves the level as it was. The odd 0.7 makes that visible, because a
        // reset to the default brightness would give 0 instead.
        commonState().levels = CommonLevels{0.7, 100, 100};
        Preferences& store = getCommonEngineStore();
        store.SetString("common.brightness", c.brightness, false);
        store.SetString("common.waveVolume", c.wave, false);
        store.SetString("common.musicVolume", "30", false);
        // The log grows across the cases, so its size is noted here and only the part written by
        // this start is searched.
        const size_t logBefore = readTextFile(folders.Save("log.txt")).size();
        initCommon();
        const std::string log = readTextFile(folders.Save("log.txt")).substr(logBefore);
        EXPECT_DOUBLE_EQ(getCommonBrightness(), c.expectBrightness) << c.brightness;
        EXPECT_EQ(getCommonWaveVolume(), c.expectWave) << c.wave;
        EXPECT_EQ(getCommonMusicVolume(), 30);
        EXPECT_EQ(log.find("INVALID BRIGHTNESS") != std::string::npos, c.brightnessInvalid) << c.brightness;
        EXPECT_EQ(log.find("INVALID WAVE VOLUME") != std::string::npos, c.waveInvalid) << c.wave;
        // Clamping changes the live level but not the store: "150" stays "150" in the store while
        // the volume in use is 100.
        EXPECT_EQ(store.GetString("common.waveVolume"), c.wave) << "an existing key is left as it is";
        // A level that parsed reaches the sound engine; one that did not leaves it alone.
        if (c.waveInvalid)
            EXPECT_TRUE(sfx->volumes.empty());
        else
            EXPECT_EQ(sfx->volumes, std::vector<int>{c.expectWave});
        // Emptied so that the next case sees only its own calls.
        sfx->volumes.clear();
    }
}

TEST_F(CommonStart, CommonSoundsLoadAtStartAndAreFreedOnceAtQuit)
{
    configure();
    // Loading the tick fails, so it gets no id. The others are numbered 1, 2 and 3 in load order,
    // which makes 1 the silence.
    sfx->missing.insert("sfx/tick.wav");
    initCommon();
    EXPECT_EQ(sfx->loads, (std::vector<std::string>{"sfx/silence.wav", "sfx/button.wav", "sfx/warn.wav", "sfx/tick.wav"}));
    EXPECT_EQ(sfx->plays, std::vector<int>{1}) << "the silence, once";

    terminateCommon();
    EXPECT_EQ(sfx->stops, 1);
    EXPECT_EQ(sfx->frees, (std::vector<int>{1, 2, 3})) << "the tick never loaded";
    // A second shutdown must not free ids that are already gone, so the list of frees stays as it
    // was.
    terminateCommon();
    EXPECT_EQ(sfx->frees, (std::vector<int>{1, 2, 3})) << "a sound is freed once";
}

TEST_F(CommonStart, EngineSettingsReachThePlatform)
{
    Preferences& store = getCommonEngineStore();
    store.SetBool("engine.wave", false, true);
    store.SetString("engine.music", "garbage", true); // not an integer: reads as -1, so on
    // The flag is first set to the opposite of the expected result; otherwise a call that did
    // nothing would pass. The same is done with the wave flag before the store is reopened.
    cp_setMusicFlag(false);
    applyCommonEngineSettings();
    EXPECT_FALSE(cp_getWaveFlag());
    EXPECT_TRUE(cp_getMusicFlag());

    // A reopened store brings the saved switch back.
    cp_setWaveFlag(true);
    // Opening the store also applies it: no separate call to applyCommonEngineSettings is needed
    // for the saved switch to take effect.
    ASSERT_TRUE(openCommonPreferences("engine.cfg", 32));
    EXPECT_FALSE(cp_getWaveFlag());
}

// A start applies the stored switches, then stores each as the platform has it: one the platform
// did not take (vsync on a display that refuses it, a desktop resolution this platform never
// has) would otherwise be kept in the file as it was asked, since the frames write only changes.
TEST_F(CommonStart, AStartStoresEverySwitchAsThePlatformHasIt)
{
    Preferences& store = getCommonEngineStore();
    // Both kinds of display are combined with both stored values, four rounds in all; the telling
    // one is vsync stored on with a display that refuses it, where the store must end up off.
    for (const bool refuses : {false, true}) {
        SyncingGlView view(1280, 720, refuses);
        cp_setGLView(&view);
        for (const bool stored : {true, false}) {
            SCOPED_TRACE(std::string(refuses ? "a display that refuses vsync" : "a display that syncs") +
                         (stored ? ", every switch stored on" : ", every switch stored off"));
            for (const CommonPlatformSwitch& s : commonPlatformSwitches())
                store.SetBool(s.key, stored, true);
            applyCommonEngineSettings();
            EXPECT_EQ(cp_getVsync() != 0, stored && !refuses) << "the start asks the display for the stored vsync";
            const std::string file = engineFile();
            for (const CommonPlatformSwitch& s : commonPlatformSwitches()) {
                // The file holds the name without its section, so "engine.wave" is looked up as
                // "wave". Every switch key therefore needs a dot, since strchr would return null
                // without one.
                const std::string saved = std::string("\"") + (std::strchr(s.key, '.') + 1);
                // The comparison is with what the platform reports, not with the value stored
                // above, because a refused switch has to be corrected in the store as well as in
                // the file.
                EXPECT_EQ(store.GetInt(s.key) != 0, s.live()) << s.key;
                EXPECT_NE(file.find(saved + "\": \"" + (s.live() ? "1" : "0") + "\""), std::string::npos)
                    << s.key << " saved in\n" << file;
            }
        }
        // The view is a local of this loop, so the platform must let go of it before it is
        // destroyed.
        cp_setGLView(nullptr);
    }
}

TEST_F(CommonStart, LanguageFromTheStoreThenFromThePlatform)
{
    configure();
    // The region is ignored when matching: "de_CH" finds the language with the id "de".
    setenv("LANGUAGE", "de_CH", 1);
    initCommon();
    EXPECT_EQ(getCommonTranslator().GetCurrentLanguage(), 1) << "the platform's language";
    EXPECT_EQ(getCommonEngineStore().GetString("common.language"), "German");

    // The stored name wins over the platform, which still says German through LANGUAGE.
    getCommonEngineStore().SetString("common.language", "english", true);
    initCommon();
    EXPECT_EQ(getCommonTranslator().GetCurrentLanguage(), 0) << "the stored name, in any case";

    // An unknown stored name gives index 0 even though LANGUAGE still says "de_CH", so the
    // platform is not asked again in this case.
    getCommonEngineStore().SetString("common.language", "Klingon", true);
    initCommon();
    EXPECT_EQ(getCommonTranslator().GetCurrentLanguage(), 0) << "a stored name that matches nothing";
    unsetenv("LANGUAGE");
}

namespace {
// A plain counter, because the callback is a bare function with no place for test data; the test
// zeroes it before use.
int g_languageChanges = 0;
void countLanguageChange()
{
    ++g_languageChanges;
}
} // namespace

TEST_F(CommonStart, F11StepsThroughTheLanguagesAndTheFrameReportsIt)
{
    configure();
    // Starting on the last language lets a single key press show the wrap to index 0.
    setenv("LANGUAGE", "de", 1);
    initCommon();
    unsetenv("LANGUAGE");
    ASSERT_EQ(getCommonTranslator().GetCurrentLanguage(), 1);
    g_languageChanges = 0;
    setCommonLanguageChangedCallback(countLanguageChange);
    setCommonFunctionKeys(true);

    CP_EVENT f11 = {};
    f11.type = CP_EVENT_KEYDOWN;
    f11.code = 251;
    // The key changes the language at once, but the callback waits for the next doCommonSettings.
    // The second call there must not report the same change again.
    EXPECT_TRUE(handleCommonEvent(f11));
    EXPECT_EQ(getCommonTranslator().GetCurrentLanguage(), 0) << "wraps after the last";
    doCommonSettings(0.004, 0.004);
    EXPECT_EQ(g_languageChanges, 1);
    EXPECT_EQ(getCommonEngineStore().GetString("common.language"), "English");
    doCommonSettings(0.004, 0.004);
    EXPECT_EQ(g_languageChanges, 1);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("language changed to: English"), std::string::npos);
    // The callback is global, so it is removed before other tests run.
    setCommonLanguageChangedCallback(nullptr);
}

TEST_F(CommonStart, ASecondInitialisationKeepsThePointer)
{
    configure();
    initCommon();
    // Both values are altered by hand between the two starts. The pointer survives, while the
    // volume is read again from the store, where the first start had written 100.
    commonState().pointer.x = 77;
    commonState().levels.waveVolume = 5;
    initCommon();
    EXPECT_EQ(commonState().pointer.x, 77);
    EXPECT_EQ(getCommonWaveVolume(), 100) << "every other step runs again";
}
