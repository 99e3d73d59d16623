// The image object: its attribute forms, how a source finds its picture (bank URLs, files,
// their scaled and localised variants), the meshes of each fill mode, and its Lua class.
#include "ZoomFixture.h"
#include "pictureFiles.h"
#include "rgbaDisplay.h"
#include "widgetTable.h"

#include "BankWriter.h"
#include "core/Translator.h"
#include "graphics/banks/BankFile.h"
#include "graphics/banks/ImageList.h"
#include "zoom/model/DocumentBudget.h"
#include "zoom/model/zmlText.h"
#include "zoom/widgets/ZImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// The bounds of a mesh. The corners start the wrong way round, so the first point sets all four
// values; a mesh without triangles leaves them inverted.
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

Box boundsOf(const ImageMesh& mesh)
{
    Box box;
    for (const Triangle2d& t : mesh.positions)
        for (const Point2d* p : {&t.a, &t.b, &t.c}) {
            box.x0 = std::min(box.x0, p->x);
            box.y0 = std::min(box.y0, p->y);
            box.x1 = std::max(box.x1, p->x);
            box.y1 = std::max(box.y1, p->y);
        }
    return box;
}

// The triangle area the mesh covers.
double areaOf(const ImageMesh& mesh)
{
    // Adds up half the cross product of two sides of each triangle. Taking it without its sign
    // makes the winding irrelevant, but triangles that overlap count twice. An area equal to the
    // target's, together with the right bounds, therefore speaks for a mesh with neither gaps nor
    // overlaps.
    double area = 0;
    for (const Triangle2d& t : mesh.positions)
        area += std::fabs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x)) / 2;
    return area;
}

// Loads one image with the id "i" at a time and lets the tests look at its renderer. Pictures are
// written into the data folder first; documents stand in its "zoom" folder and name pictures
// relative to that.
class ImageTest : public ZoomTest {
protected:
    // The display is set up once for the whole suite and put back after its last test, not for
    // each test.
    static void SetUpTestSuite() { RgbaDisplaySuite::Use(); }
    static void TearDownTestSuite() { RgbaDisplaySuite::Restore(); }

    void WritePicture(const std::string& name, int width, int height)
    {
        Image picture;
        ASSERT_TRUE(picture.Create(width, height, &kRgba));
        // The name may contain folders that do not exist yet, and saving does not create them, so
        // they are made first.
        std::filesystem::create_directories(std::filesystem::path(folders.Data(name)).parent_path());
        ASSERT_TRUE(picture.SavePNG(folders.Data(name).c_str()));
    }
    ZImage& Load(const std::string& attributes)
    {
        zoom->Reset();
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<IMAGE id=\"i\" " + attributes + "/>"))) << Log();
        auto* image = dynamic_cast<ZImage*>(&Object("i"));
        EXPECT_NE(image, nullptr);
        // One update is part of loading, so the size and the drawing mesh are ready when the
        // reference is returned. The reference serves until the next call, which resets the scene.
        zoom->Update(0.004, 0.004);
        return *image;
    }
    // The objects of the ids that show a picture, joined by " ".
    std::string Shown(const std::vector<std::string>& ids)
    {
        // Keeps the order of the ids passed in, so the result can be compared with a plain string.
        // The cast is to a reference and throws if an id belongs to another kind of object.
        std::string shown;
        for (const std::string& id : ids)
            if (dynamic_cast<ZImage&>(Object(id)).renderer.GetImage())
                shown += (shown.empty() ? "" : " ") + id;
        return shown;
    }
    // A loaded picture of the size in an object of the size.
    ZImage& Fill(const std::string& fillMode, int pictureWidth, int pictureHeight, double width, double height,
                 const std::string& more = "")
    {
        // The size is part of the name, so pictures of different sizes do not overwrite each other
        // within a test.
        const std::string name = "p" + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) + ".png";
        WritePicture("zoom/" + name, pictureWidth, pictureHeight);
        // The file was written to "zoom/" but is named without it, as sources are looked up beside
        // the document. Extra attributes come last.
        ZImage& image = Load("source=\"" + name + "\" fillMode=\"" + fillMode + "\" width=\"" + formatNumber(width) +
                             "\" height=\"" + formatNumber(height) + "\" " + more);
        // Both conditions are checked here so that a test of the mesh fails with the log when the
        // picture was not found, not with puzzling numbers later.
        EXPECT_NE(image.renderer.GetImage(), nullptr) << Log();
        EXPECT_FALSE(image.renderer.DrawingMesh().Empty()) << fillMode;
        return image;
    }
};

TEST_F(ImageTest, AttributesReadBackInTheirFormsAndRefuseBadNumbers)
{
    ZImage& image = Load("");
    EXPECT_EQ(image.GetTag(), "IMAGE");
    EXPECT_TRUE(modifiedWidgetAttributes(image, false).empty());
    // The rows act on one object in order, and the last field says whether the log must report
    // something. A cache bank is cut to a whole number and held to 0 to 99, while a word keeps the
    // 7 of the row before. An unknown style or mode falls back to its default silently. The border
    // value 0.1 is written with 17 digits, enough to read back the same double.
    checkAttributeTable(*this, image,
                        {
                            {"imageCacheBank", "150", "99", false},
                            {"imageCacheBank", "-3", "0", false},
                            {"imageCacheBank", "7.9", "7", false},
                            {"imageCacheBank", "seven", "7", true},
                            {"imageCacheBank", "nan", "0", false},
                            {"mirrorFlag", "tRuE", "TRUE", false},
                            {"mirrorFlag", "yes", "FALSE", false},
                            {"flipFlag", "TRUE", "TRUE", false},
                            {"texFilterStyle", "NEAREST", "nearest", false},
                            {"texFilterStyle", "blurry", "auto", false},
                            {"blitStyle", "ADDITIVE", "additive", false},
                            {"blitStyle", "premultipliedalpha", "premultipliedAlpha", false},
                            {"blitStyle", "glow", "normal", false},
                            {"fillMode", "tileVertically", "tileVertically", false},
                            {"fillMode", "", "stretch", false},
                            {"color", "", "", false},
                            {"color", "rgb(255, 0, 0)", "#FF0000FF", false},
                            {"borderHorizontalTileMode", "Round", "round", false},
                            {"borderVerticalTileMode", "spiral", "stretch", false},
                            {"borderLeft", "12", "12", false},
                            {"borderTop", "0.1", "0.10000000000000001", false},
                            {"borderRight", "", "", false},
                            {"borderBottom", "word", "", true},
                            {"source", "bank://icons/arrow", "bank://icons/arrow", false},
                        },
                        [this] { return NewLog(); });
    // Text that is no colour leaves the attribute empty and the renderer with opaque white: four
    // channels of 1 add up to 4.
    image.SetAttribute("color", "nothing");
    EXPECT_EQ(image.renderer.color.r + image.renderer.color.g + image.renderer.color.b + image.renderer.color.a, 4);

    ZImage& tiled = Load("fillMode=\"tile\"");
    EXPECT_EQ(modifiedWidgetAttributes(tiled, false), std::vector<std::string>{"fillMode=tile"});
    // With true the default values are listed as well, so the size is the number of the class's
    // own attributes. It changes when one is added.
    EXPECT_EQ(modifiedWidgetAttributes(tiled, true).size(), 14u);
}

TEST_F(ImageTest, BankUrlsNameABankByHostAndAnImageByTheStemOfThePath)
{
    // Both banks hold an image called "arrow", 4 by 3 in the first and 8 by 6 in the second, so
    // the picture found tells which bank was searched.
    BankWriter writer;
    Image small, large, other;
    ASSERT_TRUE(small.Create(4, 3, &kRgba));
    ASSERT_TRUE(large.Create(8, 6, &kRgba));
    ASSERT_TRUE(writer.AddImage("arrow", small, nullptr));
    ASSERT_TRUE(writer.Write(folders.Data("first.bbk"), false));
    BankWriter second;
    ASSERT_TRUE(second.AddImage("arrow", large, nullptr));
    ASSERT_TRUE(second.Write(folders.Data("second.bbk"), false));
    BankFile first, icons;
    ASSERT_TRUE(first.Load(folders.Data("first.bbk").c_str(), false, nullptr));
    ASSERT_TRUE(icons.Load(folders.Data("second.bbk").c_str(), false, nullptr));

    // Loaded before any bank is registered, to show that the lookup then ends without a picture.
    ZImage& unbanked = Load("source=\"bank://localhost/arrow\"");
    EXPECT_EQ(unbanked.renderer.GetImage(), nullptr) << "no bank is registered";

    ASSERT_TRUE(zoom->RegisterImageBank(&first, "First"));
    ASSERT_TRUE(zoom->RegisterImageBank(&icons, "Icons"));
    // An absent host and "localhost" both mean the bank registered first. Any other host must
    // match a bank's name, in whatever case. Of the path just the last part without its extension
    // counts, so "some/folder/arrow.png" asks for "arrow".
    struct Case {
        const char* source;
        const BankFile* bank; // null: nothing resolves
    } cases[] = {
        {"bank://localhost/arrow", &first},
        {"bank:///arrow", &first},
        {"BANK:/arrow", &first},
        {"bank://icons/some/folder/arrow.png", &icons},
        {"bank://ICONS/arrow", &icons},
        {"bank://weapons/arrow", nullptr},
        {"bank://icons/missing", nullptr},
        {"file://localhost/arrow", nullptr},
    };
    for (const Case& c : cases) {
        ZImage& image = Load(std::string("source=\"") + c.source + "\"");
        // The pointers are compared, not just the sizes: the object shows the bank's own image and
        // not a copy.
        const Image* expected = c.bank ? c.bank->GetImage("arrow") : nullptr;
        EXPECT_EQ(image.renderer.GetImage(), expected) << c.source;
        EXPECT_EQ(image.renderer.implicitWidth, expected ? expected->width : 0) << c.source;
        EXPECT_EQ(image.renderWidth, expected ? expected->width : 0) << "the picture's size is the object's";
    }
    // The scene is emptied while the bank files still exist, because its objects point to images
    // inside them and the files are destroyed at the end of this function.
    zoom->Reset();
}

TEST_F(ImageTest, ADownloadedDocumentNamesOnlyPicturesInItsOwnFolder)
{
    WritePicture("zoom/pic.png", 4, 4);
    WritePicture("outside.png", 4, 4);
    // The false marks the document as downloaded. No update follows, so the pictures the checks
    // find or miss were looked up during loading.
    const auto loadDownloaded = [&](const std::string& source) -> ZImage& {
        zoom->Reset();
        EXPECT_TRUE(LoadText(document("<IMAGE id=\"i\" source=\"" + source + "\"/>"), false)) << Log();
        return dynamic_cast<ZImage&>(Object("i"));
    };
    // The cases leave the folder in different ways: whole paths, a device, a climb with "..", and
    // a climb written with backslashes after a step into a subfolder. The last one names a picture
    // that does exist, so a missing file cannot explain its refusal.
    for (const std::string& source : {std::string("/etc/passwd"), std::string("/dev/zero"), std::string("../outside.png"),
                                      std::string("sub\\..\\..\\outside.png"), folders.Data("outside.png")}) {
        SCOPED_TRACE(source);
        NewLog();
        ZImage& image = loadDownloaded(source);
        EXPECT_EQ(image.renderer.GetImage(), nullptr);
        EXPECT_NE(NewLog().find("Error: the picture \"" + source + "\" leaves the document's folder and is not loaded"),
                  std::string::npos);
    }
    // The same loader with a name inside the folder succeeds, which shows that the refusals above
    // come from the path.
    EXPECT_NE(loadDownloaded("pic.png").renderer.GetImage(), nullptr) << Log();

    // The game's own documents may name a picture anywhere; a device is still no picture.
    zoom->Reset();
    ASSERT_TRUE(LoadText(document("<IMAGE id=\"i\" source=\"" + folders.Data("outside.png") + "\"/>")));
    EXPECT_NE(dynamic_cast<ZImage&>(Object("i")).renderer.GetImage(), nullptr) << Log();
    // This device delivers zeros without end, so reading it like a file would not finish.
    ZImage& device = Load("source=\"/dev/zero\"");
    EXPECT_EQ(device.renderer.GetImage(), nullptr);
}

TEST_F(ImageTest, ThePicturesOfTheDocumentsShareOneAllowanceOfPixels)
{
    // Headers alone: a picture the allowance cannot take is refused before anything is decoded.
    const auto writeHeader = [&](const std::string& name, uint32_t width, uint32_t height) {
        // Builds a PNG that ends after its header, so there is no pixel data to decode. The
        // strings with zeros in them are given their length, because they would otherwise end at
        // the first zero.
        std::string bytes = "\x89PNG\r\n\x1a\n";
        bytes += std::string("\0\0\0\x0dIHDR", 8);
        // PNG stores numbers with the highest byte first, hence the shift counting down from 24.
        for (uint32_t n : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char((n >> shift) & 0xFF);
        bytes += std::string("\x08\x06\0\0\0", 5);
        writeTextFile(folders.Data(name), bytes);
    };
    // 16384 times 8192 is 134217728 pixels, twice the allowance of 67108864.
    writeHeader("zoom/huge.png", 16384, 8192);
    // Every kind the loader reads counts, not PNG alone: a 1-bit BMP and a run-length Targa
    // are far smaller than the pictures they make.
    const auto le = [](uint32_t n, int bytes) {
        // Writes a number with its lowest byte first, as BMP and Targa need it: le(62, 4) gives
        // the byte 62 and three zeros.
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((n >> (8 * i)) & 0xFF);
        return out;
    };
    // 16384 times 16000 is about 262 million pixels, declared by a file of 62 bytes.
    writeTextFile(folders.Data("zoom/huge.bmp"), "BM" + le(62, 4) + le(0, 4) + le(62, 4) + le(40, 4) + le(16384, 4) +
                                                     le(16000, 4) + le(1, 2) + le(1, 2) + std::string(24, '\0'));
    writeTextFile(folders.Data("zoom/huge.tga"),
                  std::string("\0\0\x0a", 3) + std::string(9, '\0') + le(65535, 2) + le(13000, 2) + "\x10" + '\0');
    WritePicture("zoom/pic.png", 4, 4);
    for (const char* name : {"huge.png", "huge.bmp", "huge.tga"}) {
        NewLog();
        EXPECT_EQ(Load("source=\"" + std::string(name) + "\"").renderer.GetImage(), nullptr) << name;
        const std::string log = NewLog();
        // The message names the file and the limit, which tells a refusal by size from a file that
        // failed to decode for being cut short.
        EXPECT_NE(log.find(std::string(name) + "\" would take the documents' pictures past 67108864 pixels"),
                  std::string::npos)
            << log;
    }
    EXPECT_NE(Load("source=\"pic.png\"").renderer.GetImage(), nullptr) << "a picture that fits still loads";
}

TEST_F(ImageTest, FilesAreFoundBesideTheDocumentAtTheBestScaleAndInTheLanguage)
{
    // The view's design size is 800 by 480, so doubling both sides gives the scale 2 that the
    // variants are chosen for.
    view.ComputeTransform(1600, 960); // design scale 2
    ASSERT_EQ(view.GetScale(), 2);
    WritePicture("zoom/pic.png", 4, 4);
    WritePicture("zoom/pic@150p.png", 6, 6);
    WritePicture("zoom/pic@300p.png", 12, 12);
    ZImage& scaled = Load("source=\"pic.png\"");
    ASSERT_NE(scaled.renderer.GetImage(), nullptr) << Log();
    // The digits in a name are a percentage, so the files offer the scales 1, 1.5 and 3. The one
    // for 3 is the only one that is large enough for 2.
    EXPECT_NE(scaled.renderer.ResolvedPath().find("pic@300p.png"), std::string::npos);
    // The picture of 12 pixels is shown at a third of its size, so the object is 4 wide as with
    // the plain file.
    EXPECT_DOUBLE_EQ(scaled.renderer.DisplayScale(), 1.0 / 3);
    EXPECT_DOUBLE_EQ(scaled.renderer.implicitWidth, 4);

    // Without the large variant the choice is between 1.5 and 1. The variant for 1.5 is below the
    // scale of 2 and is passed over, so the plain file of 4 pixels is used.
    std::filesystem::remove(folders.Data("zoom/pic@300p.png"));
    ZImage& plain = Load("source=\"pic.png\" imageCacheBank=\"3\"");
    ASSERT_NE(plain.renderer.GetImage(), nullptr);
    EXPECT_EQ(plain.renderer.ResolutionScale(), 1);
    EXPECT_EQ(plain.renderer.GetImage()->width, 4);

    // An SVG file is drawn at the design scale and keeps its natural size.
    writeTextFile(folders.Data("zoom/mark.svg"),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"6\">"
                  "<rect width=\"10\" height=\"6\" fill=\"red\"/></svg>");
    // 1200 by 720 is a scale of 1.5, so the drawing 10 units wide becomes 15 pixels wide while its
    // implicit size stays 10 by 6.
    view.ComputeTransform(1200, 720);
    ZImage& svg = Load("source=\"mark.svg\"");
    ASSERT_NE(svg.renderer.GetImage(), nullptr) << Log();
    EXPECT_EQ(svg.renderer.GetImage()->width, 15);
    EXPECT_DOUBLE_EQ(svg.renderer.implicitWidth, 10);
    EXPECT_DOUBLE_EQ(svg.renderer.implicitHeight, 6);

    // A localised file's name is used as the translator gives it.
    view.ComputeTransform(800, 480);
    // The second language has its own folder for files below the table directory. Its localised
    // picture is 5 pixels wide and the plain one 4, so the width shows which was loaded.
    writeTextFile(folders.Data("lang/languages.tr"),
                  "<TRANSLATOR version=\"1\" dataDirectory=\"tables\">"
                  "<L id=\"en\" fileDirectory=\"\" lookUpTableFilename=\"en.csv\"/>"
                  "<L id=\"de\" fileDirectory=\"de\" lookUpTableFilename=\"de.csv\"/></TRANSLATOR>");
    writeTextFile(folders.Data("lang/tables/de.csv"), "Play,,Spielen\n");
    WritePicture("lang/tables/de/pic-de.png", 5, 5);
    Translator translator;
    ASSERT_TRUE(translator.Load(folders.Data("lang/languages.tr").c_str()));
    ASSERT_TRUE(translator.LoadTable(1, false));
    // Initialised again to hand over the translator, which the fixture's set-up could not know.
    zoom->Init(&view, &brush, "fallback_unicode.ttf", "zoom.cfg", 6, "zoom", &translator, 1, true);
    ZImage& german = Load("source=\"pic.png\"");
    ASSERT_NE(german.renderer.GetImage(), nullptr) << Log();
    EXPECT_EQ(german.renderer.GetImage()->width, 5);
    // This destroys the whole object, unlike zoom->Reset(). It was given a pointer to the
    // translator, a local that is gone when this function returns, so it has to go first.
    zoom.reset();
}

TEST_F(ImageTest, UnsetBorderSlicesStretchOnlyASliverBetweenTwoWholeHalves)
{
    ZImage& image = Fill("border", 100, 40, 300, 40);
    const ZImageRenderer& r = image.renderer;
    // Without slices the picture is cut close to its middle: 49.98999 on either side and 0.02002
    // between them make up the 100. Over a width of 300 the two halves keep their size and the
    // sliver grows to 200.02002.
    EXPECT_NEAR(r.DestinationCell(0).width, 49.98999, 1e-5);
    EXPECT_NEAR(r.DestinationCell(2).width, 49.98999, 1e-5);
    EXPECT_NEAR(r.DestinationCell(2).x1, 300, 1e-9);
    EXPECT_NEAR(r.SourceCell(1).width, 0.02002, 1e-5);
    EXPECT_NEAR(r.DestinationCell(1).width, 200.02002, 1e-5);
    // The renderer puts its own slices in place of the unset ones, and these must not show up when
    // the attribute is read or saved.
    EXPECT_EQ(image.GetAttribute("borderLeft"), "") << "working values are not attribute values";
    const Box all = boundsOf(r.DrawingMesh());
    EXPECT_NEAR(all.x1, 300, 1e-6);
    EXPECT_NEAR(areaOf(r.DrawingMesh()), 300 * 40, 1e-3);
}

TEST_F(ImageTest, BorderEdgesStretchRepeatOrRoundAndSlicesStayInsideThePicture)
{
    // The centre (80 wide in the picture) over 130: a seam between two copies leaves a column
    // of vertices inside the cell (repeat at 80, round at 65), a stretched one none.
    struct Case {
        const char* mode;
        bool at65, at80;
    } cases[] = {{"stretch", false, false}, {"repeat", false, true}, {"round", true, false}};
    for (const Case& c : cases) {
        // The slices are positions from the picture's left edge, not widths: 10 and 90 leave 10
        // columns at each end. In an object 150 wide the ends keep their 10, which leaves 130 for
        // the centre. Rounding fits 130 / 80 = 1.625 as two copies of 65; repeating puts a whole
        // copy of 80 before a cut one of 50.
        ZImage& image = Fill("border", 100, 10, 150, 10,
                             std::string("borderLeft=\"10\" borderRight=\"90\" borderHorizontalTileMode=\"") + c.mode +
                                 "\"");
        const ZImageRenderer& r = image.renderer;
        EXPECT_EQ(r.DestinationCell(2).x0, 140) << c.mode;
        EXPECT_EQ(r.DestinationCell(2).x1, 150) << c.mode;
        EXPECT_EQ(r.DestinationCell(4).width, 130) << c.mode;
        // The area has to equal that of the cell, so the copies neither overlap at the seam nor
        // leave a gap.
        EXPECT_NEAR(areaOf(r.DestinationCell(4).mesh), 130 * r.DestinationCell(4).height, 1e-6) << c.mode;
        // Collects the x of every vertex, measured from the cell's own left edge. They are rounded
        // to millionths so that equal columns compare equal below.
        std::vector<double> columns;
        for (const Triangle2d& t : r.DestinationCell(4).mesh.positions)
            for (const Point2d* p : {&t.a, &t.b, &t.c})
                columns.push_back(std::round(p->x * 1e6) / 1e6);
        // Sorting has to come first: removing neighbouring duplicates and the binary search both
        // rely on it.
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        auto has = [&](double x) { return std::binary_search(columns.begin(), columns.end(), x); };
        EXPECT_EQ(has(65), c.at65) << c.mode;
        EXPECT_EQ(has(80), c.at80) << c.mode;
        EXPECT_EQ(columns.back(), 130) << c.mode << ": the last copy is clipped at the centre's end";
    }
    // A slice beyond the picture is held to its last column.
    ZImage& beyond = Fill("border", 100, 10, 150, 10, "borderLeft=\"10\" borderRight=\"500\"");
    // The picture has the columns 0 to 99, so a slice at 500 becomes 99 and the right cell still
    // has one column to draw.
    EXPECT_EQ(beyond.renderer.SourceCell(2).x0, 99);
}

TEST_F(ImageTest, AspectFitCropAndTilesPlaceThePicture)
{
    // The scale is the smaller of 100 / 200 and 100 / 100, so the picture becomes 100 by 50 and is
    // centred with (100 - 50) / 2 = 25 above it. The bounds are taken at once, as the next load
    // replaces the object.
    const Box fit = boundsOf(Fill("preserveAspectFit", 200, 100, 100, 100).renderer.DrawingMesh());
    EXPECT_EQ(fit.x0, 0);
    EXPECT_EQ(fit.y0, 25);
    EXPECT_EQ(fit.x1, 100);
    EXPECT_EQ(fit.y1, 75);

    // Here the larger scale of 1 counts. The height fits, and of the 200 columns 50 are cut off at
    // each side.
    const ZImage& crop = Fill("preserveAspectCrop", 200, 100, 100, 100);
    const Box cropped = boundsOf(crop.renderer.DrawingMesh());
    EXPECT_EQ(cropped.x0, 0);
    EXPECT_EQ(cropped.x1, 100);
    EXPECT_EQ(cropped.y1, 100);
    // The middle of the picture: texture u runs from a quarter to three quarters of it.
    double uMin = 1, uMax = 0;
    for (const Triangle2d& t : crop.renderer.DrawingMesh().texCoords)
        for (const Point2d* p : {&t.a, &t.b, &t.c}) {
            uMin = std::min(uMin, p->x);
            uMax = std::max(uMax, p->x);
        }
    const Image& picture = *crop.renderer.GetImage();
    // Texture coordinates are fractions of the sheet's page, which may be larger than the picture.
    // Multiplying by the page size turns their span back into pixels of the picture: 100.
    const double pageWidth = double(picture.sheet->GetPageSize());
    EXPECT_NEAR((uMax - uMin) * pageWidth, 100, 1e-6);

    ZImage& tiles = Fill("tile", 32, 32, 100, 50);
    EXPECT_NEAR(areaOf(tiles.renderer.DrawingMesh()), 100 * 50, 1e-6);
    // Dividing a triangle's top left by the tile size and rounding down gives the column and row
    // of its tile. Both triangles of a tile give the same pair, so the duplicates are removed
    // before counting.
    std::vector<std::pair<double, double>> origins;
    for (const Triangle2d& t : tiles.renderer.DrawingMesh().positions)
        origins.push_back({std::floor(std::min({t.a.x, t.b.x, t.c.x}) / 32), std::floor(std::min({t.a.y, t.b.y, t.c.y}) / 32)});
    std::sort(origins.begin(), origins.end());
    origins.erase(std::unique(origins.begin(), origins.end()), origins.end());
    // 100 / 32 is 3.125 and 50 / 32 is about 1.56, so the last column and row are started but cut
    // at the object's edge.
    EXPECT_EQ(origins.size(), 8u) << "four columns and two rows";
    EXPECT_EQ(boundsOf(tiles.renderer.DrawingMesh()).x1, 100);

    // The step snaps to a target within one unit: one column, not two.
    const ZImage& snapped = Fill("tile", 99, 10, 99.5, 10);
    // Two triangles are one tile. Without the snap the missing half unit would start a second
    // column.
    EXPECT_EQ(snapped.renderer.DrawingMesh().Count(), 2);
    // The tile keeps its own width of 99 and is not stretched to 99.5.
    EXPECT_EQ(boundsOf(snapped.renderer.DrawingMesh()).x1, 99);
}

TEST_F(ImageTest, MirroringOrFlippingAloneReordersTheCornersSoTheWindingStays)
{
    // The sign of the cross product tells which way round the first triangle runs.
    auto winding = [](const ImageMesh& mesh) {
        const Triangle2d& t = mesh.positions.at(0);
        return (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x) > 0;
    };
    const bool plain = winding(Fill("none", 20, 10, 20, 10).renderer.DrawingMesh());
    // One reflection alone would turn the triangles over, so the corners must be put in another
    // order for it. Two reflections together are a half turn, which keeps the winding by itself.
    for (const char* flags : {"mirrorFlag=\"TRUE\"", "flipFlag=\"TRUE\"", "mirrorFlag=\"TRUE\" flipFlag=\"TRUE\""}) {
        const ZImage& image = Fill("none", 20, 10, 20, 10, flags);
        EXPECT_EQ(winding(image.renderer.DrawingMesh()), plain) << flags;
        const Box box = boundsOf(image.renderer.DrawingMesh());
        EXPECT_EQ(box.x0, 0) << flags;
        EXPECT_EQ(box.x1, 20) << flags;
    }
    // Mirrored, the picture's left edge (u smallest) is drawn at the right.
    const ZImage& mirrored = Fill("none", 20, 10, 20, 10, "mirrorFlag=\"TRUE\"");
    const ImageMesh& mesh = mirrored.renderer.DrawingMesh();
    double uAtRight = 0, uAtLeft = 0;
    // Positions and texture coordinates run in parallel: the same triangle and corner in both
    // lists belong to one vertex. Each side of the picture has a single u, so it does not matter
    // which of its vertices is stored last.
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        for (int v = 0; v < 3; ++v) {
            const Point2d& p = (&mesh.positions[i].a)[v];
            const Point2d& uv = (&mesh.texCoords[i].a)[v];
            (p.x == 20 ? uAtRight : uAtLeft) = uv.x;
        }
    EXPECT_LT(uAtRight, uAtLeft);
}

TEST_F(ImageTest, OnlyChangedInputsRebuildAndTheSourceResolvesAtTheNextUpdate)
{
    ZImage& image = Fill("stretch", 16, 16, 32, 32);
    ZImageRenderer& r = image.renderer;
    // The update during loading has already built the mesh, so a second build with the same inputs
    // has nothing to do and returns false.
    EXPECT_FALSE(r.Build(false, image.objectToScreen)) << "nothing changed";
    image.SetAttribute("color", "red");
    EXPECT_FALSE(r.Build(false, image.objectToScreen)) << "a colour is applied when drawing";
    image.SetAttribute("width", "40");
    image.UpdateSelf(false);
    // The picture is 16 wide and was stretched to 32; the new width must reach the mesh through an
    // ordinary update of the object.
    EXPECT_EQ(boundsOf(r.DrawingMesh()).x1, 40);

    // A source set from Lua is looked up at the next update, the bank clamped there too.
    ASSERT_EQ(Run("local i = zoom:LookUpById('i') i.imageCacheBank = 150 i.source = 'nothing.png' " +
                  Record("i.imageCacheBank")),
              ZOOM_RUN_OK);
    // The script reads back its raw 150. Setting from Lua just stores the value and leaves the
    // check to the update.
    EXPECT_EQ(Seen(), "150");
    // The old picture is still there, because the new source has not been looked up yet.
    EXPECT_NE(r.GetImage(), nullptr);
    image.UpdateSelf(false);
    EXPECT_EQ(image.GetAttribute("imageCacheBank"), "99");
    // A source that is not found takes the old picture and its mesh away; the object does not go
    // on showing the previous one.
    EXPECT_EQ(r.GetImage(), nullptr);
    EXPECT_TRUE(r.DrawingMesh().Empty());
    EXPECT_EQ(image.renderWidth, 40) << "the explicit width stays";
}

TEST_F(ImageTest, EmptyingACacheBankLetsItsImagesFindTheirPicturesAgain)
{
    WritePicture("zoom/a.png", 8, 8);
    zoom->Reset();
    ASSERT_TRUE(LoadText(document("<IMAGE id=\"x\" source=\"a.png\" imageCacheBank=\"2\"/>"
                                  "<IMAGE id=\"y\" source=\"a.png\" imageCacheBank=\"2\"/>")));
    zoom->Update(0.004, 0.004);
    auto& x = dynamic_cast<ZImage&>(Object("x"));
    auto& y = dynamic_cast<ZImage&>(Object("y"));
    // The two objects share one image through the bank, so emptying the bank concerns both of them
    // at once.
    EXPECT_EQ(x.renderer.GetImage(), y.renderer.GetImage()) << "one file, one image per bank";
    ASSERT_EQ(Run("zoom:OptimizeImageCacheBankMemory(2)"), ZOOM_RUN_OK) << Log();
    // The call has to give the objects their pictures back before it returns, as no update lies in
    // between and their old pointers lead into the emptied bank.
    ASSERT_NE(x.renderer.GetImage(), nullptr);
    // Both objects asked again and the file was still read just once.
    EXPECT_EQ(zoom->ImageCacheBanks()[2]->GetCount(), 1);
    EXPECT_EQ(zoom->ImageCacheBanks()[2]->GetByIndex(0), x.renderer.GetImage());
    zoom->Update(0.004, 0.004);
    EXPECT_FALSE(x.renderer.DrawingMesh().Empty());

    auto* copy = dynamic_cast<ZImage*>(zoom->DuplicateObject(&x, true, true, &zoom->Root(), true));
    ASSERT_NE(copy, nullptr);
    // The duplicate shares the cached image and does not load a second one.
    EXPECT_EQ(copy->renderer.GetImage(), x.renderer.GetImage());
    EXPECT_EQ(copy->GetAttribute("source"), "a.png");
}

TEST_F(ImageTest, APictureIsReadOnceHoweverItsFileIsNamed)
{
    view.ComputeTransform(800, 480);
    WritePicture("zoom/pic.png", 4, 4);
    writeTextFile(folders.Data("zoom/mark.svg"), "<svg width=\"10\" height=\"6\"><rect width=\"10\" height=\"6\"/></svg>");
    std::filesystem::create_directories(folders.Data("zoom/sub"));
    // The target of a symbolic link is relative to the link's own folder, so "../pic.png" in "sub"
    // leads to the picture beside it.
    std::filesystem::create_symlink("../pic.png", folders.Data("zoom/sub/link.png"));
    // A hard link is a second name of equal standing, so resolving paths cannot show that both are
    // one file; the files themselves must be compared.
    std::filesystem::create_hard_link(folders.Data("zoom/mark.svg"), folders.Data("zoom/sub/same.svg"));
    // What a downloaded document may write: a name inside its folder, in many spellings.
    const struct {
        const char* file;
        std::vector<std::string> spellings;
    } files[] = {
        {"pic.png", {"pic.png", "./pic.png", "././pic.png", ".//pic.png", "sub/link.png", "sub\\.\\link.png",
                     "sub//link.png"}},
        {"mark.svg", {"mark.svg", "./mark.svg", ".\\mark.svg", "sub/same.svg", "sub/./same.svg", "./sub//same.svg"}},
    };
    std::string body;
    std::vector<std::string> ids;
    for (const auto& file : files) {
        for (const std::string& spelling : file.spellings) {
            // The file's name is part of the id, which lets the check below tell which image is
            // expected. The running number keeps ids apart across both files.
            ids.push_back(std::string(file.file) + "_" + std::to_string(ids.size()));
            body += "<IMAGE id=\"" + ids.back() + "\" source=\"" + spelling + "\"/>";
        }
        // The reproducer's form: one name behind a growing run of "./".
        std::string dots;
        // The longest prefix is 199 times "./". A cache that went by the written name would read
        // the file again for each of these spellings.
        for (int i = 0; i < 200; ++i, dots += "./") {
            ids.push_back(std::string(file.file) + "_" + std::to_string(ids.size()));
            body += "<IMAGE id=\"" + ids.back() + "\" source=\"" + dots + file.file + "\"/>";
        }
    }
    zoom->Reset();
    ASSERT_TRUE(LoadText(document(body), false)) << Log();
    zoom->Update(0.004, 0.004);
    // The 413 objects of this document have to come down to two images.
    ASSERT_EQ(zoom->ImageCacheBanks()[0]->GetCount(), 2) << "one image per file";
    for (const std::string& id : ids) {
        const Image* shown = dynamic_cast<ZImage&>(Object(id)).renderer.GetImage();
        // The cache keeps the order of loading, and the PNG is named first in the document, so it
        // has the index 0.
        EXPECT_EQ(shown, zoom->ImageCacheBanks()[0]->GetByIndex(id.find("png") != std::string::npos ? 0 : 1)) << id;
    }

    // The game's own documents may climb and name a file by its whole path: the same files.
    const std::string climbs[] = {"sub/../pic.png", "sub/../sub/link.png", "../zoom/pic.png", folders.Data("zoom/pic.png"),
                                  folders.Data("zoom") + "//sub/../pic.png"};
    body.clear();
    for (size_t i = 0; i < std::size(climbs); ++i)
        body += "<IMAGE id=\"c" + std::to_string(i) + "\" source=\"" + climbs[i] + "\"/>";
    // Loaded beside the first document without a reset, so the cache still holds the two images
    // and the count would grow if any of these paths were taken for a new file.
    ASSERT_TRUE(LoadText(document(body), true, "zoom/own.xml")) << Log();
    zoom->Update(0.004, 0.004);
    EXPECT_EQ(zoom->ImageCacheBanks()[0]->GetCount(), 2) << Log();
    for (size_t i = 0; i < std::size(climbs); ++i)
        EXPECT_EQ(dynamic_cast<ZImage&>(Object("c" + std::to_string(i))).renderer.GetImage(),
                  zoom->ImageCacheBanks()[0]->GetByIndex(0))
            << climbs[i];

    // A file written anew under its name is another picture.
    WritePicture("zoom/pic.png", 6, 6);
    ASSERT_TRUE(LoadText(document("<IMAGE id=\"new\" source=\"./pic.png\"/>"), false, "zoom/new.xml")) << Log();
    ASSERT_NE(dynamic_cast<ZImage&>(Object("new")).renderer.GetImage(), nullptr);
    // The cached image was 4 wide. The new width shows that the name alone does not identify a
    // picture, and that a changed file is read again.
    EXPECT_EQ(dynamic_cast<ZImage&>(Object("new")).renderer.GetImage()->width, 6);
}

TEST_F(ImageTest, TheWorkOfADocumentsPicturesIsBoundedAsAWholeWhateverTheirKind)
{
    view.ComputeTransform(800, 480);
    // Pictures of a million pixels, an eighth of the allowance and their file's part each, of
    // every kind the loaders read; an SVG picture in a file named as another kind counts as
    // what it is.
    constexpr int kSide = 1024;
    const auto le = [](uint32_t n, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((n >> (8 * i)) & 0xFF);
        return out;
    };
    // A short text that draws as many pixels as the other kinds. It is also written under a PNG
    // name, where the content and not the extension must decide the cost.
    const std::string squares = "<svg width=\"1024\" height=\"1024\"><rect width=\"1024\" height=\"1024\"/></svg>";
    const struct {
        const char* extension;
        std::function<void(const std::string&)> write;
    } kinds[] = {
        {"png", [&](const std::string& name) { WritePicture(name, kSide, kSide); }},
        {"bmp",
         [&](const std::string& name) {
             Image picture;
             ASSERT_TRUE(picture.Create(kSide, kSide, &kRgba));
             ASSERT_TRUE(picture.SaveBMP(folders.Data(name).c_str()));
         }},
        {"tga",
         [&](const std::string& name) {
             // Three bytes for each pixel without compression, about three million bytes in all.
             writeTextFile(folders.Data(name), std::string("\0\0\x02", 3) + std::string(9, '\0') + le(kSide, 2) +
                                                   le(kSide, 2) + "\x18" + '\0' + std::string(size_t(kSide) * kSide * 3, '\x40'));
         }},
        {"svg", [&](const std::string& name) { writeTextFile(folders.Data(name), squares); }},
        {"png", [&](const std::string& name) { writeTextFile(folders.Data(name), squares); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.extension);
        // Nine of the kind, of which no more than seven fit. Four stand in the document, five
        // in a document nested in it, which shares its allowance.
        std::string outer, nested;
        // The ids p0 to p8 follow the order in the text, with p0 to p3 in the outer document and
        // the rest in the nested one.
        std::vector<std::string> ids;
        for (int i = 0; i < 9; ++i) {
            const std::string name = "p" + std::to_string(i) + "." + kind.extension;
            kind.write("zoom/" + name);
            ids.push_back("p" + std::to_string(i));
            (i < 4 ? outer : nested) += "<IMAGE id=\"" + ids.back() + "\" source=\"" + name + "\"/>";
        }
        zoom->Reset();
        NewLog();
        ASSERT_TRUE(LoadText(document(outer + "<ZML version=\"1\">" + nested + "</ZML>"), false)) << Log();
        zoom->Update(0.004, 0.004);
        const std::string shown = Shown(ids);
        std::string fitting;
        int fit = 0;
        // Writes "p0 p1 p2" and so on until it is as long as the text of the shown ids, which
        // makes fit their number. If others than the first were shown, such as "p1 p3", the
        // lengths would agree at "p0 p1" but the comparison would fail.
        for (; fit < 9 && shown.size() > fitting.size(); ++fit)
            fitting += (fit ? " p" : "p") + std::to_string(fit);
        EXPECT_EQ(shown, fitting) << "the first pictures show";
        EXPECT_GE(fit, 5) << "five pictures of a million pixels fit any document";
        // The pixels of one picture take an eighth of the 268435456 steps. Eight would use up
        // everything, and since each file costs something as well, no more than seven fit.
        EXPECT_LE(fit, 7) << "the nested document's pictures count in its outer one's allowance";
        const std::string log = NewLog();
        // The document says once that its pictures reached the allowance, at the first refused.
        const std::string refusal = "p" + std::to_string(fit) + "." + kind.extension +
                                    "\" would take its document's pictures past 268435456 steps of work; it and the "
                                    "document's further pictures past it are not loaded";
        const size_t said = log.find("would take its document's pictures past");
        EXPECT_NE(log.find(refusal), std::string::npos) << log;
        // Searching again from just behind the first message shows that the further refused
        // pictures add none of their own.
        EXPECT_EQ(log.find("would take its document's pictures past", said + 1), std::string::npos) << log;
        EXPECT_EQ(zoom->ImageCacheBanks()[0]->GetCount(), fit) << "a refused picture is not read";
        // Emptied caches are filled again as the document first filled them.
        zoom->OnResize();
        // The refilled caches must show the same pictures as before: neither fewer, from charging
        // the document twice, nor others.
        EXPECT_EQ(Shown(ids), shown);

        // Another document has an allowance of its own; what the caches hold costs it nothing.
        std::string next;
        // The names run backwards, so the pictures refused before come first. Those are two to
        // four of the nine and fit an allowance of their own, while the rest are already cached.
        for (int i = 0; i < 9; ++i)
            next += "<IMAGE id=\"q" + std::to_string(i) + "\" source=\"p" + std::to_string(8 - i) + "." +
                    kind.extension + "\"/>";
        ASSERT_TRUE(LoadText(document(next), false, "zoom/next.xml")) << Log();
        zoom->Update(0.004, 0.004);
        EXPECT_EQ(Shown({"q0", "q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8"}), "q0 q1 q2 q3 q4 q5 q6 q7 q8");
    }

    // SVG pictures also spend the steps of their drawing: of three near the drawing allowance
    // of one picture, two fit.
    const std::string costly = costlySvg(kMaxSvgDrawSteps * 3 / 4);
    // Each of the three costs three quarters of the drawing steps allowed for one picture, so each
    // passes alone and the third is stopped by the document's allowance.
    std::string body;
    for (int i = 0; i < 3; ++i) {
        // The added blanks make the files differ in content without changing what they draw.
        writeTextFile(folders.Data("zoom/c" + std::to_string(i) + ".svg"), costly + std::string(size_t(i), ' '));
        body += "<IMAGE id=\"c" + std::to_string(i) + "\" source=\"c" + std::to_string(i) + ".svg\"/>";
    }
    zoom->Reset();
    ASSERT_TRUE(LoadText(document(body), false)) << Log();
    zoom->Update(0.004, 0.004);
    EXPECT_EQ(Shown({"c0", "c1", "c2"}), "c0 c1");
}

TEST_F(ImageTest, AFileThatCannotBeReadIsTriedOnceHoweverOftenItIsNamed)
{
    view.ComputeTransform(800, 480);
    // Past the drawing allowance of one picture: reckoning that takes about the allowance.
    writeTextFile(folders.Data("zoom/costly.svg"), costlySvg(kMaxSvgDrawSteps + 1));
    // Has the extension of a picture but no content a loader could recognise, so it fails in
    // another way than the costly drawing.
    writeTextFile(folders.Data("zoom/broken.png"), std::string(4096, 'x'));
    WritePicture("zoom/pic.png", 4, 4);
    std::string body;
    std::string dots;
    // Each round names both files behind one more "./", so a failure remembered by the written
    // name would be tried forty times.
    for (int i = 0; i < 40; ++i, dots += "./")
        body += "<IMAGE id=\"s" + std::to_string(i) + "\" source=\"" + dots + "costly.svg\"/><IMAGE id=\"b" +
                std::to_string(i) + "\" source=\"" + dots + "broken.png\"/>";
    body += "<IMAGE id=\"last\" source=\"pic.png\"/>";
    zoom->Reset();
    NewLog();
    // Some messages go to the standard error stream and some to the log, so both are gathered into
    // one text for counting.
    testing::internal::CaptureStderr();
    // The result is kept and checked after the capture has ended. An assertion failing here would
    // return with the capture still open and its text lost.
    const bool loaded = LoadText(document(body), false);
    zoom->Update(0.004, 0.004);
    const std::string log = testing::internal::GetCapturedStderr() + NewLog();
    ASSERT_TRUE(loaded) << log;
    EXPECT_EQ(Shown({"s0", "b0", "last"}), "last") << "the rest of the document still shows";
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("costly.svg: drawing it at scale 1 would take more than"), 1u) << log;
    EXPECT_EQ(count("Unable to load"), 1u) << log;
    // The failed files are named eighty times in all, and this must not use up the document's
    // allowance, or the good picture at the end would be refused.
    EXPECT_EQ(count("would take its document's pictures past"), 0u) << log;
}

} // namespace
