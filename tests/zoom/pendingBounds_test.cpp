// Objects whose updates wait for the frame's pass move within it; once the pass is done, every
// ancestor's rectangle of its children holds where they went, whichever branches they moved in.
#include "ZoomFixture.h"

TEST_F(ZoomTest, APassOfPendingUpdatesBringsTheChildrenRectangleOfEveryAncestorUpToDate)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="top">
            <OBJECT id="west"><OBJECT id="a" x="0" y="0" width="10" height="10"/></OBJECT>
            <OBJECT id="east"><OBJECT id="mid"><OBJECT id="b" x="20" y="0" width="10" height="10"/></OBJECT></OBJECT>
        </OBJECT>)")));
    Object("a").SetAttribute("x", "-50");
    Object("a").NotifyUpdate();
    Object("b").SetAttribute("y", "70");
    Object("b").NotifyUpdate();
    zoom->Update(0.01, 0.004);
    ASSERT_FALSE(Object("a").IsNotifyUpdatePending());

    const struct {
        const char* id;
        double left, top, right, bottom;
    } rows[] = {
        {"west", -50, 0, -40, 10},
        {"mid", 20, 70, 30, 80},
        {"east", 0, 0, 30, 80}, // with the corner of "mid", which has no size
        {"top", -50, 0, 30, 80},
        {"root", -50, 0, 30, 80},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const ZBox& box = std::string(row.id) == "root" ? zoom->Root().childrenRect : Object(row.id).childrenRect;
        EXPECT_EQ(box.left, row.left);
        EXPECT_EQ(box.top, row.top);
        EXPECT_EQ(box.right, row.right);
        EXPECT_EQ(box.bottom, row.bottom);
    }
}
