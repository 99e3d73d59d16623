/*
 * Loads scrambled GUI-mode files and checks the mode list, the current mode and the file names
 * changed to suit it. The fixture writes a small mode file into a temporary data folder and makes
 * that the working directory, so the relative names in the tests resolve there. Load has to
 * succeed before modes can be selected or names transformed; after a failed load the list is empty
 * and names come back as they were. The last test reads the built file instead.
 */
#include "core/GuiTransformer.h"

#include "core/formats/descramble.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Three MODE elements but two usable modes: the second has no id and is skipped. The tv mode
// leaves out its description to bring up the fallback text.
const char* const MODES =
    "<?xml version=\"1.0\"?>\n"
    "<TRANSFORMER version=\"1\">\n"
    "  <!-- phones first -->\n"
    "  <MODE id=\"mb\" name=\"Mobile\" nameUTF8=\"Mobil\" abbreviationUTF8=\"MB\" descriptionUTF8=\"Touch\"/>\n"
    "  <MODE/>\n"
    "  <MODE id=\"tv\" name=\"Television\"/>\n"
    "</TRANSFORMER>\n";

// Takes the text by value because scrambleBuffer changes the bytes in place; the caller's text
// stays readable for later messages.
void writeScrambled(const std::string& path, std::string text)
{
    scrambleBuffer(reinterpret_cast<uint8_t*>(text.data()), text.size());
    writeTextFile(path, text);
}

class GuiTransformerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeScrambled(folders.Data("gui.tm"), MODES);
        // The working directory belongs to the whole process, so it is set again for each test's
        // own folder.
        std::filesystem::current_path(folders.Data());
    }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
    GuiTransformer transformer;
};

} // namespace

TEST_F(GuiTransformerTest, ModesAndFilter)
{
    ASSERT_TRUE(transformer.Load("gui.tm"));
    ASSERT_EQ(transformer.GetModeCount(), 2);
    EXPECT_STREQ(transformer.GetModeKey(0), "mb");
    EXPECT_STREQ(transformer.GetModeNameUTF8(0), "Mobil");
    EXPECT_STREQ(transformer.GetModeAbbreviation(0), "MB");
    EXPECT_STREQ(transformer.GetModeDescription(0), "Touch");
    EXPECT_STREQ(transformer.GetModeDescription(1), "(none)");
    // Index 2 is one past the end and gives an empty text, not a null pointer.
    EXPECT_STREQ(transformer.GetModeName(2), "");

    // A second Load replaces the list, and the filter keeps only the mode with that id.
    ASSERT_TRUE(transformer.Load("gui.tm", "mb"));
    ASSERT_EQ(transformer.GetModeCount(), 1);
    EXPECT_STREQ(transformer.GetModeName(0), "Mobile");
}

TEST_F(GuiTransformerTest, SelectingModes)
{
    ASSERT_TRUE(transformer.Load("gui.tm"));
    EXPECT_TRUE(transformer.SetMode(0, true)); // already current
    EXPECT_FALSE(transformer.TakeModeChanged());
    EXPECT_FALSE(transformer.SetMode(-1, true));
    EXPECT_FALSE(transformer.SetMode(2, true));
    EXPECT_TRUE(transformer.SetMode(1, true));
    EXPECT_EQ(transformer.GetCurrentMode(), 1);
    // Taking the flag also clears it, which is why the next call returns false.
    EXPECT_TRUE(transformer.TakeModeChanged());
    EXPECT_FALSE(transformer.TakeModeChanged());
    // With false as the second argument the mode is switched but no change is reported.
    EXPECT_TRUE(transformer.SetMode(0, false));
    EXPECT_FALSE(transformer.TakeModeChanged());
}

TEST_F(GuiTransformerTest, ModeVariantsOfFileNames)
{
    ASSERT_TRUE(transformer.Load("gui.tm", "mb"));
    writeTextFile(folders.Data("zoom/default-mb.xml"), "x");
    writeTextFile(folders.Data("title-mb.png"), "x");
    writeTextFile(folders.Data("readme-mb"), "x");
    // The mode's id goes before the extension, or at the end if there is none, and the new name is
    // used only if such a file exists. Forward slashes come back as backslashes. There is no
    // zoom/title-mb.xml, so that name stays as it was.
    EXPECT_EQ(transformer.TransformFilename("zoom\\default.xml"), "zoom\\default-mb.xml");
    EXPECT_EQ(transformer.TransformFilename("zoom/default.xml"), "zoom\\default-mb.xml");
    EXPECT_EQ(transformer.TransformFilename("title.png"), "title-mb.png");
    EXPECT_EQ(transformer.TransformFilename("readme"), "readme-mb");
    EXPECT_EQ(transformer.TransformFilename("zoom\\title.xml"), "zoom\\title.xml");
    EXPECT_EQ(transformer.TransformFilename(nullptr), "");

    char buffer[8] = "garbage";
    EXPECT_STREQ(transformer.TransformFilenameInto("title.png", buffer, 1), "");
    // The size includes the terminator: title-mb.png is cut to 7 characters plus the zero. With
    // size 1, above, only the zero fits.
    EXPECT_STREQ(transformer.TransformFilenameInto("title.png", buffer, 8), "title-m");
}

TEST_F(GuiTransformerTest, BrokenFilesGiveNoModes)
{
    const std::string broken[] = {
        "<TRANSFORMER version=\"1\"><MODE id=\"mb\"/>",
        "<TRANSFORMER><MODE id=\"mb\"/></TRANSFORMER>",
        "<TRANSFORMER version=\"x\"><MODE id=\"mb\"/></TRANSFORMER>",
        "<TRANSFORMER version=\"2\"><MODE id=\"mb\"/></TRANSFORMER>",
        "",
    };
    // The variant exists on disk, so an unchanged name below shows that no mode is active, and not
    // merely that the file was absent.
    writeTextFile(folders.Data("zoom/default-mb.xml"), "x");
    for (const std::string& text : broken) {
        writeScrambled(folders.Data("bad.tm"), text);
        EXPECT_FALSE(transformer.Load("bad.tm", "mb")) << text;
        EXPECT_EQ(transformer.GetModeCount(), 0);
        EXPECT_FALSE(transformer.SetMode(0, true));
        EXPECT_STREQ(transformer.GetModeKey(0), "");
        EXPECT_EQ(transformer.TransformFilename("zoom\\default.xml"), "zoom\\default.xml");
    }
    // Nesting deep enough to overflow the reader's stack, and a folder in place of the file.
    std::string deep = "<TRANSFORMER version=\"1\">";
    // The elements are never closed, so each one nests inside the one before, 200000 levels deep.
    for (int i = 0; i < 200000; ++i)
        deep += "<MODE>";
    writeScrambled(folders.Data("deep.tm"), deep);
    EXPECT_FALSE(transformer.Load("deep.tm"));
    std::filesystem::create_directory(folders.Data("folder.tm"));
    EXPECT_FALSE(transformer.Load("folder.tm"));
    EXPECT_EQ(transformer.GetModeCount(), 0);

    // A plain file is not read as one: the reader undoes a scrambling that is not there.
    writeTextFile(folders.Data("plain.tm"), MODES);
    EXPECT_FALSE(transformer.Load("plain.tm"));
    EXPECT_FALSE(transformer.Load("missing.tm"));
    EXPECT_NE(Log().find("GuiTransformer: cannot read missing.tm"), std::string::npos);
    EXPECT_NE(Log().find("is not a GUI-modes file"), std::string::npos);
}

TEST(ShippedGuiModes, TheBuiltFileHoldsTheMobileMode)
{
    TempFolders folders;
    GuiTransformer transformer;
    // The path is joined by adjacent string literals, so BUILT_DATA has to be a literal macro.
    ASSERT_TRUE(transformer.Load(BUILT_DATA "/gui.tm", "mb"));
    ASSERT_EQ(transformer.GetModeCount(), 1);
    EXPECT_STREQ(transformer.GetModeKey(0), "mb");
}
