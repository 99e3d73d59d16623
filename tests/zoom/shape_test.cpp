// The shape widget: its default star, the path forms, mirroring and the fill modes that fit
// a file's shape into the object's box.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "zoom/widgets/ZShape.h"

#include <algorithm>

namespace {

// Loads documents of one shape "s", lets an update fit its outline, and compares the segment count
// or the bounding box of the fitted outline with expected figures. Files have to be written to the
// data folder before Load names them. Attribute writes made after loading change the outline only
// once UpdateSelf has run, so the tests call it before they look again. Triangles are a separate
// step on top of the fitted segments.
class ShapeTest : public ZoomTest {
protected:
    ZShape& Load(const std::string& attributes)
    {
        // Each Load starts from an empty document, so take the returned reference anew and do not
        // keep one across calls.
        zoom->Reset();
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<SHAPE id=\"s\" " + attributes + "/>"))) << Log();
        zoom->Update(0.01, 0.01);
        return dynamic_cast<ZShape&>(Object("s"));
    }
    // The bounds of the fitted outline: left, top, right, bottom.
    static std::string Bounds(const ArraySet4& shape)
    {
        // Without segments the starting values survive and print as "1e+09 1e+09 -1e+09 -1e+09",
        // which matches no expected box.
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        for (int i = 0; i < shape.segments.count; ++i)
            for (const Point2d& p : {shape.segments.data[i].a, shape.segments.data[i].b}) {
                l = std::min(l, p.x);
                t = std::min(t, p.y);
                r = std::max(r, p.x);
                b = std::max(b, p.y);
            }
        char text[96];
        // %g keeps six significant digits, so 36.66666 compares as "36.6667" and whole numbers
        // print without a point.
        std::snprintf(text, sizeof text, "%g %g %g %g", l, t, r, b);
        return text;
    }
};

// A 200 x 100 document whose path covers it.
const char* const kWideFile = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
<path d="M 0,0 L 200,0 L 200,100 L 0,100 Z"/></svg>)";

TEST_F(ShapeTest, AShapeWithoutAttributesIsTheWhiteStarAtItsPathCoordinates)
{
    ZShape& shape = Load("");
    EXPECT_EQ(shape.GetAttribute("color"), "#FFFFFFFF");
    EXPECT_EQ(shape.GetAttribute("borderColor"), "#FFFFFFFF");
    EXPECT_EQ(shape.shape.fitted.segments.count, 10);
    // Fitted at its creation and again by the update: the triangles wait for a fill.
    EXPECT_EQ(shape.shape.fitted.triangles.count, 0);
    shape.shape.Triangulate();
    // A simple outline of n corners splits into n - 2 triangles: 10 - 2 = 8.
    EXPECT_EQ(shape.shape.fitted.triangles.count, 8);
    const std::string star = Bounds(shape.shape.fitted);
    EXPECT_EQ(star, "36.6667 32.5 142.917 135.417");

    // Inline path data has no natural size: the fill modes leave it as it is.
    for (const char* mode : {"stretch", "preserveAspectFit", "preserveAspectCrop"}) {
        shape.SetAttribute("polygonFillMode", mode);
        shape.SetAttribute("width", "50");
        shape.SetAttribute("height", "50");
        shape.UpdateSelf(false);
        EXPECT_EQ(Bounds(shape.shape.fitted), star) << mode;
    }
}

TEST_F(ShapeTest, AFileIsFittedIntoTheBoxByTheFillMode)
{
    writeTextFile(folders.Data("zoom/wide.svg"), kWideFile);
    // The file is 200 x 100 and the box 100 x 100. Fit takes the smaller scale, 0.5, giving 100 x
    // 50 with (100 - 50) / 2 = 25 above and below; crop takes the larger, 1, and overhangs by 50
    // on either side; stretch scales x by 0.5 and y by 1; none keeps the file's own size.
    struct Case {
        const char* mode;
        const char* bounds;
    } cases[] = {
        {"preserveAspectFit", "0 25 100 75"},
        {"preserveAspectCrop", "-50 0 150 100"},
        {"stretch", "0 0 100 100"},
        {"none", "0 0 200 100"},
    };
    for (const Case& c : cases) {
        ZShape& shape =
            Load(std::string("polygon=\"wide.svg\" width=\"100\" height=\"100\" polygonFillMode=\"") + c.mode + "\"");
        EXPECT_EQ(Bounds(shape.shape.fitted), c.bounds) << c.mode << Log();
    }

    // Without a size of its own the object takes the document's.
    ZShape& natural = Load("polygon=\"wide.svg\"");
    EXPECT_EQ(natural.renderWidth, 200);
    EXPECT_EQ(natural.renderHeight, 100);
}

TEST_F(ShapeTest, MirroringActsOnlyWithAFillMode)
{
    writeTextFile(folders.Data("zoom/corner.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<path d="M 0,0 L 20,0 L 0,10 Z"/></svg>)");
    ZShape& none = Load("polygon=\"corner.svg\" mirrorFlag=\"TRUE\" width=\"100\" height=\"100\"");
    EXPECT_EQ(Bounds(none.shape.fitted), "0 0 20 10");
    ZShape& stretched =
        Load("polygon=\"corner.svg\" mirrorFlag=\"TRUE\" polygonFillMode=\"stretch\" width=\"100\" height=\"100\"");
    // The file is as large as the box, so stretching scales by 1 and mirroring maps x to 100 - x:
    // 0..20 becomes 80..100, while y stays.
    EXPECT_EQ(Bounds(stretched.shape.fitted), "80 0 100 10");
}

TEST_F(ShapeTest, AttributesReadBackInTheirForms)
{
    ZShape& shape = Load("");
    checkAttributeTable(*this, shape,
                        {
                            {"polygon", "(NONE)", "", false},
                            {"polygon", "M 0,0 L 10,0 L 0,10 Z", "M 0,0 L 10,0 L 0,10 Z", false},
                            {"polygon", "", "", false},
                            {"polygonFillMode", "PreserveAspectFit", "preserveAspectFit", false},
                            {"polygonFillMode", "squash", "none", false},
                            {"borderLeft", "", "", false},
                            {"borderLeft", "4.5", "4.5", false},
                            {"borderLeft", "abc", "", true},
                            {"polygonCurveTolerance", "x", "1", true},
                            {"color", "nothing", "", false},
                            {"mirrorFlag", "true", "TRUE", false},
                        },
                        [this] { return NewLog(); });
    // The checks below rest on the order of the rows: the last "polygon" written is empty, and the
    // last "polygonFillMode", "squash", is unknown and falls back to none.
    shape.UpdateSelf(false);
    EXPECT_EQ(shape.shape.fitted.segments.count, 0) << "no path draws nothing";
    EXPECT_EQ(Eval("zoom:LookUpById('s').polygonFillMode"), "none");
}

TEST_F(ShapeTest, AToleranceWrittenFromLuaReloadsAtTheNextUpdate)
{
    ZShape& shape = Load("polygon=\"M 0,0 C 50,100 100,100 150,0 Z\" polygonCurveTolerance=\"20\"");
    const int coarse = shape.shape.fitted.segments.count;
    ASSERT_EQ(Run("zoom:LookUpById('s').polygonCurveTolerance = 0.5"), ZOOM_RUN_OK);
    // The write alone leaves the outline as it was; the curve is split again by the next
    // UpdateSelf.
    EXPECT_EQ(shape.shape.fitted.segments.count, coarse);
    shape.UpdateSelf(false);
    EXPECT_GT(shape.shape.fitted.segments.count, coarse);
    // The attribute form gives the 0.5 back without its fraction.
    EXPECT_EQ(shape.GetAttribute("polygonCurveTolerance"), "0");
}

} // namespace
