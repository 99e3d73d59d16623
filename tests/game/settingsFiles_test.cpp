// Every settings file of the save folder, each through its own reader and writer: whatever
// stands in its place is set aside as NAME.bak, and the next setting saved is written there.
#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_settingsFile.h"
#include "support/TempFolders.h"
#include "weapons/script/WeapScript.h"
#include "zoom/model/Zoom.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How the program reads one settings file, changes one setting and saves it.
struct SettingsRow {
    // Also the key of the table: the test derives the file name from it and checks that each value
    // below CP_SETTINGS_FILE_COUNT has one row.
    CpSettingsFile file;
    const char* broken; // a regular file its reader cannot use
    std::function<void()> read;
    std::function<void()> save;
    std::function<bool()> holdsSaved; // whether what was read holds the setting `save` wrote
};

// What stands in the place of a settings file.
struct Kind {
    const char* name;
    // The S_IFMT bits that NAME.bak must show after the read, which proves that the thing itself
    // was moved and not a copy of what it leads to.
    mode_t type;
    // Returns false when the thing could not be made, for instance because the path is still
    // taken. Only the broken file needs the row, for its text.
    std::function<bool(const std::string& path, const SettingsRow& row)> make;
};

mode_t typeAt(const std::string& path)
{
    struct stat info;
    // lstat reports a symbolic link as a link; stat would follow it to the device. A path with
    // nothing there gives 0, which equals none of the types in the table.
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace

// Each row meets each kind in turn: the thing is put in place, the reader runs, the .bak and the
// log are checked, then a setting is saved and read back. Six rows and four kinds make 24 rounds,
// all in the same process and save folder, so each round has to clean up for the next.
TEST(SettingsFiles, WhatCannotBeReadInThePlaceOfEachIsSetAsideAndTheSettingIsSavedThere)
{
    TempFolders folders;
    std::filesystem::current_path(folders.Data());
    writeTextFile(folders.Data("fallback_unicode.ttf"), "not read here");
    cp_getAppDelegate().appActiveFlag = true;
    SpriteSheet view;
    ASSERT_TRUE(view.Create(800, 480, 1024));
    Image brush;
    brush.CreateDefault(4, 4);
    // Kept outside the table because the workbench row's read makes it and its save and check use
    // the same object.
    std::unique_ptr<Zoom> zoom;
    // The owners' process-wide state goes back to its start however the test ends.
    struct Restore {
        // A reference, so the destructor frees whichever Zoom the last read made. `restore` is
        // declared after `view` and `brush` and is destroyed before them, so the Zoom goes while
        // the objects it was given still exist.
        std::unique_ptr<Zoom>& zoom;
        ~Restore()
        {
            zoom.reset();
            getWeapScript().Shutdown();
            setConfigDefaults();
            resetLocalSettings();
        }
    } restore{zoom};
    auto name = [](CpSettingsFile file) { return cp_settingsFileName(file); };

    // Several rows capture `name` and `zoom` by reference, so the table must not outlive this test
    // body.
    const SettingsRow rows[] = {
        {CP_SETTINGS_ENGINE, "{ \"engine\": ", [&] { openCommonPreferences(name(CP_SETTINGS_ENGINE), 32); },
         [] { getCommonEngineStore().SetString("common.row", "seven", true); },
         [] { return getCommonEngineStore().GetString("common.row") == "seven"; }},
        {CP_SETTINGS_SAVE_DATA, "game {\n  level 3\n  \"unterminated\n}",
         [&] {
             setCommonSaveData(name(CP_SETTINGS_SAVE_DATA), 0);
             openCommonSaveData();
         },
         [] { getCommonSaveData().SetString("game.row", "seven", true); },
         [] { return getCommonSaveData().GetString("game.row") == "seven"; }},
        {CP_SETTINGS_MAIN, "\x01\x02 not settings at all <<<", [] { loadConfig(); },
         [] {
             mainSettings().player1Name = "SEVEN";
             saveConfig();
         },
         [] { return mainSettings().player1Name == "SEVEN"; }},
        {CP_SETTINGS_LOCAL, "garbage",
         [] {
             // Resetting first keeps the wind speed of the round before from passing for one read
             // from the file.
             resetLocalSettings();
             loadLocalSettings(nullptr);
         },
         [] {
             setMatchSetting(SETTING_WIND_SPEED, 2);
             saveLocalSettings(nullptr);
         },
         [] { return matchSetting(SETTING_WIND_SPEED) == 2; }},
        {CP_SETTINGS_WEAPSCRIPT, "<cspath>CP_PATH_ROOT", [] { getWeapScript().Init(); },
         [] { getWeapScript().WriteConfig("cwdir", "seven"); },
         [] { return getWeapScript().GetSetting("cwdir", "") == "seven"; }},
        {CP_SETTINGS_WORKBENCH, "<cwdir>seven",
         [&] {
             // A new object for each read, so the value checked afterwards cannot be left over
             // from the Zoom that saved it.
             zoom = std::make_unique<Zoom>();
             zoom->Init(&view, &brush, "fallback_unicode.ttf", name(CP_SETTINGS_WORKBENCH), 6, "zoom", nullptr, 1,
                        true);
         },
         [&] { zoom->SetConfigValue("cwdir", "seven"); },
         [&] { return zoom->GetConfigValue("cwdir", "") == "seven"; }},
    };
    // The table is the program's own list: a settings file added without a row fails here.
    for (int file = 0; file < CP_SETTINGS_FILE_COUNT; ++file) {
        auto isRow = [&](const SettingsRow& row) { return row.file == file; };
        // Exactly one: a count of 0 is a missing row and 2 a duplicate. EXPECT lets the loop go on
        // and name every file concerned.
        EXPECT_EQ(std::count_if(std::begin(rows), std::end(rows), isRow), 1) << name(CpSettingsFile(file)) << " has no row";
    }

    // Opening a pipe that has no writer normally blocks, and /dev/zero never ends, so a reader
    // that simply opened and read these would hang the test rather than fail it.
    const Kind kinds[] = {
        {"folder", S_IFDIR,
         [](const std::string& path, const SettingsRow&) { return ::mkdir(path.c_str(), 0700) == 0; }},
        {"pipe", S_IFIFO,
         [](const std::string& path, const SettingsRow&) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"link to a device", S_IFLNK,
         [](const std::string& path, const SettingsRow&) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
        {"broken file", S_IFREG,
         [](const std::string& path, const SettingsRow& row) {
             writeTextFile(path, row.broken);
             return true;
         }},
    };
    for (const SettingsRow& row : rows)
        for (const Kind& kind : kinds) {
            const std::string path = cp_homePath(name(row.file));
            SCOPED_TRACE(std::string(name(row.file)) + ", " + kind.name);
            ASSERT_TRUE(kind.make(path, row));
            // The log grows over the rounds; only what is added after this point may count for
            // this read.
            const size_t logBefore = readTextFile(folders.Save("log.txt")).size();
            row.read();
            EXPECT_EQ(typeAt(path + ".bak"), kind.type);
            // Only the regular file's text is compared: reading the pipe or the device here would
            // block or never end.
            if (kind.type == S_IFREG) {
                EXPECT_EQ(readTextFile(path + ".bak"), row.broken);
            }
            const std::string log = readTextFile(folders.Save("log.txt")).substr(logBefore);
            // The space after the path matters: without it, a mention of the .bak name alone would
            // match as well.
            EXPECT_NE(log.find("Settings: " + path + " "), std::string::npos) << log;
            EXPECT_NE(log.find("it is kept as " + path + ".bak"), std::string::npos) << log;
            row.save();
            EXPECT_EQ(typeAt(path), S_IFREG);
            row.read();
            EXPECT_TRUE(row.holdsSaved()) << readTextFile(path);
            // remove_all deletes a link itself and not its target, and takes folders too. Both
            // paths must be free, or the next mkdir, mkfifo or symlink fails and an old .bak could
            // be taken for a new one.
            std::filesystem::remove_all(path);
            std::filesystem::remove_all(path + ".bak");
        }
}
