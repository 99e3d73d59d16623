/*
 * Runs the settings store against real files in a temporary folder and checks values, the file on
 * disk and the log. The fixture installs a fake host before each test and removes it afterwards,
 * so the engine store takes its defaults from a known desktop and what Load applies is recorded.
 * Tests set path, format and error handling before Load, since Load depends on them. Engine stores
 * recover from a bad file with defaults, while stores of user data report failure and leave the
 * file to their caller.
 */
#include "core/formats/Preferences.h"

#include "platform/audio/cp_sound.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A desktop of 1125 x 800 with two display modes; records what was applied.
struct FakeDisplay {
    // Static because the callbacks in Host() capture nothing and can reach only static state. It
    // grows across loads, so SetUp clears it, and a test clears it again to look at one load
    // alone.
    static inline std::vector<std::string> applied;
    // Read at call time, so a test can change the number of modes between two loads without
    // installing another host.
    static int modes;

    static const EngineSettingsHost& Host()
    {
        // Being static, the table outlives SetUp, which hands out only its address. The entries
        // are positional and must keep this order: driver, desktop width and height, mode count,
        // mode query, then the four setters.
        static const EngineSettingsHost host = {
            [] { return "opengl"; },
            [] { return 1125; },
            [] { return 800; },
            [] { return modes; },
            [](int index, int* w, int* h, int* bpp) {
                *w = index == 0 ? 1125 : 640;
                *h = index == 0 ? 800 : 480;
                *bpp = 32;
            },
            [](bool on) { applied.push_back(std::string("fullscreen ") + (on ? "1" : "0")); },
            [](bool on) { applied.push_back(std::string("desktopRes ") + (on ? "1" : "0")); },
            [](bool on) { applied.push_back(std::string("wave ") + (on ? "1" : "0")); },
            [](bool on) { applied.push_back(std::string("music ") + (on ? "1" : "0")); },
        };
        return host;
    }
};
int FakeDisplay::modes = 2;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeDisplay::applied.clear();
        FakeDisplay::modes = 2;
        Preferences::SetEngineSettingsHost(&FakeDisplay::Host());
    }
    // PreferencesPlatform below runs without this fixture and expects the real sound flag to
    // change, so the fake host must not stay installed.
    void TearDown() override { Preferences::SetEngineSettingsHost(nullptr); }

    std::string Log() const { return readTextFile(folders.Save("log.txt")); }
    std::string EngineFile() const { return folders.Save("engine.cfg"); }

    // A fresh engine store on "engine.cfg", loaded.
    std::unique_ptr<Preferences> OpenEngine()
    {
        auto store = std::make_unique<Preferences>();
        store->SetFilename(EngineFile().c_str());
        // Reset on error is left at its default, so Load is expected to succeed even when the file
        // is missing, broken or not a regular file: defaults take its place.
        EXPECT_TRUE(store->Load());
        return store;
    }

    // A store of user data (no reset on error) on the file, not loaded yet.
    static std::unique_ptr<Preferences> DataStore(const std::string& path, int format)
    {
        auto store = std::make_unique<Preferences>();
        store->SetFilename(path.c_str());
        // With 0 a failed Load returns false and fills in no engine defaults, so a caller can tell
        // damaged user data from a fresh start.
        store->SetResetOnError(0);
        store->SetFormat(format);
        return store;
    }

    TempFolders folders;
};

const char* const ENGINE_KEYS[] = {
    "engine.fullscreen", "engine.desktopRes", "engine.vsync", "engine.wave", "engine.music", "engine.driver",
    "engine.res.fullscreen.width", "engine.res.fullscreen.height", "engine.res.windowed.width",
    "engine.res.windowed.height",
};

} // namespace

TEST_F(PreferencesTest, FirstRunWritesTheEngineDefaultsAndTheNextRunReadsThem)
{
    {
        auto engine = OpenEngine();
        for (const char* key : ENGINE_KEYS)
            EXPECT_TRUE(engine->Exists(key)) << key;
        EXPECT_EQ(engine->GetInt("engine.fullscreen"), 1);
        EXPECT_EQ(engine->GetInt("engine.desktopRes"), 0);
        EXPECT_EQ(engine->GetString("engine.driver"), "opengl");
        EXPECT_EQ(engine->GetInt("engine.res.fullscreen.width"), 1125);
        // The window defaults to three quarters of the desktop, rounded: 1125 * 0.75 = 843.75
        // gives 844, and 800 * 0.75 gives 600.
        EXPECT_EQ(engine->GetInt("engine.res.windowed.width"), 844);
        EXPECT_EQ(engine->GetInt("engine.res.windowed.height"), 600);
        // The last argument asks for the file to be written at once. Without it, these two values
        // would live only in this store and the second one below could not find them.
        engine->SetInt("engine.music", 0, true);
        engine->SetString("common.language", "English", true);
    }
    // No file yet is a first run, not an error.
    EXPECT_EQ(Log().find("Preferences Error"), std::string::npos) << Log();
    EXPECT_NE(Log().find("resetting engine preferences to default\n"), std::string::npos);
    EXPECT_FALSE(fileExists(EngineFile() + ".bak"));
    // Numbers and flags are stored as quoted text, which is why the search includes the quotes
    // around 1.
    EXPECT_NE(readTextFile(EngineFile()).find("\"wave\": \"1\""), std::string::npos);

    // Drops what the first run applied, so the list below holds one load only. It also fixes the
    // order of the calls, and shows music coming from the file as 0 instead of the default 1.
    FakeDisplay::applied.clear();
    auto again = OpenEngine();
    EXPECT_EQ(again->GetInt("engine.music"), 0);
    EXPECT_EQ(again->GetString("common.language"), "English");
    EXPECT_EQ(FakeDisplay::applied,
              (std::vector<std::string>{"fullscreen 1", "desktopRes 0", "wave 1", "music 0"}));
}

TEST_F(PreferencesTest, BrokenEngineFileIsKeptAsideAndReplacedByDefaults)
{
    // Two closing braces are missing, so the text cannot be parsed. The readable part is not
    // salvaged: wave comes back as the default 1, not 0, and the unknown key is gone.
    const std::string broken = "{ \"engine\": { \"wave\": \"0\", \"mine\": \"7\" ";
    writeTextFile(EngineFile(), broken);
    auto engine = OpenEngine();
    // The copy must hold the original bytes, because the defaults are written to the old path
    // straight away.
    EXPECT_EQ(readTextFile(EngineFile() + ".bak"), broken);
    EXPECT_NE(Log().find("Preferences Error: Failed to parse file: " + EngineFile()), std::string::npos);
    EXPECT_NE(Log().find("resetting engine preferences to default\n"), std::string::npos);
    EXPECT_EQ(engine->GetInt("engine.wave"), 1);
    EXPECT_FALSE(engine->Exists("engine.mine"));
    EXPECT_NE(readTextFile(EngineFile()).find("\"fullscreen\""), std::string::npos);
}

TEST_F(PreferencesTest, EngineDefaultsRepairOutOfRangeSizes)
{
    struct Case {
        const char* windowedWidth;
        // Number of modes the fake display reports; 0 leaves nothing for a stored fullscreen size
        // to match.
        int modes;
        const char* fullWidth;
        int expectWindowed;
        int expectFull;
    } cases[] = {
        {"2000", 2, "640", 844, 640},   // too wide for the desktop; 640 x 480 is a mode
        {"1000", 2, "1125", 1000, 1125}, // fits: kept
        {"1000", 2, "700", 1000, 1125},  // 700 x 480 is no mode: the desktop
        {"1000", 0, "1125", 1000, 1125}, // no modes at all: the desktop
        {"wide", 2, "1125", -1, 1125},   // not a number: left as it is
    };
    for (const Case& c : cases) {
        FakeDisplay::modes = c.modes;
        // Each round overwrites the whole file, so repairs from the round before cannot leak in.
        // The fullscreen height is 480 throughout, so of the widths used only 640 names a mode;
        // 1125 x 480 is none either and ends at 1125 because that is the desktop width.
        writeTextFile(EngineFile(), std::string("{\"engine\":{\"wave\":\"oops\",\"res\":{\"windowed\":{\"width\":\"") +
                                        c.windowedWidth + "\"},\"fullscreen\":{\"width\":\"" + c.fullWidth +
                                        "\",\"height\":\"480\"}}}}");
        auto engine = OpenEngine();
        EXPECT_EQ(engine->GetInt("engine.res.windowed.width"), c.expectWindowed) << c.windowedWidth;
        EXPECT_EQ(engine->GetInt("engine.res.fullscreen.width"), c.expectFull) << c.fullWidth;
        // A flag that is no number is applied as its default and left in the file.
        EXPECT_EQ(engine->GetString("engine.wave"), "oops");
    }
    // In the last round the file holds "oops" for wave and nothing for music, yet both are applied
    // as 1. They are the last two calls of a load, so they are looked up from the end.
    EXPECT_EQ(FakeDisplay::applied.back(), "music 1");
    EXPECT_EQ(FakeDisplay::applied[FakeDisplay::applied.size() - 2], "wave 1");
}

TEST_F(PreferencesTest, SaveDataStoreWithBrokenFileIsNotReset)
{
    const std::string path = folders.Save("save.dat");
    // The quote opened on the third line is not closed before the line ends, which the INFO reader
    // takes as an error.
    writeTextFile(path, "game {\n  level 3\n  \"unterminated\n}");
    Preferences store;
    store.SetFilename(path.c_str());
    store.SetResetOnError(0);
    store.SetFormat(Preferences::FORMAT_INFO);
    // Load fails without touching anything: the store stays empty, no .bak appears and the file
    // keeps its bytes. Moving the file away is a separate step that the owner of the data must ask
    // for.
    EXPECT_FALSE(store.Load());
    EXPECT_FALSE(store.Exists("game"));
    EXPECT_FALSE(fileExists(path + ".bak"));
    EXPECT_EQ(readTextFile(path), "game {\n  level 3\n  \"unterminated\n}");
    EXPECT_EQ(Log().find("resetting"), std::string::npos);
}

TEST_F(PreferencesTest, APipeOrAFolderInPlaceOfASettingsFileIsSetAsideWithoutWaiting)
{
    // Opening a pipe for reading would wait for a writer that never comes.
    const struct {
        const char* kind;
        int (*make)(const char*);
        bool (*is)(mode_t);
    } kinds[] = {
        {"pipe", [](const char* p) { return ::mkfifo(p, 0600); }, [](mode_t m) { return S_ISFIFO(m); }},
        {"folder", [](const char* p) { return ::mkdir(p, 0700); }, [](mode_t m) { return S_ISDIR(m); }},
    };
    // Compares the file type bits of what now lies at .bak with those of the object made before.
    // lstat looks at the entry itself and does not open it, so the check cannot block on a pipe
    // either.
    auto setAside = [](const std::string& path, const struct stat& kind) {
        struct stat info;
        return ::lstat((path + ".bak").c_str(), &info) == 0 && (info.st_mode & S_IFMT) == (kind.st_mode & S_IFMT);
    };
    // The engine path is the same in both rounds, so the renames at the end of the loop free it
    // and its .bak for the next kind. The data files carry the kind in their name and need no such
    // step.
    for (const auto& k : kinds) {
        ASSERT_EQ(k.make(EngineFile().c_str()), 0);
        struct stat made;
        ASSERT_EQ(::lstat(EngineFile().c_str(), &made), 0);
        ASSERT_TRUE(k.is(made.st_mode));
        // The engine store moves the object away by itself during Load, and then has a free path
        // for its defaults.
        auto engine = OpenEngine();
        EXPECT_EQ(engine->GetInt("engine.wave"), 1) << k.kind;
        EXPECT_TRUE(setAside(EngineFile(), made)) << k.kind;

        for (const auto& [name, format] : {std::pair{"save.dat", int(Preferences::FORMAT_INFO)},
                                           std::pair{"weapscript.cfg", int(Preferences::FORMAT_XML)}}) {
            const std::string path = folders.Save(std::string(k.kind) + "-" + name);
            ASSERT_EQ(k.make(path.c_str()), 0);
            auto store = DataStore(path, format);
            // A data store only reports the failure; the object stays in place until
            // SetAsideUnreadableFile is called.
            EXPECT_FALSE(store->Load()) << k.kind << " " << name;
            store->SetAsideUnreadableFile();
            EXPECT_TRUE(setAside(path, made)) << k.kind << " " << name;
        }
        ::rename(EngineFile().c_str(), (EngineFile() + "." + k.kind).c_str());
        ::rename((EngineFile() + ".bak").c_str(), (EngineFile() + ".bak." + k.kind).c_str());
    }
}

TEST_F(PreferencesTest, DeeplyNestedFilesAreRefusedBeforeParsing)
{
    // Some hundred thousand levels would overflow the stack of the readers.
    const std::string deepJson(200000, '[');
    writeTextFile(EngineFile(), deepJson);
    auto engine = OpenEngine();
    EXPECT_EQ(readTextFile(EngineFile() + ".bak"), deepJson);
    EXPECT_NE(Log().find("Preferences Error: Failed to parse file: " + EngineFile() + " - nested too deeply\n"),
              std::string::npos);
    EXPECT_EQ(engine->GetInt("engine.wave"), 1);

    std::string deepInfo, deepXml;
    // The same depth for the two other readers: each step opens one more level named a, and
    // nothing is closed.
    for (int i = 0; i < 200000; ++i) {
        deepInfo += "a {\n";
        deepXml += "<a>";
    }
    const struct {
        int format;
        const std::string& text;
    } cases[] = {{Preferences::FORMAT_INFO, deepInfo}, {Preferences::FORMAT_XML, deepXml}};
    for (const auto& c : cases) {
        const std::string path = folders.Save("save.dat");
        writeTextFile(path, c.text);
        Preferences store;
        store.SetFilename(path.c_str());
        store.SetResetOnError(0);
        store.SetFormat(c.format);
        EXPECT_FALSE(store.Load()) << c.format;
        EXPECT_FALSE(store.Exists("a"));
    }
}

TEST_F(PreferencesTest, NestingWrittenToLookShallowIsStillRefused)
{
    // Each text nests 300 levels as its reader takes it: the guard must count what the
    // reader builds, not what quotes seem to hide.
    std::string braceInKey = "a{\" k";   // the INFO reader takes a{" as one key
    std::string quoteInName = "<a\"b>";  // the XML reader takes a"b as one element name
    // Opens 300 levels in each text, and the code below closes them all. Both texts are therefore
    // well formed to their readers, which leaves depth as the one reason to refuse them. A guard
    // that took the stray quote for the start of a string would skip what follows and count almost
    // no nesting.
    for (int i = 0; i < 300; ++i) {
        braceInKey += " { k";
        quoteInName += "<c>";
    }
    braceInKey += std::string(300, '}') + "\n";
    for (int i = 0; i < 300; ++i)
        quoteInName += "</c>";
    quoteInName += "</a\"b>";
    const struct {
        int format;
        const std::string& text;
    } cases[] = {{Preferences::FORMAT_INFO, braceInKey}, {Preferences::FORMAT_XML, quoteInName}};
    for (const auto& c : cases) {
        // The format number keeps the two cases on separate files, so neither the log line, which
        // names the path, nor the .bak of one case can satisfy the check of the other.
        const std::string path = folders.Save("deep" + std::to_string(c.format));
        writeTextFile(path, c.text);
        auto store = DataStore(path, c.format);
        EXPECT_FALSE(store->Load()) << c.format;
        EXPECT_NE(Log().find("Preferences Error: Failed to parse file: " + path + " - nested too deeply\n"),
                  std::string::npos);
        // A store that holds user data sets the file aside like any other it cannot read.
        store->SetAsideUnreadableFile();
        EXPECT_EQ(readTextFile(path + ".bak"), c.text);
    }
}

TEST_F(PreferencesTest, WhatLoadsIsSavedInAFormThatLoadsAgain)
{
    // INFO keys that begin with "#" would be written bare and read back as directives.
    const std::string info = folders.Save("save.dat");
    // Quoted, both names are ordinary keys to the reader, even the one that spells a directive.
    writeTextFile(info, "\"#\" 1\n\"#include\" \"x\"\n");
    // The first round reads the text written by hand, the second what Save made of it. If Save
    // left out the quotes, the keys would be lost or refused in the second round.
    for (int start = 0; start < 2; ++start) {
        auto store = DataStore(info, Preferences::FORMAT_INFO);
        ASSERT_TRUE(store->Load()) << "start " << start;
        EXPECT_EQ(store->GetInt("#"), 1);
        EXPECT_EQ(store->GetString("#include"), "x");
        EXPECT_TRUE(store->Save());
    }

    // Text outside every element, or a character XML cannot hold, can never be written back:
    // such a file is refused when it is read.
    for (const char* text : {"<![CDATA[loose]]>", "<a>&#0;</a>"}) {
        const std::string xml = folders.Save("weapscript.cfg");
        writeTextFile(xml, text);
        EXPECT_FALSE(DataStore(xml, Preferences::FORMAT_XML)->Load()) << text;
        EXPECT_NE(Log().find("Preferences Error: Failed to parse file: " + xml + " - holds what cannot be saved"),
                  std::string::npos);
    }
}

TEST_F(PreferencesTest, SettingsFilesIncludeNothing)
{
    // If the directive were followed, this key would turn up in the store that names the file.
    writeTextFile(folders.Save("elsewhere.info"), "secret 1\n");
    const std::string path = folders.Save("save.dat");
    // The directive stands between two settings, so the checks show that the lines on both sides
    // survive. Load still succeeds: the directive is logged and passed over, not treated as
    // damage.
    writeTextFile(path, "game 1\n  #include \"" + folders.Save("elsewhere.info") + "\"\nlevel 2\n");
    auto store = DataStore(path, Preferences::FORMAT_INFO);
    ASSERT_TRUE(store->Load());
    EXPECT_FALSE(store->Exists("secret"));
    EXPECT_EQ(store->GetInt("game"), 1);
    EXPECT_EQ(store->GetInt("level"), 2);
    EXPECT_NE(Log().find("Preferences Error: " + path + ": directives such as #include are not followed\n"),
              std::string::npos);
}

TEST_F(PreferencesTest, BracketsInsideValuesDoNotCountAsNesting)
{
    // 900 opening brackets, three times the depth that is refused above, but all inside one value.
    // The quote and semicolon at the end add a trap: an escaped quote must not end the string for
    // the depth count, and a semicolon must not start an INFO comment.
    const std::string value = std::string(300, '{') + std::string(300, '[') + std::string(300, '<') + "\"; a";
    for (int format : {Preferences::FORMAT_JSON, Preferences::FORMAT_XML, Preferences::FORMAT_INFO}) {
        const std::string path = folders.Save("brackets" + std::to_string(format));
        {
            Preferences store;
            store.SetFilename(path.c_str());
            store.SetResetOnError(0);
            store.SetFormat(format);
            // Writes the file at once; the block then ends this store, so the one below can know
            // the value only from disk.
            store.SetString("game.name", value.c_str(), true);
        }
        Preferences store;
        store.SetFilename(path.c_str());
        store.SetResetOnError(0);
        store.SetFormat(format);
        EXPECT_TRUE(store.Load()) << format;
        EXPECT_EQ(store.GetString("game.name"), value) << format;
    }
}

TEST_F(PreferencesTest, CreatedStoreKeepsAnUnreadableFileAside)
{
    const std::string path = folders.Save("stats.cfg");
    const std::string broken = "{ \"wins\": \"12\", ";
    writeTextFile(path, broken);
    // Create loads the file and, when that fails, sets it aside on its own, unlike the plain
    // stores above that need a separate call.
    auto store = Preferences::Create(path.c_str(), 0, 0);
    EXPECT_EQ(readTextFile(path + ".bak"), broken);
    EXPECT_NE(Log().find("Settings: " + path + " could not be read; it is kept as " + path +
                         ".bak and the defaults are used\n"),
              std::string::npos);
    // This save goes to the original path. The copy must come through it unchanged, since it is
    // all that is left of the user's data.
    store->SetInt("wins", 1, true);
    EXPECT_EQ(readTextFile(path + ".bak"), broken);

    // A missing file is simply created.
    const std::string missing = folders.Save("new.cfg");
    // The returned store is dropped unused: the file has to exist because of Create alone, with no
    // setter or Save.
    Preferences::Create(missing.c_str(), 0, 0);
    EXPECT_TRUE(fileExists(missing));
    EXPECT_FALSE(fileExists(missing + ".bak"));
}

TEST_F(PreferencesTest, TypedGettersFallBack)
{
    Preferences store;
    // No path is set in this test, and each setter passes false so that nothing is written.
    store.SetResetOnError(0);
    store.SetString("a.text", "abc", false);
    store.SetString("a.padded", " 12 ", false);
    store.SetString("a.word", "true", false);
    store.SetString("a.two", "2", false);
    // Larger than a 32-bit int can hold (2147483647). It must read as the fallback -1, not as a
    // wrapped number.
    store.SetString("a.big", "99999999999", false);
    store.SetBool("a.flag", true, false);

    EXPECT_EQ(store.GetInt("a.text"), -1);
    EXPECT_EQ(store.GetInt("a.padded"), 12);
    EXPECT_EQ(store.GetInt("a.big"), -1);
    // Missing keys, text and overflow all give -1, the same as a stored -1 would. Only Exists
    // tells whether a key is there.
    EXPECT_EQ(store.GetInt("a.missing"), -1);
    // Flags go by their number, not by words: "true" is no number and reads as false, while 2,
    // like any 1 written by SetBool, reads as true.
    EXPECT_FALSE(store.GetBool("a.word"));
    EXPECT_TRUE(store.GetBool("a.two"));
    EXPECT_FALSE(store.GetBool("a.missing"));
    EXPECT_EQ(store.GetString("a.flag"), "1");
    EXPECT_EQ(store.GetString("a.missing"), "");
    // A group counts as existing although it holds no value of its own.
    EXPECT_TRUE(store.Exists("a"));
    EXPECT_FALSE(store.Exists("a.text.deeper"));
}

TEST_F(PreferencesTest, EveryFormatReadsWhatItWrites)
{
    // The bare 7 goes through the same round trip as the named formats, so a store given that
    // number must also read back what it wrote.
    for (int format : {int(Preferences::FORMAT_JSON), int(Preferences::FORMAT_XML), int(Preferences::FORMAT_INFO), 7}) {
        // Seed 0 leaves the file as plain text; 4242 scrambles it.
        for (int seed : {0, 4242}) {
            const std::string path = folders.Save("store" + std::to_string(format) + "-" + std::to_string(seed));
            {
                Preferences out;
                out.SetFilename(path.c_str());
                out.SetFormat(format);
                out.SetScrambleSeed(seed);
                // Holds a two-byte UTF-8 letter, quotes, angle brackets, an ampersand and braces,
                // so that each format meets characters that are part of its own syntax.
                out.SetString("game.player.name", "Zo\xc3\xab \"the\" <best> & {co}", false);
                out.SetInt("game.player.score", -42, false);
                out.SetInt("stats.rounds", 7, false);
                EXPECT_TRUE(out.Save());
            }
            const std::string raw = readTextFile(path);
            // Both sides are flags: the key name must be missing from the raw bytes exactly when a
            // seed was used.
            EXPECT_EQ(raw.find("rounds") == std::string::npos, seed != 0) << format;

            Preferences in;
            in.SetFilename(path.c_str());
            in.SetResetOnError(0);
            in.SetFormat(format);
            // The seed is not taken from the file; the reading store is given the same one as the
            // writer, before it loads.
            in.SetScrambleSeed(seed);
            ASSERT_TRUE(in.Load()) << format << " " << seed;
            EXPECT_EQ(in.GetString("game.player.name"), "Zo\xc3\xab \"the\" <best> & {co}");
            EXPECT_EQ(in.GetInt("game.player.score"), -42);
            EXPECT_EQ(in.GetInt("stats.rounds"), 7);
        }
    }
}

TEST_F(PreferencesTest, SettersKeepOrderAndReplaceInPlace)
{
    Preferences store;
    store.SetFilename(folders.Save("order.cfg").c_str());
    store.SetResetOnError(0);
    store.SetInt("b", 1, false);
    store.SetInt("a", 2, false);
    // Replaces the value of b where it stands and writes all three changes. The file must show b
    // as 3 ahead of a as 2; removing and appending b would turn the order round.
    store.SetInt("b", 3, true);
    const std::string text = readTextFile(folders.Save("order.cfg"));
    EXPECT_LT(text.find("\"b\": \"3\""), text.find("\"a\": \"2\""));
}

TEST_F(PreferencesTest, ABadKeyNeverCostsTheOtherSettings)
{
    const std::string path = folders.Save("kv.cfg");
    auto store = Preferences::Create(path.c_str(), 0, 0);
    EXPECT_EQ(Log().find("Failed to open"), std::string::npos) << "no file yet is no error";
    EXPECT_TRUE(fileExists(path)); // created by Create when there was nothing to load

    store->SetInt("game.volume", 80, true);
    // The refusal has to happen when the key is set. Were the clash let into the tree, the next
    // save would have to write a node that is both a value and a group, and volume could be lost
    // with it.
    store->SetInt("game", 5, true);             // would give "game" a value beside its settings
    store->SetString("game.volume.x", "y", true); // would give "volume" settings beside its value
    EXPECT_NE(Log().find("Preferences Error: game cannot hold both a value and settings"), std::string::npos);
    store->SetInt("game.speed", 3, true);

    // A second store reads the disk, because the first would still answer from memory even if its
    // saves had failed.
    Preferences reread;
    reread.SetFilename(path.c_str());
    reread.SetResetOnError(0);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("game.volume"), 80);
    EXPECT_EQ(reread.GetInt("game.speed"), 3);
    EXPECT_FALSE(reread.Exists("game.volume.x"));

    // Text that is not UTF-8 would be written into a file the reader refuses.
    store->SetString("game.name", "caf\xc3\xa9", true);
    // Five ways to break UTF-8: a byte that never occurs in it, a lead byte cut off at the end, a
    // lead byte followed by a plain character, a continuation byte on its own, and a five-byte
    // sequence.
    for (const char* bad : {"\xff", "ab\xc3", "\xc3(", "\x80", "\xf8\x80\x80\x80\x80"})
        store->SetString("game.player", bad, true);
    store->SetString("game.\xff", "x", true);
    EXPECT_NE(Log().find("Preferences Error: game.player: only UTF-8 text can be stored"), std::string::npos);
    Preferences utf8;
    utf8.SetFilename(path.c_str());
    utf8.SetResetOnError(0);
    ASSERT_TRUE(utf8.Load());
    EXPECT_EQ(utf8.GetString("game.name"), "caf\xc3\xa9");
    EXPECT_FALSE(utf8.Exists("game.player"));
    EXPECT_EQ(utf8.GetInt("game.speed"), 3);

    // An empty key names no setting; it would put a value on the root of a fresh store. A key
    // whose last level is empty names a node the tree cannot create.
    const std::string fresh = folders.Save("fresh.cfg");
    auto empty = Preferences::Create(fresh.c_str(), 0, 0);
    // In all four the part after the last dot, or the whole key, is empty.
    for (const char* key : {"", ".", "game.", "game.."})
        empty->SetString(key, "x", true);
    // A good key set after the refused ones must still reach the file, which shows that they left
    // nothing behind to spoil the save.
    empty->SetInt("game.speed", 3, true);
    EXPECT_NE(Log().find("Preferences Error: \"\" names no setting\n"), std::string::npos);
    EXPECT_NE(Log().find("Preferences Error: \"game.\" names no setting\n"), std::string::npos);
    Preferences rereadFresh;
    rereadFresh.SetFilename(fresh.c_str());
    rereadFresh.SetResetOnError(0);
    ASSERT_TRUE(rereadFresh.Load());
    EXPECT_EQ(rereadFresh.GetInt("game.speed"), 3);
}

TEST_F(PreferencesTest, UnwritableFileIsReported)
{
    const std::string folder = folders.Save("locked");
    Preferences store;
    // The folder missing-dir is not created here, so the file cannot be opened for writing. Save
    // must return false and name the full path in the log.
    store.SetFilename((folder + "/missing-dir/kv.cfg").c_str());
    EXPECT_FALSE(store.Save());
    EXPECT_NE(Log().find("Preferences Error: Write to " + folder + "/missing-dir/kv.cfg failed"), std::string::npos);
}

TEST_F(PreferencesTest, EmptyPathFallsBackToTheBareName)
{
    Preferences store;
    store.SetResetOnError(0);
    const std::string cwd = folders.Data();
    // Without a path the store uses a bare file name, which is looked up in the working directory.
    // Moving into the test's own folder makes sure no such file is found by chance.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_FALSE(store.Load());
    EXPECT_NE(Log().find("you did not init your preferences lol error page\n"), std::string::npos);
    EXPECT_EQ(Log().find("Failed to open"), std::string::npos) << "quorengine.cfg is not there: nothing to read";
}

TEST_F(PreferencesTest, CStringsAreKeptPerThreadAndKey)
{
    Preferences store;
    store.SetResetOnError(0);
    store.SetString("a", "first", false);
    store.SetString("b", "other", false);
    // Fetched before a is read and changed, so the later checks on this pointer show that work on
    // another key leaves it alone.
    const char* b = store.GetCString("b");
    const char* a = store.GetCString("a");
    EXPECT_STREQ(a, "first");
    store.SetString("a", "second", false);
    // Asks again instead of using the earlier pointer, which is not relied on once its key has a
    // new value.
    EXPECT_STREQ(store.GetCString("a"), "second");
    EXPECT_STREQ(b, "other");
    EXPECT_STREQ(store.GetCString("missing"), "");

    std::string seen;
    // The text is copied into seen while the thread still runs, so nothing of that thread's own
    // storage is used after the join. The same key read there must not disturb the pointer held
    // here.
    std::thread([&] { seen = store.GetCString("b"); }).join();
    EXPECT_EQ(seen, "other");
    EXPECT_STREQ(b, "other");
}

TEST_F(PreferencesTest, StoresCanBeSharedBetweenThreads)
{
    Preferences store;
    store.SetFilename(folders.Save("shared.cfg").c_str());
    store.SetResetOnError(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            // Each thread has its own key and saves at 0, 10, 20, 30 and 40, so files are written
            // while other threads add and change values. The last value, 49, is set without a save
            // and must be found in memory.
            for (int i = 0; i < 50; ++i)
                store.SetInt(("thread" + std::to_string(t) + ".count").c_str(), i, i % 10 == 0);
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(store.GetInt(("thread" + std::to_string(t) + ".count").c_str()), 49);
    EXPECT_TRUE(store.Save());
}

TEST(PreferencesPlatform, EngineDefaultsReachThePlatform)
{
    // No fake host here: missing settings such as the driver come from the real platform, and
    // flags are applied to it.
    TempFolders folders;
    writeTextFile(folders.Save("engine.cfg"), "{\"engine\":{\"wave\":\"0\",\"music\":\"1\"}}");
    Preferences engine;
    engine.SetFilename(folders.Save("engine.cfg").c_str());
    ASSERT_TRUE(engine.Load());
    EXPECT_EQ(engine.GetString("engine.driver"), "opengl");
    EXPECT_FALSE(cp_getWaveFlag());
    engine.SetInt("engine.wave", 1, true);
    // The flag is looked at only after another Load, the step that hands stored settings to the
    // platform.
    ASSERT_TRUE(engine.Load());
    EXPECT_TRUE(cp_getWaveFlag());
}
