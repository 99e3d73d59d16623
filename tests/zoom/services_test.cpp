// The root's log, its configuration store and its registry of the engine's image banks.
#include "ZoomFixture.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"

// Each test works on the Zoom that the fixture provides and judges it from outside: by the files
// it leaves in the save folder, by what the echo hears and by what its getters return. A log line,
// a configuration value or a bank registration takes effect at once, so no update is run here.
// Where a fresh start matters, the test calls Init again or builds another Zoom on the same view
// and brush.
TEST_F(ZoomTest, TheLogStartsAfreshWithTheFirstMessageOfARunAndCutsLongOnes)
{
    writeTextFile(folders.Save("fresh.txt"), "left over from an earlier run\n");
    std::vector<std::string> echoed;
    zoom->SetMessageEcho([&](const char* text) { echoed.push_back(text); });
    zoom->SetLogFile("fresh.txt");
    zoom->Print("first %d\n", 1);
    zoom->Print("second\n");
    EXPECT_EQ(readTextFile(folders.Save("fresh.txt")), "first 1\nsecond\n");
    EXPECT_EQ(echoed, (std::vector<std::string>{"first 1\n", "second\n"}));

    // The cut applies to the file as to the echo: 8 bytes of "first 1\n" and 7 of "second\n" make
    // the 15, and 1023 of the 3000 follow.
    zoom->Print("%s", std::string(3000, 'x').c_str());
    EXPECT_EQ(echoed.back().size(), 1023u);
    EXPECT_EQ(readTextFile(folders.Save("fresh.txt")).size(), 15u + 1023u);
    // A long line keeps its line break, so the next message starts a line of its own.
    zoom->Print("%s\n", std::string(3000, 'y').c_str());
    EXPECT_EQ(echoed.back(), std::string(1022, 'y') + "\n");

    zoom->SetLogFile(nullptr);
    zoom->Print("nowhere\n");
    EXPECT_EQ(echoed.back(), "nowhere\n") << "without a log file the echo still hears it";
}

TEST_F(ZoomTest, TheConfigurationKeepsTheConsoleSettingsAndTheDocumentToReload)
{
    struct Case {
        const char* cspath;
        int kind;
    } cases[] = {{nullptr, 6}, {"cp_path_docs", 3}, {"CP_PATH_ROOT", 8}, {"other", 0}};
    // The case without a value has to run first, since a stored "cspath" stays for the cases after
    // it. An unknown name gives 0, not the 6 that an absent one gives.
    for (const Case& c : cases) {
        if (c.cspath)
            zoom->SetConfigValue("cspath", c.cspath);
        EXPECT_EQ(zoom->ReadConsolePathKind(), c.kind) << (c.cspath ? c.cspath : "(none)");
    }
    EXPECT_EQ(zoom->ReadConsoleDir(), "zoom");
    EXPECT_EQ(zoom->GetReloadFileName(), "");
    zoom->SetLastLoadedFile("index.xml");
    EXPECT_EQ(zoom->GetReloadFileName(), "index.xml");
    zoom->SetConfigValue("reload", "zoom\\title.xml");
    EXPECT_EQ(zoom->GetReloadFileName(), "zoom\\title.xml");
    EXPECT_NE(readTextFile(folders.Save("zoom.cfg")).find("zoom\\title.xml"), std::string::npos);

    // Nothing was saved explicitly: SetConfigValue has already written the file that this second
    // start reads.
    Zoom reread;
    reread.Init(&view, &brush, "fallback_unicode.ttf", "zoom.cfg", 6, "zoom", nullptr, 1, true);
    EXPECT_EQ(reread.GetReloadFileName(), "zoom\\title.xml") << "read back by the next start";

    writeTextFile(folders.Save("broken.cfg"), "<cfg><cwdir>half");
    Zoom broken;
    broken.Init(&view, &brush, "fallback_unicode.ttf", "broken.cfg", 6, "zoom", nullptr, 1, true);
    EXPECT_EQ(broken.ReadConsoleDir(), "zoom") << "a file that does not parse leaves the defaults";
}

TEST_F(ZoomTest, AMissingFallbackFontOrLineBrushIsReportedAndTheInterfaceGoesOn)
{
    NewLog();
    zoom->Init(&view, &brush, "fonts/none.ttf", "zoom.cfg", 6, "zoom", nullptr, 1, true);
    EXPECT_NE(NewLog().find("ERROR: the fallback font \"fonts/none.ttf\" cannot be read\n"), std::string::npos);
    EXPECT_EQ(zoom->Root().GetSerialNumber(), FIRST_SERIAL_NUMBER);

    zoom->Init(&view, nullptr, "fallback_unicode.ttf", "zoom.cfg", 6, "zoom", nullptr, 1, true);
    EXPECT_EQ(Log(), "ERROR: there is no line brush\n") << "the first message of the new start";
    EXPECT_EQ(zoom->Root().GetSerialNumber(), FIRST_SERIAL_NUMBER);
}

TEST_F(ZoomTest, OnlyANamedBankIsRegisteredAndTheRegistryOutlivesAReset)
{
    BankFile bank;
    EXPECT_FALSE(zoom->RegisterImageBank(&bank, ""));
    EXPECT_FALSE(zoom->RegisterImageBank(nullptr, "icons"));
    EXPECT_TRUE(zoom->RegisterImageBank(&bank, "icons"));
    // Reset drops the loaded document but not the registrations, and the lookup returns the
    // registered address itself.
    zoom->Reset();
    EXPECT_EQ(zoom->FindImageBank("icons"), &bank);
    EXPECT_EQ(zoom->FindImageBank("weapons"), nullptr);
}
