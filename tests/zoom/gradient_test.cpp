// The gradient object: its attribute forms, the bands it builds, when it rebuilds, re-tints
// and remaps, and its Lua class.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "zoom/widgets/ZGradient.h"

namespace {

// Holds one gradient with the id "g" at a time. Tests change it through attributes or scripts and
// then look straight at the mesh, the tinted colours and the screen triangles it built.
class GradientTest : public ZoomTest {
protected:
    // The reference serves until the next call, which resets the scene and loads another object
    // under the same id.
    ZGradient& Load(const std::string& attributes)
    {
        zoom->Reset();
        // Defined after the reset on every load, so that scripts run against the new object can
        // call the recording function.
        DefineRecord();
        // The expectation forms are used because the assertion forms of the test library return
        // from the function without a value, which a function returning a reference cannot do.
        EXPECT_TRUE(LoadText(document("<GRADIENT id=\"g\" " + attributes + "/>"))) << Log();
        auto* gradient = dynamic_cast<ZGradient*>(&Object("g"));
        EXPECT_NE(gradient, nullptr);
        return *gradient;
    }
    void Update() { zoom->Update(0.004, 0.004); }

    // The colour a vertex carries after tinting, as "#RRGGBBAA".
    static std::string VertexColor(const ZGradient& g, int vertex)
    {
        // The packed colours hold three entries per triangle, so corner c of triangle t has the
        // index t * 3 + c.
        Color c;
        c.FromPacked(uint32_t(g.tintedColors.data[vertex]));
        return c.ToString(1);
    }
};

TEST_F(GradientTest, AttributesReadBackInTheirFormsAndRefuseBadText)
{
    ZGradient& g = Load("");
    EXPECT_EQ(g.GetTag(), "GRADIENT");
    // Each row gives an attribute, the text written, the text read back and whether the log must
    // report something. All rows act on one object in order, so a refused value shows the one
    // before it: "left" leaves the orientation at -2. A stop with a bad position is kept at 0,
    // stops are put in order of position, and text outside the brackets is skipped.
    checkAttributeTable(*this, g,
                        {
                            {"color", "", "", false},
                            {"color", "red", "#FF0000FF", false},
                            {"color", "not a colour", "", false},
                            {"gradient", "[position:1; color:'blue'] junk [position: 0.5 ;color: 'red']",
                             "[position:0.5; color:'#FF0000FF'][position:1; color:'#0000FFFF']", false},
                            {"gradient", "position:0.333333333;color:'lime'", "[position:0.333333; color:'#00FF00FF']",
                             false},
                            {"gradient", "(none)", "", false},
                            {"gradient", "[position:0; color:'red']", "[position:0; color:'#FF0000FF']", false},
                            {"gradient", "", "", false},
                            {"gradient", "no stops at all", "", false},
                            {"gradient", "[position:0.5.1; color:'red']", "[position:0; color:'#FF0000FF']", true},
                            {"gradient", "[position:?; color:'red']", "[position:0; color:'#FF0000FF']", true},
                            {"orientation", "7", "7", false},
                            {"orientation", "-2", "-2", false},
                            {"orientation", "left", "-2", true},
                            {"orientation", "", "-2", true},
                            {"orientation", "99999999999", "-2", true},
                        },
                        [this] { return NewLog(); });
    // An untouched object reports no modified attribute, and the next line expects just the one
    // that was set.
    EXPECT_TRUE(modifiedWidgetAttributes(Load(""), false).empty());
    EXPECT_EQ(modifiedWidgetAttributes(Load("orientation=\"3\""), false), std::vector<std::string>{"orientation=3"});
}

TEST_F(GradientTest, BandsRunBetweenTheStopsInTheirDirection)
{
    // Blue at the top, red at half the height, blue again at the bottom: two bands.
    ZGradient& g = Load("width=\"100.7\" height=\"50.2\" color=\"blue\" gradient=\"[position:0.5; color:'red']\"");
    Update();
    // The mesh uses whole pixels: 100.7 and 50.2 lose their fractions, and the stop at 0.5
    // therefore falls on 25.
    EXPECT_EQ(g.mesh.width, 100);
    EXPECT_EQ(g.mesh.height, 50);
    // Each band is a rectangle of two triangles. The test stops here if the count is wrong, since
    // the lines below index up to the last triangle.
    ASSERT_EQ(g.mesh.triangles.count, 4);
    const Triangle2d& first = g.mesh.triangles.data[0];
    EXPECT_EQ(first.a.y, 0);
    EXPECT_EQ(first.c.y, 25);
    EXPECT_EQ(VertexColor(g, 0), "#0000FFFF");
    EXPECT_EQ(VertexColor(g, 2), "#FF0000FF");
    EXPECT_EQ(g.mesh.triangles.data[3].c.y, 50);
    // The index is 11, corner c of the fourth triangle, where the second band ends in the object's
    // own colour again.
    EXPECT_EQ(VertexColor(g, 3 * 3 + 2), "#0000FFFF");

    // The count follows from the stops. A start at 0 and an end at 1 are added unless a stop
    // already stands there, and neighbouring stops make one band of two triangles. Two stops at
    // 0.5 give the bands 0 to 0.5, 0.5 to 0.5 and 0.5 to 1: the middle one has no height but still
    // adds its two triangles.
    struct Case {
        const char* attributes;
        int triangles;
    } cases[] = {
        {"", 2},                                                                   // one white band
        {"gradient=\"[position:0; color:'red']\"", 2},                             // replaces the start
        {"gradient=\"[position:0.5; color:'red'][position:1; color:'lime']\"", 4}, // no final band
        {"gradient=\"[position:0.5; color:'red'][position:0.5; color:'lime']\"", 6}, // a sharp change
    };
    for (const Case& c : cases) {
        ZGradient& other = Load(std::string("width=\"10\" height=\"10\" ") + c.attributes);
        Update();
        EXPECT_EQ(other.mesh.triangles.count, c.triangles) << c.attributes;
    }
    // Orientation 1 puts position 0 at the right edge; 7 draws as 0.
    ZGradient& turned = Load("width=\"40\" height=\"10\" orientation=\"1\"");
    Update();
    // The first vertex carries the start of the gradient, so its x of 40 shows which edge position
    // 0 is on.
    EXPECT_EQ(turned.mesh.triangles.data[0].a.x, 40);
    ZGradient& unknown = Load("width=\"40\" height=\"10\" orientation=\"7\"");
    Update();
    EXPECT_EQ(unknown.mesh.triangles.data[0].a.y, 0);
    EXPECT_EQ(unknown.mesh.triangles.data[0].c.y, 10);
}

TEST_F(GradientTest, OnlyChangedInputsRebuildAndTheObjectColourOnlyReTints)
{
    ZGradient& g = Load("x=\"5\" width=\"20\" height=\"20\" gradient=\"[position:0.5; color:'red']\"");
    Update();
    ASSERT_EQ(g.mesh.triangles.count, 4);
    // A mark in the mesh survives anything that does not rebuild it.
    const Triangle2d kept = g.mesh.triangles.data[0];
    // No build produces -77, so this value tells a mesh that was left alone from one that was made
    // anew.
    g.mesh.triangles.data[0].a.x = -77;
    g.SetAttribute("a", "0.5");
    g.UpdateSelf(false);
    EXPECT_EQ(g.mesh.triangles.data[0].a.x, -77) << "a colour change rebuilt the mesh";
    // Half of 255 is 127.5, which is cut to 127, the 7F at the end. The first vertex is the white
    // start of the gradient, so its other channels stay full.
    EXPECT_EQ(VertexColor(g, 0), "#FFFFFF7F");

    // Another triangle is read here because the mark in the first one would also distort its
    // mapped position.
    const double screenX = g.screenTriangles.data[1].b.x;
    g.SetAttribute("x", "15");
    g.UpdateSelf(false);
    EXPECT_EQ(g.mesh.triangles.data[0].a.x, -77);
    EXPECT_EQ(g.screenTriangles.data[1].b.x, screenX + 10) << "moving remaps the triangles";

    g.SetAttribute("gradient", "[position:0.5; color:'lime']");
    g.UpdateSelf(false);
    // The rebuild writes the vertex afresh, which puts back the value saved before the mark.
    EXPECT_EQ(g.mesh.triangles.data[0].a.x, kept.a.x) << "a changed stop rebuilds";
    // The mark is set again because the last rebuild wiped it; without it the next check would
    // prove nothing.
    g.mesh.triangles.data[0].a.x = -77;
    g.SetAttribute("orientation", "2");
    g.UpdateSelf(false);
    // Another direction may start at another corner, so the test asks just that the mark is gone,
    // not for a certain position.
    EXPECT_NE(g.mesh.triangles.data[0].a.x, -77) << "a changed direction rebuilds";
}

TEST_F(GradientTest, ScriptsWriteTheDirectionAsANumberAndTheRestAsText)
{
    ZGradient& g = Load("width=\"10\" height=\"10\"");
    ASSERT_EQ(Run("local g = zoom:LookUpById('g') g.orientation = 3.9 " + Record("g.orientation") +
                  " g.color = 'red' " + Record("g.color") + " g.gradient = \"position:1;color:'blue'\" " +
                  Record("g.gradient")),
              ZOOM_RUN_OK)
        << Log();
    EXPECT_EQ(Seen(), "3 #FF0000FF [position:1; color:'#0000FFFF']");
    // The script's 3.9 is cut to 3 and is in the mesh already, without an update in between.
    EXPECT_EQ(g.mesh.direction, 3);
    // Text is an error for the script, unlike the attribute, which logs and keeps its value. The
    // failed run does not keep the next one from working.
    EXPECT_EQ(Run("zoom:LookUpById('g').orientation = 'left'"), ZOOM_RUN_ERROR);
    EXPECT_NE(NewLog().find("orientation"), std::string::npos);
    // In Lua 0/0 is not a number. Converting that to an integer has no defined result in C++, so
    // the setter needs a fixed answer for it, which is 0.
    ASSERT_EQ(Run("zoom:LookUpById('g').orientation = 0/0"), ZOOM_RUN_OK);
    EXPECT_EQ(g.mesh.direction, 0);
}

TEST_F(GradientTest, ADuplicateKeepsTheStopsAndTheBuiltMesh)
{
    ZGradient& g = Load("width=\"10\" height=\"10\" gradient=\"[position:0.5; color:'red']\" orientation=\"3\"");
    // The mesh has to exist before the copy is made. The twin gets no update of its own, so its
    // four triangles can only have come with the duplicate.
    Update();
    auto* twin = dynamic_cast<ZGradient*>(zoom->DuplicateObject(&g, true, false, &zoom->Root(), true));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetAttribute("gradient"), g.GetAttribute("gradient"));
    EXPECT_EQ(twin->GetAttribute("orientation"), "3");
    EXPECT_EQ(twin->mesh.triangles.count, 4);
}

} // namespace
