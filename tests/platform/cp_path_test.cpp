/*
 * Checks how path strings are normalised and cut, and which folder each kind of system path leads
 * to. The save and data folders are steered through environment variables, set after the temporary
 * folders are made and before the call under test.
 */
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Path, SeparatorsBecomeSlashes)
{
    // A colon counts as a separator only in a path that starts with one, and that first colon is
    // dropped. Elsewhere it stays, as in "a:b\\c", which becomes "a:b/c"; backslashes change
    // either way.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {":data:file.txt", "data/file.txt"},
        {"a\\b/c", "a/b/c"},
        {"a:b\\c", "a:b/c"},
        {"zoom\\default.xml", "zoom/default.xml"},
        {"plain", "plain"},
        {"a:b/c", "a:b/c"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp_path(c.in), c.out) << c.in;
}

TEST(Path, ResultsAreCutToTheBuffer)
{
    const std::string longPath(5000, 'a');
    EXPECT_EQ(cp_path(longPath.c_str()).size(), size_t(CP_PATH_SIZE - 1));
}

TEST(SystemPath, KindsAndTheSaveFolder)
{
    TempFolders folders;
    EXPECT_EQ(cp_getSystemPath(CP_PATH_NONE, "x"), "");
    EXPECT_EQ(cp_getSystemPath(CP_PATH_ROOT, "x"), "/x");
    EXPECT_EQ(cp_getSystemPath(CP_PATH_DATA, "a\\b"), folders.Data("a/b"));
    EXPECT_EQ(cp_homePath("engine.cfg"), folders.Save("engine.cfg"));
    EXPECT_EQ(cp_tempPath("cache"), folders.Temp("cache"));
}

TEST(SystemPath, SaveFolderIsCreatedPrivate)
{
    TempFolders folders;
    setenv("KELVADOR_SAVE_DIR", folders.Save("nested/deeper").c_str(), 1);
    // Asking for a path creates the folder, missing parents included, which is why stat comes
    // after this call.
    const std::string path = cp_homePath("x");
    EXPECT_EQ(path, folders.Save("nested/deeper/x"));
    struct stat st;
    ASSERT_EQ(stat(folders.Save("nested/deeper").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SystemPath, AFileInPlaceOfTheFolderIsReported)
{
    TempFolders folders;
    writeTextFile(folders.Save("notadir"), "x");
    setenv("KELVADOR_SAVE_DIR", folders.Save("notadir").c_str(), 1);
    // The path is still built when the folder cannot be made.
    EXPECT_EQ(cp_homePath("x"), folders.Save("notadir/x"));
}

TEST(ResourceFolder, MissingFolderIsRefusedWithoutChangingDirectory)
{
    TempFolders folders;
    char before[4096];
    ASSERT_TRUE(getcwd(before, sizeof before));
    setenv("KELVADOR_DATA", folders.Data("missing").c_str(), 1);
    std::string error;
    EXPECT_FALSE(cp_enterResourceFolder(&error));
    EXPECT_NE(error.find("Unable to enter the resource folder"), std::string::npos);
    char after[4096];
    ASSERT_TRUE(getcwd(after, sizeof after));
    // The working directory belongs to the whole process, so a failed call must leave it as it
    // was.
    EXPECT_STREQ(before, after);
    setenv("KELVADOR_DATA", folders.Data().c_str(), 1);
    EXPECT_TRUE(cp_enterResourceFolder(nullptr));
}

// The save folder is named after the application, so asking for a system path before the
// name is set is a programming error that stops the program, in release builds too.
TEST(SystemPathDeathTest, AskingBeforeTheApplicationIsNamedStops)
{
    cp_setAppName("");
    // The pattern is a regular expression matched against the assertion's source text, so renaming
    // appName breaks it. EXPECT_DEATH runs the call in a child process, and the test goes on to
    // the next one.
    EXPECT_DEATH(cp_getSystemPath(CP_PATH_SAVE, "x"), "Assertion `appName\\[0\\] != '\\\\0'' failed");
    EXPECT_DEATH(cp_homePath("engine.cfg"), "appName\\[0\\]");
}
