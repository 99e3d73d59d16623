// The rectangle widget: its attribute forms, its Lua class, its outline and what it draws.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "zoom/widgets/ZRectangle.h"

#include <algorithm>

namespace {

// Loads a document holding one RECTANGLE into a fresh interface and checks the widget from several
// sides: attribute text, saved XML, the Lua class, the built outline and duplication. Attribute
// writes only store values. The outline in geometry.shape follows when an update runs, so the
// outline tests change an attribute, update, and then count segments. Geometry remembers the
// values it was last built from, which lets its Update report whether a rebuild was needed.
class RectangleTest : public ZoomTest {
protected:
    // Each call resets the interface first, so a reference from an earlier call must not be used
    // after the next one. The checks are EXPECT and not ASSERT because GoogleTest's fatal
    // assertions work only in functions that return void.
    ZRectangle& Load(const std::string& attributes)
    {
        zoom->Reset();
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<RECTANGLE id=\"r\" " + attributes + "/>"))) << Log();
        auto* rectangle = dynamic_cast<ZRectangle*>(&Object("r"));
        EXPECT_NE(rectangle, nullptr);
        return *rectangle;
    }
};

TEST_F(RectangleTest, AttributesReadBackInTheirFormsAndRefuseBadNumbers)
{
    ZRectangle& rect = Load("");
    // The rows run in order on one rectangle, so a refused number reads back what an earlier row
    // left: "abc" after "0.1" still gives 0.1, not the default 1. Numbers are written with 17
    // significant digits, enough to restore the same double, hence 0.10000000000000001. In the
    // colour row, alpha 128 becomes hexadecimal 80. For the flag, the word TRUE in either case
    // sets it, while "1" and "yes" quietly give FALSE.
    checkAttributeTable(*this, rect,
                        {
                            {"borderColor", "", "", false},
                            {"borderColor", "#FF0000FF", "#FF0000FF", false},
                            {"borderColor", "no colour", "", false},
                            {"color", "rgba(0, 255, 0, 128)", "#00FF0080", false},
                            {"color", "", "", false},
                            {"borderWidth", "1.0", "1", false},
                            {"borderWidth", "0.1", "0.10000000000000001", false},
                            {"borderWidth", "abc", "0.10000000000000001", true},
                            {"borderWidth", "", "0.10000000000000001", true},
                            {"borderWidth", "1e", "0.10000000000000001", true},
                            // Numbers past an attribute's range take its fallback.
                            {"borderWidth", "nan", "1", false},
                            {"borderWidth", "4294967296", "4", false},
                            {"radius", "INFINITY", "1000000", false},
                            {"cornerSteps", "2147483648", "90", false},
                            {"cornerSteps", "-2147483648", "0", false},
                            {"cornerSteps", "+7", "7", false},
                            {"cornerSteps", "7.5", "7", true},
                            {"setColliderPolygonFlag", "tRuE", "TRUE", false},
                            {"setColliderPolygonFlag", "1", "FALSE", false},
                            {"setColliderPolygonFlag", "TRUE", "TRUE", false},
                            {"setColliderPolygonFlag", "yes", "FALSE", false},
                            {"setColliderPolygonFlag", "", "FALSE", false},
                        },
                        [this] { return NewLog(); });
}

TEST_F(RectangleTest, AFreshRectangleSavesNoAttributeOfItsOwnUnlessAllAreAsked)
{
    ZRectangle& rect = Load("");
    // With false the helper lists only what differs from the defaults; with true it lists the
    // defaults as well, so the list below changes whenever a default does.
    EXPECT_TRUE(modifiedWidgetAttributes(rect, false).empty());
    EXPECT_EQ(modifiedWidgetAttributes(rect, true),
              (std::vector<std::string>{"borderColor=", "borderWidth=1", "color=", "cornerSteps=0", "radius=0",
                                        "setColliderPolygonFlag=FALSE"}));
    // A name the class does not declare reads as empty until it is set, and is then kept as plain
    // text.
    EXPECT_EQ(rect.GetAttribute("undeclared"), "");
    rect.SetAttribute("undeclared", "kept");
    EXPECT_EQ(rect.GetAttribute("undeclared"), "kept");
}

TEST_F(RectangleTest, SavedDocumentsCarryTheChangedAttributesAndLoadBackTheSame)
{
    Load("width=\"40\" height=\"30\" color=\"red\" borderColor=\"#00FF00FF\" radius=\"6\" cornerSteps=\"3\"");
    std::string saved;
    // Serial numbers are left out so that the comparison of the two saved texts rests on the
    // attributes.
    zoom->Serialize(saved, SAVE_SIMPLIFIED | SAVE_NO_SERIAL_NUMBERS);
    // Colours are saved in one form whatever was written: the name red comes back as eight
    // hexadecimal digits with full alpha.
    EXPECT_NE(saved.find("color=\"#FF0000FF\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("cornerSteps=\"3\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<RECTANGLE"), std::string::npos) << saved;

    WriteDataFile("zoom/again.xml", saved);
    zoom->Reset();
    ASSERT_TRUE(zoom->Load("zoom/again.xml", true, true)) << Log();
    std::string again;
    zoom->Serialize(again, SAVE_SIMPLIFIED | SAVE_NO_SERIAL_NUMBERS);
    auto element = [](const std::string& text) { return text.substr(text.find("<RECTANGLE"), text.find("/>") + 2); };
    EXPECT_EQ(element(again), element(saved));
}

TEST_F(RectangleTest, TheOutlineHasFourEdgesOrRoundedCornersOfTheGivenSteps)
{
    ZRectangle& rect = Load("width=\"100\" height=\"40\" radius=\"10\"");
    // The outline does not exist until an update has laid the rectangle out and built it.
    zoom->Update(0.004, 0.004);
    // No corner steps are given, so the radius of 10 adds no segments and the outline is just the
    // four sides.
    EXPECT_EQ(rect.geometry.shape.segments.count, 4);
    EXPECT_GT(rect.geometry.shape.triangles.count, 0);

    rect.SetAttribute("cornerSteps", "4");
    EXPECT_EQ(rect.geometry.shape.segments.count, 4); // nothing is rebuilt before the update
    rect.UpdateSelf(false);
    // Four corners of 4 steps each plus the four straight sides make 20 segments.
    EXPECT_EQ(rect.geometry.shape.segments.count, 4 * 4 + 4);

    // A radius beyond half the smaller side is limited to half of it plus one half unit.
    rect.SetAttribute("radius", "500");
    rect.UpdateSelf(false);
    // Round ends of radius 20.5: the outline spans 41 units vertically.
    double top = 1e9, bottom = -1e9;
    for (int i = 0; i < rect.geometry.shape.segments.count; ++i) {
        const Segment2d& s = rect.geometry.shape.segments.data[i];
        top = std::min({top, s.a.y, s.b.y});
        bottom = std::max({bottom, s.a.y, s.b.y});
    }
    EXPECT_NEAR(bottom - top, 41, 1e-9);

    // Steps beyond a degree each are held there, as the attribute is read: the outline has
    // room for no more (a billion steps would overflow its size) and the largest outline
    // still fills.
    rect.SetAttribute("radius", "10");
    rect.SetAttribute("cornerSteps", "1000000000");
    rect.UpdateSelf(false);
    // A corner turns through 90 degrees, so at one step per degree 90 is the most it can take. The
    // attribute itself reads back the held value, not the billion that was written.
    EXPECT_EQ(rect.GetAttribute("cornerSteps"), "90");
    EXPECT_EQ(rect.geometry.shape.segments.count, 4 * ZRectangleGeometry::kMaxCornerSteps + 4);
    EXPECT_GT(rect.geometry.shape.triangles.count, 0) << Log();
}

TEST_F(RectangleTest, OnlyTheBoxRadiusAndStepsRebuildTheOutline)
{
    ZRectangle& rect = Load("width=\"30\" height=\"20\" radius=\"4\" cornerSteps=\"2\"");
    zoom->Update(0.004, 0.004);
    // Each row that rebuilds gives a value other than the loaded one, such as radius 5 after 4.
    // The rebuild takes that value in, so the next row is judged on its own change alone.
    const struct {
        const char* name;
        const char* text;
        bool rebuilds;
    } cases[] = {
        {"color", "red", false},     {"borderColor", "blue", false}, {"borderWidth", "3", false},
        {"cornerSteps", "3", true},  {"radius", "5", true},          {"width", "31", true},
    };
    for (const auto& c : cases) {
        rect.SetAttribute(c.name, c.text);
        // The base class version is called on purpose: it refreshes renderWidth, while the
        // rectangle's own UpdateSelf would also rebuild the outline and leave nothing for
        // geometry.Update to report below.
        rect.ZObject::UpdateSelf(false);
        // Since the rectangle's own UpdateSelf was passed over, the width has to be handed to the
        // geometry here, or the "width" row would see no change.
        rect.geometry.width = rect.renderWidth;
        EXPECT_EQ(rect.geometry.Update(), c.rebuilds) << c.name;
    }
}

TEST_F(RectangleTest, LuaSeesTheRectangleClassAndTruncatesIntegerWrites)
{
    ZRectangle& rect = Load("");
    // An integer property written from Lua drops the fraction toward zero, so -2.9 gives -2 and
    // not -3. Text takes another path: the attribute table expects "7.5" to be reported as an
    // error.
    ASSERT_EQ(Run("local r = zoom:LookUpById('r') "
                  "r.cornerSteps = 2.9 " + Record("r.cornerSteps") +
                  " r.cornerSteps = -2.9 " + Record("r.cornerSteps") +
                  " r.color = 'blue' " + Record("r.color") +
                  " r.radius = 3.5 " + Record("r.radius") +
                  " r.setColliderPolygonFlag = true " + Record("r.setColliderPolygonFlag") +
                  " r.borderColor = 'nothing' " + Record("r.borderColor == ''")),
              ZOOM_RUN_OK)
        << Log();
    // The last true comes from borderColor: 'nothing' is no colour, so the property reads back as
    // an empty string.
    EXPECT_EQ(Seen(), "2 -2 #0000FFFF 3.5 true true");
    // The write from Lua must arrive in the geometry member that the outline is built from, not
    // only in the property.
    EXPECT_EQ(rect.geometry.radius, 3.5);
}

TEST_F(RectangleTest, ADuplicateKeepsTheConfigurationAndRebuildsItsOutline)
{
    ZRectangle& rect = Load("width=\"20\" height=\"20\" color=\"red\" cornerSteps=\"2\" radius=\"5\"");
    zoom->Update(0.004, 0.004);
    ZObject* copy = zoom->DuplicateObject(&rect, true, false, &zoom->Root(), true);
    // The duplicate comes back as a plain ZObject pointer, so the cast checks that the copy is a
    // rectangle too and not just its base part.
    auto* twin = dynamic_cast<ZRectangle*>(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetAttribute("color"), "#FF0000FF");
    EXPECT_EQ(twin->GetAttribute("cornerSteps"), "2");
    // Compared before the explicit Update below, since that call rebuilds the twin's outline.
    EXPECT_EQ(twin->geometry.shape.segments.count, rect.geometry.shape.segments.count);
    EXPECT_TRUE(twin->geometry.Update()); // its last-built values were zeroed
}

} // namespace
