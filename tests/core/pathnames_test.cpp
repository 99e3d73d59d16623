/*
 * Checks the path helpers, from splitting names as plain text to creating, copying and resolving
 * real folders. Tests that need the disk work below a TempFolders object, whose save folder also
 * serves as the root for CP_PATH_SAVE. The later tests cover wildcard matching and the rules that
 * keep a joined name inside its root folder. Slash and backslash are both accepted as input, while
 * the form of the result depends on the function.
 */
#include "core/pathnames.h"

#include "platform/files/cp_path.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

TEST(FileNames, PartsOfAPath)
{
    // The extension starts at the last dot of the name, but the stem ends at the first, so
    // "archive.tar.gz" gives ".gz" and "archive". Dots in folder names do not count, and a colon
    // separates like a slash. A leading dot is treated differently with and without a folder:
    // "dir/.hidden" has an empty stem, ".profile" keeps its whole name.
    struct Case {
        const char* path;
        const char* extension;
        const char* directory;
        const char* name;
        const char* stem;
    } cases[] = {
        {"a/b.c/d", "", "a/b.c", "d", "d"},
        {"name.", ".", "", "name.", "name"},
        {"x", "", "", "x", "x"},
        {"a\\b\\c.txt", ".txt", "a\\b", "c.txt", "c"},
        {"a/", "", "a", "", ""},
        {"/a", "", "", "a", "a"},
        {"C:file", "", "C", "file", "file"},
        {"dir/", "", "dir", "", ""},
        {"a.b.c", ".c", "", "a.b.c", "a"},
        {"dir/archive.tar.gz", ".gz", "dir", "archive.tar.gz", "archive"},
        {"dir/.hidden", ".hidden", "dir", ".hidden", ""},
        {".profile", ".profile", "", ".profile", ".profile"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(getFileDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(getFileName(c.path), c.name) << c.path;
        EXPECT_EQ(getFileStem(c.path), c.stem) << c.path;
    }
    EXPECT_EQ(getFileName(nullptr), "");
}

TEST(FileNames, AbsolutePaths)
{
    EXPECT_TRUE(isAbsolutePath("c:/x"));
    // A drive letter alone is not enough; a separator has to follow the colon.
    EXPECT_FALSE(isAbsolutePath("c:x"));
    EXPECT_TRUE(isAbsolutePath("\\x"));
    EXPECT_TRUE(isAbsolutePath("/x"));
    EXPECT_FALSE(isAbsolutePath("x/y"));
    EXPECT_FALSE(isAbsolutePath(nullptr));
}

TEST(Directories, MakeDirectoriesCreatesEveryPrefix)
{
    TempFolders folders;
    makeDirectories(folders.Temp().c_str(), "/root");
    // The separator may end the base or begin the second argument, and each missing level, here a
    // and then b, is created.
    makeDirectories((folders.Temp() + "/root\\").c_str(), "a\\b");
    EXPECT_TRUE(fileExists(folders.Temp("root/a/b")));
}

TEST(Directories, CopyDirectoryCopiesFilesAndOptionallySubfolders)
{
    TempFolders folders;
    writeTextFile(folders.Temp("src/one.txt"), "1");
    writeTextFile(folders.Temp("src/sub/two.txt"), "2");
    // The destination folder must exist already; the same call succeeds once flat has been made.
    // The copy goes into a folder named after the source, flat/src.
    EXPECT_TRUE(copyDirectory(false, folders.Temp("src").c_str(), folders.Temp("flat").c_str()) == false);
    makeDirectories(folders.Temp().c_str(), "/flat");
    EXPECT_TRUE(copyDirectory(false, folders.Temp("src").c_str(), folders.Temp("flat").c_str()));
    EXPECT_EQ(readTextFile(folders.Temp("flat/src/one.txt")), "1");
    EXPECT_FALSE(fileExists(folders.Temp("flat/src/sub")));
    // By now flat/src exists from the call above.
    EXPECT_FALSE(copyDirectory(false, folders.Temp("src").c_str(), folders.Temp("flat").c_str()))
        << "an existing destination copies nothing";

    makeDirectories(folders.Temp().c_str(), "/deep");
    // The trailing slash does not change the name of the copy, which is still src.
    EXPECT_TRUE(copyDirectory(true, folders.Temp("src/").c_str(), folders.Temp("deep").c_str()));
    EXPECT_EQ(readTextFile(folders.Temp("deep/src/sub/two.txt")), "2");
    EXPECT_FALSE(copyDirectory(true, folders.Temp("missing").c_str(), folders.Temp("deep").c_str()));
}

TEST(Directories, ResolveWalksComponents)
{
    TempFolders folders;
    makeDirectories(folders.Save().c_str(), "/a/x");
    makeDirectories(folders.Save().c_str(), "/a/b");
    makeDirectories(folders.Save().c_str(), "/x");
    // Starting in a\b, ".." leads to a and x is then found inside it. The result is relative to
    // the root and joined with backslashes.
    EXPECT_EQ(resolveDirectoryPath("../x", CP_PATH_SAVE, "a\\b"), "a\\x");
    // The folder x exists but has no y, and one missing component fails the whole path.
    EXPECT_EQ(resolveDirectoryPath("x/./y", CP_PATH_SAVE, ""), "(ERROR)");
    // At the root ".." has nowhere to go and stays there, which is not an error.
    EXPECT_EQ(resolveDirectoryPath("..", CP_PATH_SAVE, ""), "");
    EXPECT_EQ(resolveDirectoryPath("./a", CP_PATH_SAVE, ""), "a");
    EXPECT_EQ(resolveDirectoryPath("nope", CP_PATH_SAVE, ""), "(ERROR)");
}

TEST(Directories, ParseSystemPathKeywordsAndWords)
{
    TempFolders folders;
    makeDirectories(folders.Save().c_str(), "/my dir");
    int kind = -1;
    std::string dir = "unchanged";
    // The first kind and folder passed in are the current place, the second pair the default.
    // "-docs" replaces the kind and empties the folder, while "-Default", in any case, takes over
    // the second pair.
    EXPECT_TRUE(parseSystemPath(&kind, &dir, "-docs", CP_PATH_SAVE, "", CP_PATH_DATA, "d"));
    EXPECT_EQ(kind, CP_PATH_DOCS);
    EXPECT_EQ(dir, "");
    EXPECT_TRUE(parseSystemPath(&kind, &dir, "-Default", CP_PATH_SAVE, "", CP_PATH_DATA, "d"));
    EXPECT_EQ(kind, CP_PATH_DATA);
    EXPECT_EQ(dir, "d");
    // Leading blanks are skipped but the blank inside the name is kept.
    EXPECT_TRUE(parseSystemPath(&kind, &dir, "  my dir", CP_PATH_SAVE, "", CP_PATH_DATA, ""));
    EXPECT_EQ(dir, "my dir");
    // A failure still overwrites dir, so callers have to look at the return value before using it.
    EXPECT_FALSE(parseSystemPath(&kind, &dir, "missing", CP_PATH_SAVE, "", CP_PATH_DATA, ""));
    EXPECT_EQ(dir, "(ERROR)");
    kind = 42;
    EXPECT_TRUE(parseSystemPath(&kind, &dir, "   ", CP_PATH_SAVE, "", CP_PATH_DATA, ""));
    EXPECT_EQ(kind, 42) << "no word writes nothing";
}

TEST(Directories, KindNames)
{
    EXPECT_STREQ(getSystemPathKindName(2, true), "SAVE");
    EXPECT_STREQ(getSystemPathKindName(2, false), "SAVE");
    EXPECT_STREQ(getSystemPathKindName(6, true), "CP_PATH_DATA");
    EXPECT_STREQ(getSystemPathKindName(8, false), "ROOT");
}

TEST(Wildcards, MatchWholeTextWithEscapedSpecials)
{
    EXPECT_TRUE(wildcardMatch("image.png", "*.PNG", false));
    EXPECT_FALSE(wildcardMatch("image.png", "*.PNG", true));
    // The plus stands for itself. As a regular expression operator it would match "aab" and refuse
    // "a+b".
    EXPECT_TRUE(wildcardMatch("a+b", "a+b", true));
    EXPECT_FALSE(wildcardMatch("aab", "a+b", true));
    EXPECT_TRUE(wildcardMatch("abc", "a?c", true));
    EXPECT_FALSE(wildcardMatch("ac", "a?c", true));
    EXPECT_FALSE(wildcardMatch("xabc", "a*", true)) << "a full match, not a search";
    EXPECT_FALSE(wildcardMatch("x", "{", true)) << "an invalid expression matches nothing";
}

TEST(ContainedPaths, NamesThatLeaveTheirRootAreRefused)
{
    TempFolders folders;
    // A name is refused if it is empty, starts at a root, holds a colon or climbs above its start.
    // Dots that merely begin a longer name, as in "..hidden", are ordinary characters.
    struct Case {
        const char* name;
        bool contained;
    } cases[] = {{"weapdata\\bullet.lua", true}, {"a/b/c.png", true}, {"..", false},
                 {"a/../../b", false},          {"/etc/passwd", false}, {"\\x", false},
                 {"c:/x", false},               {"a:b", false},         {"", false},
                 {"..hidden", true},            {"a/..b", true}};
    for (const Case& c : cases)
        EXPECT_EQ(isContainedPath(c.name), c.contained) << c.name;
    EXPECT_EQ(joinContainedPath("/root", "zoom\\title.xml", "test"), "/root/zoom/title.xml");

    // The spellings of one name meet.
    const struct {
        const char* path;
        const char* normal;
    } spellings[] = {{"zz.svg", "zz.svg"},           {"./zz.svg", "zz.svg"},        {"././/zz.svg", "zz.svg"},
                     {"a\\.\\b//zz.svg", "a\\b\\zz.svg"}, {"a/../zz.svg", "zz.svg"},     {"a/b/../../zz.svg", "zz.svg"},
                     {"../x/../zz.svg", "..\\zz.svg"},   {"../../zz.svg", "..\\..\\zz.svg"}, {"/a/../../zz.svg", "\\zz.svg"},
                     {"//a///zz.svg", "\\a\\zz.svg"},   {"a/", "a"},                   {".", ""},
                     {"", ""}};
    for (const auto& c : spellings)
        EXPECT_EQ(normalizePath(c.path), c.normal) << c.path;
    // A refused name gives an empty string, and the refusal is written with the quoted name to
    // log.txt in the save folder.
    EXPECT_EQ(joinContainedPath("/root", "../x", "test"), "");
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("\"../x\" leaves its folder"), std::string::npos);
}
