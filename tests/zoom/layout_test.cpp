// The layout widget: grid and flow placement of its children, when it lays out again, its
// handler, its attribute forms and what a save writes of it.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "zoom/widgets/ZLayout.h"

namespace {

// Each test loads its own document through Load and reads the results back as attribute text, so
// expected values are strings such as "0,0 15,0" rather than numbers.
class LayoutTest : public ZoomTest {
protected:
    // The attributes go into the LAYOUT tag as written and the children between its tags, so a
    // Scripts block can be passed along with the boxes. The reset comes first, so a second call
    // within one test starts from a new document and the reference from the earlier call should no
    // longer be used.
    ZLayout& Load(const std::string& attributes, const std::string& children)
    {
        zoom->Reset();
        // Handlers in the loaded text may call record, so it is defined after the reset and before
        // the load.
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<LAYOUT id=\"l\" " + attributes + ">" + children + "</LAYOUT>"))) << Log();
        zoom->Root().Update(true, false);
        auto* layout = dynamic_cast<ZLayout*>(&Object("l"));
        EXPECT_NE(layout, nullptr);
        return *layout;
    }
    // The ids run from c0 to c(count-1), which is what Places looks up.
    static std::string Boxes(int count, const std::string& size)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<OBJECT id=\"c" + std::to_string(i) + "\" " + size + "/>";
        return text;
    }
    std::string Places(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            ZObject& c = Object("c" + std::to_string(i));
            text += (i ? " " : "") + c.GetAttribute("x") + "," + c.GetAttribute("y");
        }
        return text;
    }
    // Reads the implicit size, which follows the content: the flow case sets width 30 but expects
    // 24 here.
    std::string Size(ZObject& o) { return o.GetAttribute("implicitWidth") + "x" + o.GetAttribute("implicitHeight"); }
};

TEST_F(LayoutTest, GridAndFlowPlaceTheChildrenAsTheExamplesShow)
{
    // With 10x10 boxes and spacing 5, the second column starts at 15 and the content is 10+5+10=25
    // wide; rightToLeft mirrors the columns within that width. In the flow case two boxes take 24
    // of 30 and a third would reach 36, so it wraps. Paddings count in the content: 3+20+1=24 by
    // 4+20+2=26.
    struct Case {
        const char* attributes;
        const char* size;
        const char* places;
        const char* content;
    } cases[] = {
        {"gridLineSize=\"2\" horizontalSpacing=\"5\" verticalSpacing=\"5\"", "width=\"10\" height=\"10\"",
         "0,0 15,0 0,15", "25x25"},
        {"gridLineSize=\"2\" horizontalSpacing=\"5\" verticalSpacing=\"5\" lineMode=\"rightToLeft\"",
         "width=\"10\" height=\"10\"", "15,0 0,0 15,15", "25x25"},
        {"layoutManager=\"flow\" width=\"30\"", "width=\"12\" height=\"10\"", "0,0 12,0 0,10", "24x20"},
        {"gridLineSize=\"2\" leftPadding=\"3\" topPadding=\"4\" rightPadding=\"1\" bottomPadding=\"2\"",
         "width=\"10\" height=\"10\"", "3,4 13,4 3,14", "24x26"},
    };
    for (const Case& c : cases) {
        ZLayout& layout = Load(c.attributes, Boxes(3, c.size));
        zoom->Update(0.01, 0.01);
        EXPECT_EQ(Places(3), c.places) << c.attributes;
        EXPECT_EQ(Size(layout), c.content) << c.attributes;
    }
}

TEST_F(LayoutTest, OnlyAChangeOfTheChildrenTakingPartLaysOutAgain)
{
    ZLayout& layout = Load("gridLineSize=\"2\"",
                           "<Scripts><OnLayoutChange>record('layout', zoom:LookUpById('c1'):GetAttribute('x'))"
                           "</OnLayoutChange></Scripts>" +
                               Boxes(3, "width=\"10\" height=\"10\""));
    zoom->Update(0.01, 0.01);
    // The text after "layout " is empty because c1 has no x yet when the handler runs.
    EXPECT_EQ(Seen(), "layout ") << "the handler sees the positions from before the layout";

    // A setting alone waits for the children to change.
    layout.SetAttribute("horizontalSpacing", "5");
    zoom->Update(0.01, 0.01);
    EXPECT_EQ(Places(3), "0,0 10,0 0,10");
    Object("c1").SetAttribute("ignoreLayoutFlag", "TRUE");
    zoom->Update(0.01, 0.01);
    EXPECT_EQ(Seen(), "layout 10");
    EXPECT_EQ(Object("c1").GetAttribute("x"), "10") << "an ignored child keeps its place";
    // With c1 out, c2 moves up into the second column, and the spacing set earlier now shows:
    // 10+5=15.
    EXPECT_EQ(Object("c2").GetAttribute("x"), "15");
    Object("c1").SetAttribute("ignoreLayoutFlag", "FALSE");
    zoom->Update(0.01, 0.01);
    EXPECT_EQ(Places(3), "0,0 15,0 0,10");
    zoom->Update(0.01, 0.01);
    // One entry covers both updates: the first moved c1 from 10 to 15, and a second layout would
    // have added "layout 15".
    EXPECT_EQ(Seen(), "layout 10");

    // The name is given in lower case although the document spells it OnLayoutChange.
    layout.RemoveEventHandler("onlayoutchange");
    Object("c0").SetAttribute("width", "20");
    zoom->Update(0.01, 0.01);
    EXPECT_EQ(Seen(), "");
}

TEST_F(LayoutTest, ManyChildrenAndEmptyCellsStayBounded)
{
    // The last child has a height but no width; had it been placed, the content would be 9005 high
    // instead of 3000*3=9000.
    ZLayout& layout = Load("gridLineSize=\"0\"", Boxes(3000, "width=\"2\" height=\"3\"") +
                                                      "<OBJECT id=\"flat\" width=\"0\" height=\"5\" x=\"7\"/>");
    zoom->Update(0.01, 0.01);
    EXPECT_EQ(Size(layout), "2x9000") << "a line size below 1 acts as 1";
    EXPECT_EQ(Object("c2999").GetAttribute("y"), "8997");
    EXPECT_EQ(Object("flat").GetAttribute("x"), "7") << "a child without a size is not placed";
}

TEST_F(LayoutTest, AttributesReadBackAndAFreshLayoutSavesItsZeroPaddings)
{
    ZLayout& layout = Load("", "");
    // Each row gives an attribute, the text written and the text read back. Words match without
    // regard to case and read back in one fixed spelling, while unknown words give grid or
    // alignTop. 2147483648 is one above the largest signed 32-bit value and falls back to 4. Only
    // the two unusable numbers carry true.
    checkAttributeTable(*this, layout,
                        {
                            {"layoutManager", "FLOW", "flow", false},
                            {"layoutManager", "table", "grid", false},
                            {"lineMode", "BottomToTop", "bottomToTop", false},
                            {"horizontalCellAlignment", "alignhcenter", "alignHCenter", false},
                            {"verticalCellAlignment", "middle", "alignTop", false},
                            {"gridLineSize", "2147483648", "4", true},
                            {"leftPadding", "x", "0", true},
                        },
                        [this] { return NewLog(); });
    // The table has changed the first layout's attributes, so the save needs a new one.
    Load("", "");
    std::string saved;
    zoom->Serialize(saved, SAVE_SIMPLIFIED | SAVE_NO_SERIAL_NUMBERS);
    for (const char* name : {"leftPadding", "rightPadding", "bottomPadding", "horizontalSpacing", "verticalSpacing"})
        EXPECT_NE(saved.find(std::string(name) + "=\"0\""), std::string::npos) << name << saved;
    // topPadding is the exception among the paddings: it is left out of the save while the other
    // three are written at zero.
    EXPECT_EQ(saved.find("topPadding"), std::string::npos) << saved;
    // The script reads the defaults, which are the same grid and 4 that the table's bad values
    // fall back to.
    EXPECT_EQ(Eval("zoom:LookUpById('l').layoutManager .. zoom:LookUpById('l').gridLineSize"), "grid4");
}

} // namespace
