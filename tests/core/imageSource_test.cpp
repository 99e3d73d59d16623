/*
 * Covers two steps of finding a picture: splitting a source text into scheme, host and path, and
 * choosing the file that suits a wanted scale. The scaling tests write empty files into a
 * temporary art folder, since only the names matter to the choice. They then compare the chosen
 * path and the scale reported for it, both with a folder listing kept by the caller and without
 * one.
 */
#include "core/imageSource.h"

#include "platform/files/cp_path.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

TEST(ImageSource, UrlParts)
{
    struct Case {
        const char* text;
        bool url;
        const char* scheme;
        const char* host;
        const char* path;
    } cases[] = {
        {"file:///a/b", true, "file", "localhost", "/a/b"},
        {"bank://tiles/grass", true, "bank", "tiles", "/grass"},
        {"bank://tiles", true, "bank", "tiles", ""},
        {"x:/a", true, "x", "localhost", "/a"},
        {"c:\\dir", true, "c", "localhost", "\\dir"},
        {"abc://x", true, "abc", "x", ""},
        {"a+b.c-d://h\\p", true, "a+b.c-d", "h", "\\p"},
        {"a1://x", false, "", "", ""},
        {"://x", false, "", "", ""},
        {"mailto:x", false, "", "", ""},
        {"a:////x", false, "", "", ""},
        {"plain.png", false, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUrl(c.text), c.url) << c.text;
        EXPECT_EQ(getUrlScheme(c.text), c.scheme) << c.text;
        EXPECT_EQ(getUrlHost(c.text), c.host) << c.text;
        EXPECT_EQ(getUrlPath(c.text), c.path) << c.text;
    }
    EXPECT_FALSE(isUrl(nullptr));
}

class ScaledFiles : public ::testing::Test {
protected:
    TempFolders folders;
    std::string dir = folders.Data("art");

    // Every look-up through here also checks that the inverse is the reciprocal of the scale, so
    // scale must not be null and must come back nonzero.
    std::string pick(const char* name, double wanted, double* scale)
    {
        double inverse = 0;
        const std::string path = getScaledFilename(name, scale, &inverse, wanted);
        EXPECT_DOUBLE_EQ(inverse, 1.0 / *scale);
        return path;
    }
};

TEST_F(ScaledFiles, PicksTheSmallestVariantLargeEnough)
{
    writeTextFile(dir + "/b.png", "");
    writeTextFile(dir + "/b@150p.png", "");
    writeTextFile(dir + "/b@300p.png", "");
    writeTextFile(dir + "/b@200P.png", "");  // the 'p' is compared exactly
    writeTextFile(dir + "/b@abcp.png", "");  // not a number
    writeTextFile(dir + "/b@250p.jpg", "");  // another extension
    writeTextFile(dir + "/bb@120p.png", ""); // a longer stem: its rest does not begin with '@'
    const std::string name = dir + "/b.png";
    double scale = 0;
    // The plain file counts as scale 1.0, too small for 1.2; of 1.5 and 3.0 the smaller is taken.
    EXPECT_EQ(pick(name.c_str(), 1.2, &scale), dir + "/b@150p.png");
    EXPECT_DOUBLE_EQ(scale, 1.5);
    EXPECT_EQ(pick(name.c_str(), 1.0, &scale), dir + "/b.png");
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(pick(name.c_str(), 2.5, &scale), dir + "/b@300p.png");
    // No variant reaches 4.0, so the plain file is used, not the largest variant.
    EXPECT_EQ(pick(name.c_str(), 4.0, &scale), dir + "/b.png");
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST_F(ScaledFiles, MissingPlainFileAndSvg)
{
    writeTextFile(dir + "/b@200p.PNG", "");
    const std::string name = dir + "\\b.png";
    double scale = 0;
    // The only variant has scale 2.0, below 3.0, and there is no plain file, so the name itself
    // comes back with its separators converted.
    EXPECT_EQ(pick(name.c_str(), 3.0, &scale), cp_path(name.c_str()));
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(pick(name.c_str(), 1.5, &scale), dir + "/b@200p.PNG"); // extension without regard to case
    EXPECT_DOUBLE_EQ(scale, 2.0);

    // An SVG needs no variant: the name is returned as it is and the scale is the wanted one.
    EXPECT_EQ(pick("vgfx/mouse.SVG", 0.39, &scale), "vgfx/mouse.SVG");
    EXPECT_DOUBLE_EQ(scale, 0.39);

    EXPECT_EQ(pick("nowhere/x.png", 2.0, &scale), "nowhere/x.png");
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

// A folder listed once serves every look-up as a listing of its own does: stems and extensions
// without regard to case, the first of two variants of one scale in the listing's order, names
// that only begin like the picture's passed over.
TEST_F(ScaledFiles, AListingKeptForTheFolderServesEveryPictureInIt)
{
    for (const char* file : {"b.png", "B@150p.png", "b@150p.png", "b@300p.PNG", "bb@200p.png", "c.png"})
        writeTextFile(dir + "/" + file, "");
    const FolderListing listing(dir);
    const struct {
        const char* name;
        double wanted;
        const char* file; // in the folder; null for the name itself
        double scale;
    } cases[] = {
        {"b.png", 1.0, "b.png", 1},         {"b.png", 1.2, "B@150p.png", 1.5}, {"B.png", 1.2, "B@150p.png", 1.5},
        {"B.PNG", 2.0, "b@300p.PNG", 3},    {"b.png", 5.0, "b.png", 1},        {"bb.png", 1.0, "bb@200p.png", 2},
        {"c.png", 3.0, "c.png", 1},         {"d.png", 1.0, nullptr, 1},
    };
    for (const auto& c : cases) {
        const std::string name = dir + "\\" + c.name;
        // For "d.png" nothing in the folder fits, and the expected result is the converted name.
        const std::string expected = c.file ? dir + "/" + c.file : cp_path(name.c_str());
        double scale = 0, inverse = 0;
        EXPECT_EQ(getScaledFilename(name.c_str(), &scale, &inverse, c.wanted, listing), expected) << c.name;
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.name;
        EXPECT_EQ(pick(name.c_str(), c.wanted, &scale), expected) << c.name << ", the folder listed afresh";
    }
}
