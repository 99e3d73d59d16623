// Broken content in runs of the real game: a broken copy of each kind of shipped content file
// is reported through one path, the same for every kind: a log line naming the file and the
// fault, a notice on screen, and for the test run an exit status of 3. The game runs on.
#include "gameRuns.h"

#include "core/formats/descramble.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// The game's data files are scrambled: a broken source is scrambled as the build does.
std::string scrambled(std::string text)
{
    scrambleBuffer(reinterpret_cast<uint8_t*>(text.data()), text.size());
    return text;
}

std::string firstHalf(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

// Bytes of no format at all, the same every time.
std::string garbage(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

} // namespace

TEST(BrokenContent, EachKindOfShippedFileIsReportedTheSameWayAndTheGameRunsOn)
{
    TempFolders folders;
    const std::string exe = KELVADOR_EXE;
    std::filesystem::copy(exe.substr(0, exe.rfind('/')) + "/data", folders.Data(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string weaponScript = readTextFile(KELVADOR_SOURCE_DIR "/data-src/weapdata/weaplist.lua");
    ASSERT_FALSE(weaponScript.empty());
    const struct {
        const char* file; // in the resource folder
        std::string (*broken)(const std::string& original);
        const char* fault; // the reader's words in the log line
    } cases[] = {
        {"native_art.dat", firstHalf, "the data file holds"},
        {"hdmultires_art.bbk", firstHalf, "BankFile"},
        {"default.emi", [](const std::string&) { return garbage(3000); }, "holds no EMITTER that can be read"},
        {"weapdata/weaplist2.wep", firstHalf, "ERROR: weapon pack weaplist2.wep:"},
        {"weapdata/weaplist.lua", nullptr, "does not compile"},
        {"zoom/title.xml", firstHalf, "Interface: the document"},
        {"fonts/Lato-Bold.ttf", [](const std::string&) { return std::string("not a font"); },
         "Unable to load font face"},
        {"sfx/common/button.wav", [](const std::string&) { return garbage(2000); }, "sound effect"},
        {"music/kelvador.ogg", [](const std::string&) { return garbage(3000); }, "is refused: not an Ogg stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folders.Data(c.file);
        const std::string original = readTextFile(path);
        ASSERT_FALSE(original.empty());
        writeTextFile(path, c.broken ? c.broken(original)
                                     : scrambled(weaponScript + "\nfunction broken( this is no Lua\n"));
        std::filesystem::remove(folders.Save("log.txt"));
        // The title: every kind is read at start-up or there (its music).
        EXPECT_EQ(runGame("--headless --frames 40 --size 800x480 --scene TITLE"), 3);
        const std::string log = readTextFile(folders.Save("log.txt"));
        const std::string name = std::filesystem::path(c.file).filename().string();
        const size_t fault = log.find(c.fault);
        ASSERT_NE(fault, std::string::npos) << log;
        const size_t start = log.rfind('\n', fault) + 1, end = log.find('\n', fault);
        EXPECT_NE(log.substr(start, end - start).find(name), std::string::npos) << "the line names the file";
        EXPECT_NE(log.find("Notice: broken content: "), std::string::npos) << log;
        EXPECT_NE(log.find("Game: terminated"), std::string::npos) << "the run went on to its end";
        writeTextFile(path, original);
    }
    // The whole folder again: nothing to report, status 0.
    std::filesystem::remove(folders.Save("log.txt"));
    EXPECT_EQ(runGame("--headless --frames 40 --size 800x480 --scene TITLE"), 0);
    EXPECT_EQ(readTextFile(folders.Save("log.txt")).find("Notice: broken content"), std::string::npos);
}

// The interface font's own story: start-up falls back to the fallback face for each size, and
// the game runs on.
TEST(BrokenContent, ABrokenInterfaceFontFallsBackWithALogLine)
{
    TempFolders folders;
    const std::string exe = KELVADOR_EXE;
    const std::string data = exe.substr(0, exe.rfind('/')) + "/data";
    std::filesystem::copy(data, folders.Data(), std::filesystem::copy_options::recursive |
                                                    std::filesystem::copy_options::overwrite_existing);
    writeTextFile(folders.Data("fonts/Lato-Bold.ttf"), "not a font");
    EXPECT_EQ(runGame("--headless --frames 30"), 3);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Game fonts: fonts\\Lato-Bold.ttf at 11 points falls back to fallback_unicode.ttf"),
              std::string::npos)
        << log;
    // Once for each of the four sizes; the fallback face itself loads.
    size_t failures = 0;
    for (size_t at = log.find("Unable to load font face"); at != std::string::npos;
         at = log.find("Unable to load font face", at + 1))
        ++failures;
    EXPECT_EQ(failures, 4u) << log;
}
