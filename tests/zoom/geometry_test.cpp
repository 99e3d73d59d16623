// Layout by anchors, the transform down the tree, the clip box, the child order and the hit
// tests of points, objects and rays.
#include "ZoomFixture.h"

namespace {

// One row of the layout table: the attribute text of a parent and its child, and the rectangle the
// child must end with. An attribute a row leaves out keeps its default, so a child that gives
// neither a size nor two opposite anchors is expected to be 0 wide or high.
struct LayoutCase {
    const char* name;
    const char* parent; // attributes of the parent
    const char* child;  // attributes of the child
    double x, y, width, height;
};

} // namespace

TEST_F(ZoomTest, AnchorsPlaceAndSizeTheRectangle)
{
    // The far edge of a parent counts as its last pixel. A parent 100 high has its bottom line at
    // 99, so a child 20 high hung from it starts at 99 - 20 = 79, while a child held by both top
    // and bottom covers 99 - 0 + 1 = 100. Fractions are taken of the full size: 25% of 200 is 50,
    // and the margin of 3 makes it 53.
    const LayoutCase cases[] = {
        {"top and bottom lines", R"(width="50" height="100")", R"(height="5" anchorsTop="top" anchorsBottom="bottom")",
         0, 0, 0, 100},
        {"bottom line alone", R"(width="50" height="100")", R"(height="20" anchorsBottom="bottom")", 0, 79, 0, 20},
        {"horizontal centre line", R"(width="101" height="10")",
         R"(width="30" anchorsHorizontalCenter="horizontalCenter")", 35.5, 0, 30, 0},
        {"fill with margins", R"(width="200" height="100")", R"(anchorsFillFlag="TRUE" anchorsMargins="10")", 10, 10,
         180, 80},
        {"relative width", R"(width="101" height="10")", R"(anchorsRelativeWidth="50%")", 0, 0, 50.5, 0},
        {"negative width without anchors", R"(width="10" height="10")", R"(width="-5")", 0, 0, -5, 0},
        {"negative width with an anchor", R"(width="10" height="10")", R"(width="-5" anchorsLeft="3")", 3, 0, 0, 0},
        {"line of the wrong orientation", R"(width="10" height="10")", R"(y="4" anchorsTop="left")", 0, 4, 0, 0},
        {"left and right lines", R"(width="40" height="10")", R"(anchorsLeft="left" anchorsRight="right")", 0, 0, 40,
         0},
        {"right offset alone", R"(width="40" height="10")", R"(width="8" anchorsRight="30")", 22, 0, 8, 0},
        {"centre in", R"(width="40" height="20")", R"(width="10" height="4" anchorsCenterInFlag="TRUE")", 15, 8, 10,
         4},
        {"top fraction and margin", R"(width="40" height="200")", R"(anchorsTop="25%" anchorsTopMargin="3")", 0, 53,
         0, 0},
        {"vertical centre offset", R"(width="40" height="20")",
         R"(height="4" anchorsVerticalCenter="verticalCenter" anchorsVerticalCenterOffset="2")", 0, 10, 0, 4},
        {"not a number is no size, a size past the range is held to it", R"(width="40" height="20")",
         R"(width="nan" height="1e300")", 0, 0, 0, 1e6},
    };
    for (const LayoutCase& c : cases) {
        // The reset gives each row an empty tree, so the ids "parent" and "child" can be used
        // again and nothing of an earlier row affects the layout.
        zoom->Reset();
        ZObject* parent = Add("parent", nullptr, c.parent);
        ZObject* child = Add("child", parent, c.child);
        // One call on the parent has to lay out the child as well, because the child's rectangle
        // is read below without an update of its own.
        parent->Update(true, false);
        EXPECT_DOUBLE_EQ(child->renderX, c.x) << c.name;
        EXPECT_DOUBLE_EQ(child->renderY, c.y) << c.name;
        EXPECT_DOUBLE_EQ(child->renderWidth, c.width) << c.name;
        EXPECT_DOUBLE_EQ(child->renderHeight, c.height) << c.name;
    }
}

TEST_F(ZoomTest, TheTransformTurnsAboutTheOriginAndAccumulatesDownTheTree)
{
    // The transform origin is left at its default, the centre (5, 5). The point (0, 0) lies at
    // (-5, -5) from it, a quarter turn takes that to (5, -5), and so it lands on (10, 0). With y
    // pointing down, positive angles turn clockwise.
    ZObject* turned = Add("turned", nullptr, R"(width="10" height="10" rotation="90")");
    ZObject* scaled = Add("scaled", nullptr, R"(x="100" y="50" width="10" height="10" transformOrigin="topLeft"
                                                 scaleX="2" scaleY="3" r="0.5")");
    ZObject* child = Add("child", scaled, R"(x="4" y="1" width="2" height="2" transformOrigin="topLeft" r="4"
                                              rotation="30")");
    // World matrices, corners and colours are worked out here; the mapping calls and world fields
    // below read the results of this update.
    zoom->Root().Update(true, false);
    Point2d p = {0, 0};
    turned->MapToWorld(&p);
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(turned->worldBounds.left, 1, 1e-5) << "the corner (9, 9) turns to (1, 9)";

    // The child's position is scaled by its parent; scale and rotation add up as numbers.
    EXPECT_DOUBLE_EQ(child->worldCorners.data[0].x, 108);
    // Each axis uses its own scale: x is 100 + 4 * 2 = 108 and y is 50 + 1 * 3 = 53. The child's
    // own rotation does not move this corner, since it turns about its top left.
    EXPECT_DOUBLE_EQ(child->worldCorners.data[0].y, 53);
    EXPECT_DOUBLE_EQ(child->worldScaleX, 2);
    EXPECT_DOUBLE_EQ(child->worldRotation, 30);
    EXPECT_DOUBLE_EQ(child->worldColor[0], 1) << "0.5 times 4 is clamped to 1";
    Point2d back = {108, 53};
    // The way back must undo position, scale and rotation together, so the world place of the
    // child's origin returns to (0, 0).
    child->MapFromWorld(&back);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    Point2d inParent = {0, 0};
    // Mapping to the parent stops one level up: the result is the child's own x and y, without the
    // parent's scale of 2 and 3.
    child->MapToParent(&inParent);
    EXPECT_NEAR(inParent.x, 4, 1e-9);
    EXPECT_NEAR(inParent.y, 1, 1e-9);
    EXPECT_FALSE(child->MapToWorld(nullptr));

    // A singular matrix keeps the previous inverse.
    const Matrix4 before = scaled->worldToObject;
    // A zero scale flattens the x axis, so the world matrix has no inverse. The inverse was copied
    // by value beforehand, because the update works on that same member.
    scaled->scaleX = 0;
    scaled->Update(false, false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(scaled->worldToObject.m[i], before.m[i]);
}

TEST_F(ZoomTest, AClipOutsideItsParentsBoxIsEmptyForTheWholeSubtree)
{
    // The window covers the pixels 10 to 29 on both axes. The child "inside" starts at 15 and
    // would run to 114, "outside" covers 60 to 69 and misses the window altogether, and "plain"
    // covers 5 to 14 in x with no clip of its own.
    ZObject* window = Add("window", nullptr, R"(x="10" y="10" width="20" height="20" clipFlag="TRUE")");
    ZObject* inside = Add("inside", window, R"(x="5" y="5" width="100" height="5" clipFlag="TRUE")");
    ZObject* outside = Add("outside", window, R"(x="50" y="50" width="10" height="10" clipFlag="TRUE")");
    ZObject* below = Add("below", outside, R"(width="10" height="10")");
    ZObject* plain = Add("plain", window, R"(x="-5" width="10" height="10")");
    zoom->Root().Update(true, false);
    EXPECT_TRUE(inside->clipActive);
    EXPECT_DOUBLE_EQ(inside->clipRect.right, 29) << "cut to the window";
    EXPECT_TRUE(outside->clipEmpty);
    EXPECT_TRUE(below->clipEmpty) << "inherited";
    // The point lies within the object's rectangle of 60 to 69, so the empty clip box alone makes
    // this false. The second argument decides whether the clip counts, as the next line shows with
    // the same point.
    EXPECT_FALSE(outside->IsPointInside(false, true, 65, 65));
    EXPECT_TRUE(outside->IsPointInside(false, false, 65, 65));
    EXPECT_DOUBLE_EQ(plain->clipRect.left, 10) << "keeps the parent's box";
    // At x 6 the point is on the object but left of the window's edge at 10, so the inherited box
    // rejects it.
    EXPECT_FALSE(plain->IsPointInside(false, true, 6, 12));
    EXPECT_TRUE(plain->IsPointInside(false, true, 10, 10)) << "edges count as inside";
}

TEST_F(ZoomTest, EqualZOrdersMaySwapWhenASmallerOneMovesInFront)
{
    ZObject* parent = Add("parent");
    ZObject* a = Add("a", parent);
    ZObject* b = Add("b", parent);
    ZObject* c = Add("c", parent);
    // The children stand as a, b, c with the orders 0, 0, -1. The sort takes c as the smallest and
    // swaps it with the first place, which throws a behind b. A stable sort would give c, a, b
    // instead, so replacing the algorithm changes which of two equal siblings is drawn on top.
    c->zOrder = -1;
    parent->Update(false, false);
    c->Update(false, false);
    const std::vector<ZObject*> expected = {c, b, a};
    EXPECT_EQ(parent->GetChildren(), expected) << "c swapped with a";
}

TEST_F(ZoomTest, ManyChildrenEndInTheOrderOfTheSelectionSort)
{
    // Drawn orders with many ties, twice: the children end as the selection sort leaves
    // them, swaps among equals included.
    ZObject* parent = Add("parent");
    std::vector<ZObject*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(Add("c" + std::to_string(i), parent));
    // A fixed seed makes every run draw the same orders. The unsigned product wraps at 32 bits,
    // which is well defined.
    uint32_t seed = 7;
    for (int round = 0; round < 2; ++round) {
        for (ZObject* child : made) {
            seed = seed * 1103515245u + 12345u;
            // The shift binds tighter than the mask, so three bits remain and the order is one of
            // the eight whole numbers from -3 to 4. The first child gets 4 - 3 = 1. With 300
            // children on eight values, ties are plentiful.
            child->zOrder = double(seed >> 16 & 7) - 3;
        }
        // The model starts from the present order and not from the order of creation, because the
        // outcome among equals depends on where each child stood. In the second round that is the
        // order the first one left.
        std::vector<ZObject*> expected = parent->GetChildren();
        for (size_t i = 0; i < expected.size(); ++i) {
            size_t smallest = i;
            // The strict comparison keeps the first of several equal children as the smallest;
            // with "less or equal" the ties would come out differently.
            for (size_t j = i + 1; j < expected.size(); ++j)
                if (expected[j]->zOrder < expected[smallest]->zOrder)
                    smallest = j;
            std::swap(expected[i], expected[smallest]);
        }
        parent->Update(false, false);
        EXPECT_EQ(parent->GetChildren(), expected);
    }
}

TEST_F(ZoomTest, ColliderTypesChooseTheShapeOfEveryHitTest)
{
    // Objects side by side around (50, 50), each 21 by 21.
    ZObject* box = Add("box", nullptr, R"(x="40" y="40" width="21" height="21" colliderType="object")");
    ZObject* circle = Add("circle", nullptr, R"(x="60" y="40" width="21" height="21" colliderType="circle"
                                                colliderCircleRadius="5")");
    ZObject* aabb = Add("aabb", nullptr, R"(x="40" y="80" width="21" height="21" colliderType="aabb"
                                           colliderBoxWidth="4" colliderBoxHeight="4")");
    ZObject* obb = Add("obb", nullptr, R"(x="200" y="200" width="21" height="21" rotation="45" colliderType="obb"
                                         colliderBoxWidth="10" colliderBoxHeight="10")");
    ZObject* none = Add("none", nullptr, R"(x="40" y="40" width="21" height="21" colliderType="none")");
    ZObject* polygon = Add("polygon", nullptr, R"(x="300" y="300" width="100" height="100"
                                                  colliderType="polygon" colliderPolygon="M0 0 L10 0 L10 10 Z")");
    zoom->Root().Update(true, false);

    // With the type "object" the rectangle itself is the collider, and its left edge at x 40
    // belongs to it.
    EXPECT_TRUE(box->IsPointInside(true, false, 40, 50));
    EXPECT_FALSE(circle->IsPointInside(true, false, 60, 41)) << "the circle, not the rectangle";
    EXPECT_TRUE(circle->IsPointInside(false, false, 60, 41));
    // The circle is centred in its object at (70.5, 50.5), so this point is about 3.5 away and
    // within the radius of 5.
    EXPECT_TRUE(circle->IsPointInside(true, false, 74, 50));
    // The 4 by 4 box is centred at (50.5, 90.5) and starts at (48.5, 88.5), so this point is its
    // very corner. The next one is still on the object but outside the box.
    EXPECT_TRUE(aabb->IsPointInside(true, false, 48.5, 88.5));
    EXPECT_FALSE(aabb->IsPointInside(true, false, 45, 85));
    // Turned by 45 degrees, a box of side 10 reaches about 7.07 from its centre along the axes but
    // just 5 towards its sides. An unturned box would give the opposite answers for this point and
    // the next.
    EXPECT_TRUE(obb->IsPointInside(true, false, 210 + 6.5, 210)) << "a diamond reaches further along x";
    EXPECT_FALSE(obb->IsPointInside(true, false, 210 + 5, 210 + 5));
    EXPECT_FALSE(none->IsPointInside(true, false, 50, 50));
    EXPECT_TRUE(none->IsPointInside(false, false, 50, 50)) << "without colliders the rectangle counts";
    EXPECT_FALSE(zoom->Root().IsPointInside(true, false, 1, 1)) << "objects collide with nothing by default";
    // The path is read in the object's own coordinates, not stretched to its 100 by 100 size. The
    // triangle holds the points of its range whose y is no greater than x: (2, 1) is in and (2, 9)
    // is out.
    EXPECT_TRUE(polygon->IsPointInside(true, false, 302, 301)) << polygon->worldColliderPolygon.pieceOutlines.count;
    EXPECT_FALSE(polygon->IsPointInside(true, false, 302, 309)) << "outside the triangle";

    EXPECT_TRUE(box->IsTouching(*circle, false)) << "rectangles touch at x 60";
    EXPECT_FALSE(box->IsTouching(*circle, true)) << "the circle reaches only to x 65.5";
    EXPECT_FALSE(circle->IsTouching(*box, true));
    EXPECT_FALSE(box->IsTouching(*aabb, true));
    EXPECT_FALSE(box->IsTouching(*none, true));

    EXPECT_FALSE(circle->IsRayTouching(false, 0, 50, 0, 1000)) << "no ray without colliders";
    EXPECT_TRUE(circle->IsRayTouching(true, 0, 50.5, 0, 1000));
    // The last two arguments are angle and length. This ray ends at x 60, short of the circle's
    // left edge at 65.5, where the one before runs past it.
    EXPECT_FALSE(circle->IsRayTouching(true, 0, 50.5, 0, 60));
    // An angle of 90 points down. Starting at y 0, a length of 45 passes the box's top edge at 40
    // and a length of 35 does not reach it.
    EXPECT_TRUE(box->IsRayTouching(true, 50, 0, 90, 45));
    EXPECT_FALSE(box->IsRayTouching(true, 50, 0, 90, 35));

    EXPECT_EQ(zoom->Root().FindByPointInside(false, false, 0, 0, 50, 50), none) << "the later sibling is on top";
    // With colliders in use the object "none" can no longer be hit, so the search goes on to the
    // box beneath it.
    EXPECT_EQ(zoom->Root().FindByPointInside(true, false, 0, 0, 50, 50), box);
    std::vector<ZObject*> all;
    // Rectangles are compared here, so "none" is found although it has no collider. The siblings
    // come out last created first, and the root follows its children.
    zoom->Root().FindAllByTouching(all, *box, false, 0, 0);
    const std::vector<ZObject*> touching = {none, circle, &zoom->Root()};
    EXPECT_EQ(all, touching) << "topmost first, never the object itself";
}
