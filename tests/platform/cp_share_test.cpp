/*
 * Checks that cp_share saves a picture only for the cameraroll target, and where it puts it. The
 * fixture moves HOME to a temporary folder, so the tests steer the pictures folder through the
 * user-dirs.dirs they write under it. Saved files are read back through Load and compared with the
 * fixture's own pixels.
 */
#include "platform/files/cp_path.h"
#include "platform/files/cp_png.h"
#include "platform/cp_share.h"

#include "support/TempFolders.h"

#include <cstdlib>
#include <map>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A temporary home whose pictures folder the test chooses; the real HOME and XDG_CONFIG_HOME
// come back afterwards.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The range is the member map, but inside the loop saved names the current entry's string.
        // hadValue keeps a variable set to an empty text apart from one not set at all.
        for (auto& [name, saved] : saved)
            if (const char* v = std::getenv(name))
                saved = v, hadValue[name] = true;
        home = folders.Root() + "/home";
        ::mkdir(home.c_str(), 0755);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved)
            if (hadValue[name])
                ::setenv(name, value.c_str(), 1);
            else
                ::unsetenv(name);
    }
    // The picture that was saved, loaded back as RGBA.
    static std::vector<uint8_t> Load(const std::string& path, int& width, int& height)
    {
        int pitch = 0;
        PixelFormat format;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(cp_loadPNG(path.c_str(), width, height, pitch, format, pixels)) << path;
        return pixels;
    }

    TempFolders folders;
    std::string home;
    std::map<const char*, std::string> saved{{"HOME", ""}, {"XDG_CONFIG_HOME", ""}};
    // Both maps compare the key pointers, not the text; lookups work because the names used here
    // come from the saved map's own keys.
    std::map<const char*, bool> hadValue;
    // One row of two opaque RGBA pixels, reddish then bluish, so swapped channels would show; the
    // pitch below is 2 pixels * 4 bytes = 8.
    const uint8_t pixels[8] = {250, 0, 0, 255, 0, 0, 250, 255};
    const CP_SHARE_IMAGE image{pixels, 2, 1, 8, PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u)};
};

TEST_F(ShareTest, OnlyTheCameraRollExistsHere)
{
    for (const char* target : {"sheet", "facebook", "twitter", "", "CAMERAROLL"}) {
        EXPECT_FALSE(cp_shareSupported(target)) << target;
        EXPECT_FALSE(cp_share(target, "I'm playing Kelvador!", nullptr, &image)) << target;
    }
    EXPECT_FALSE(cp_shareSupported(nullptr));
    EXPECT_TRUE(cp_shareSupported("cameraroll"));
    struct stat st;
    EXPECT_NE(::stat((home + "/Pictures").c_str(), &st), 0) << "nothing was saved for the missing targets";
}

TEST_F(ShareTest, TheCameraRollSavesNewPicturesInThePicturesFolder)
{
    const struct {
        const char* userDirs; // null: no user-dirs.dirs file
        std::string folder;
    } cases[] = {
        {nullptr, "/Pictures"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/Pictures"}, // the home itself means "none"
        {"XDG_PICTURES_DIR=\"relative\"\n", "/Pictures"},
    };
    // The case without a file has to come first: the file a later case writes stays in the home
    // until the next one replaces it.
    for (const auto& c : cases) {
        if (c.userDirs) {
            ::mkdir((home + "/.config").c_str(), 0755);
            writeTextFile(home + "/.config/user-dirs.dirs", c.userDirs);
        }
        EXPECT_EQ(cp_picturesFolder(), home + c.folder);
        std::string first, second;
        ASSERT_TRUE(cp_share("cameraroll", "I'm playing Kelvador!", nullptr, &image, &first));
        ASSERT_TRUE(cp_share("cameraroll", "I'm playing Kelvador!", nullptr, &image, &second));
        // Searching back from position 0 can match only there, so this tests the prefix.
        EXPECT_EQ(first.rfind(home + c.folder + "/Kelvador ", 0), 0u) << first;
        EXPECT_NE(first, second) << "a second snapshot never replaces the first";
        int width = 0, height = 0;
        const std::vector<uint8_t> loaded = Load(second, width, height);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 1);
        EXPECT_EQ(loaded, std::vector<uint8_t>(pixels, pixels + 8));
    }

    ::setenv("XDG_CONFIG_HOME", (folders.Root() + "/elsewhere").c_str(), 1);
    EXPECT_EQ(cp_picturesFolder(), home + "/Pictures") << "user-dirs.dirs is read from XDG_CONFIG_HOME";
}

TEST_F(ShareTest, AMissingPictureOrAFolderThatCannotBeMadeIsReported)
{
    EXPECT_FALSE(cp_share("cameraroll", "", nullptr, nullptr));
    ::mkdir((home + "/.config").c_str(), 0755);
    // The parents are missing as well, so the folder cannot be made, while the missing
    // $HOME/Bilder of the test above is created.
    writeTextFile(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/no/such/place\"\n");
    EXPECT_FALSE(cp_share("cameraroll", "", nullptr, &image));
}

} // namespace
