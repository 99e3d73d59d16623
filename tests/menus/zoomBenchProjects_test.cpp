// The workbench's projects: a new one from the template folder, and the names it refuses.
#include "menus/workbench/zoomBenchProjects.h"

#include "platform/files/cp_path.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Builds a small template folder and an empty work folder in temporary storage, then creates
// projects from them and checks the files and the messages. Create joins everything the creation
// reports into one string, so a test compares the whole output, and an extra or absent line fails
// it.
class BenchProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folders.Data("work"));
        writeTextFile(folders.Data("template/template.xml"), "<ZOOM id=\"template\" note=\"Template\"/>");
        writeTextFile(folders.Data("template/TEMPLATE.lua"), "-- template of template");
        writeTextFile(folders.Data("template/readme.txt"), "about the template");
        // A folder inside the template is neither copied nor counted, hence three files in the
        // report.
        std::filesystem::create_directories(folders.Data("template/skipped"));
    }
    std::string Create(const std::string& name)
    {
        std::string said;
        createBenchProject(name, CP_PATH_DATA, "work", folders.Data("template"),
                           [&](const std::string& text) { said += text; });
        return said;
    }

    TempFolders folders;
};

TEST_F(BenchProjectTest, TheTemplateFilesTakeTheProjectsName)
{
    EXPECT_EQ(Create("Foo"), "Created 'Foo' directory\nCopied 3 files successfully\n");
    EXPECT_EQ(readTextFile(folders.Data("work/Foo/Foo.xml")), "<ZOOM id=\"Foo\" note=\"Template\"/>")
        << "the capital word stays";
    // TEMPLATE.lua is renamed although its stem is in capitals, while inside the text only the
    // lowercase word is replaced.
    EXPECT_EQ(readTextFile(folders.Data("work/Foo/Foo.lua")), "-- Foo of Foo") << "the stem in any case";
    // A file not named after the template keeps both its name and its text, even the word
    // "template" in it.
    EXPECT_EQ(readTextFile(folders.Data("work/Foo/readme.txt")), "about the template");
    EXPECT_FALSE(std::filesystem::exists(folders.Data("work/Foo/skipped")));
}

TEST_F(BenchProjectTest, NamesThatLeaveTheWorkFolderAreRefused)
{
    // The empty name is refused too, as it would mean the work folder itself.
    for (const char* name : {"../escape", "a/b", "a\\b", "c:d", "..", ""}) {
        EXPECT_FALSE(isPlainProjectName(name)) << name;
        EXPECT_EQ(Create(name), "Project names may not hold path separators or \"..\".\n") << name;
    }
    // From the work folder, "../escape" would have landed here, beside it.
    EXPECT_FALSE(std::filesystem::exists(folders.Data("escape")));
    EXPECT_TRUE(isPlainProjectName("My Project.2"));
}

} // namespace
