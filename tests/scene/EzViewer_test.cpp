// The viewer's content geometry: bounds behaviours, wrap-around, rebound, visible-area values
// and the exchange with linked scroll bars.
#include "scene/EzScrollBar.h"
#include "scene/EzViewer.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A 200 x 200 viewer onto 1000 x 1000 of content at scale 1: x and y run from 0 to 800.
void initViewer(EzViewer& v, double contentWidth = 1000, double contentHeight = 1000)
{
    // The largest offset is the content size less the visible part: 1000 - 200 / 1 = 800 at scale
    // 1. A smaller contentWidth, such as 100, leaves no range to scroll at all.
    v.Init(true, 0, 0, 200, 200, 0, 0, contentWidth, contentHeight, 1, 1);
}

} // namespace

TEST(EzViewer, BoundsBehavioursAtRest)
{
    struct Case {
        int behavior;
        double from;
        double after; // after one update, at rest
    };
    // The wrap period is the range of 800, not the content width of 1000: 900 - 800 = 100 and -100
    // + 800 = 700.
    const Case cases[] = {
        {EzViewer::NOBOUNDS, -50, -50},
        {EzViewer::STOPATBOUNDS, -50, 0},
        {EzViewer::STOPATBOUNDS, 900, 800},
        {EzViewer::WRAPAROUNDBOUNDS, -800, 800}, // one period below: fmod gives -0
        {EzViewer::WRAPAROUNDBOUNDS, 900, 100},
        {EzViewer::WRAPAROUNDBOUNDS, -100, 700},
        {EzViewer::DRAGOVERBOUNDS, -50, -50}, // a rebound starts instead
        {EzViewer::OVERSHOOTBOUNDS, 900, 900},
    };
    for (const Case& c : cases) {
        EzViewer v;
        initViewer(v);
        v.horizontalBoundsBehavior = c.behavior;
        v.contentX = c.from;
        // No time passes, so a tween cannot move the content and only the immediate effect of the
        // bounds rule shows.
        v.Update(0);
        EXPECT_DOUBLE_EQ(v.contentX, c.after) << "behaviour " << c.behavior << " from " << c.from;
    }
}

TEST(EzViewer, ContentSmallerThanTheViewerIsPinnedToItsStart)
{
    EzViewer v;
    // Only the width is smaller than the viewer's 200; the height keeps its normal range, so the x
    // axis is tested alone.
    initViewer(v, 100, 1000);
    v.contentX = 30;
    v.horizontalBoundsBehavior = EzViewer::STOPATBOUNDS;
    v.Update(0.01);
    EXPECT_EQ(v.contentX, 0);
    EXPECT_EQ(v.visibleAreaXPosition, 0);
    // The ratio is capped at 1, where 200 / 100 would give 2, and with no range the content is at
    // both ends at once.
    EXPECT_EQ(v.visibleAreaWidthRatio, 1);
    EXPECT_TRUE(v.atXBeginningFlag);
    EXPECT_TRUE(v.atXEndFlag);
    // The range would be 100 - 200 = -100, which is no period to wrap by, so wrap-around has to
    // pin the content to 0 as well.
    v.horizontalBoundsBehavior = EzViewer::WRAPAROUNDBOUNDS;
    v.contentX = 30;
    v.Update(0.01);
    EXPECT_EQ(v.contentX, 0);
}

TEST(EzViewer, ReboundsTweenBackAndATimeOfZeroStaysOut)
{
    EzViewer v;
    initViewer(v);
    v.contentX = -100;
    v.contentY = 900;
    v.Update(0.01); // starts the rebound of both axes
    EXPECT_TRUE(v.tweeningContentFlag);
    // The tween is caught partway: x has left -100 but has not yet reached the limit at 0.
    v.Update(0.125);
    EXPECT_GT(v.contentX, -100);
    EXPECT_LT(v.contentX, 0);
    // Five more steps of 0.05 bring the time since the start to 0.375 s, by which both axes must
    // have landed exactly on their limits.
    for (int i = 0; i < 5; ++i)
        v.Update(0.05);
    EXPECT_DOUBLE_EQ(v.contentX, 0);
    EXPECT_DOUBLE_EQ(v.contentY, 800);
    EXPECT_FALSE(v.tweeningContentFlag);

    EzViewer stays;
    initViewer(stays);
    // A rebound time of 0 does not mean an instant jump: nothing brings the content back, and
    // OutOfBounds goes on reporting it.
    stays.reboundTime = 0;
    stays.contentX = -100;
    for (int i = 0; i < 5; ++i)
        stays.Update(0.05);
    EXPECT_EQ(stays.contentX, -100);
    EXPECT_TRUE(stays.OutOfBounds());
}

TEST(EzViewer, ReturnToBoundsPutsBothAxesBack)
{
    EzViewer v;
    initViewer(v);
    v.horizontalBoundsBehavior = EzViewer::NOBOUNDS;
    v.verticalBoundsBehavior = EzViewer::OVERSHOOTBOUNDS;
    v.contentX = -100;
    v.contentY = 900;
    EXPECT_TRUE(v.OutOfBounds());
    // Without arguments the return is immediate, so the positions are checked with no Update
    // between, and it includes the NOBOUNDS axis.
    v.ReturnToBounds();
    EXPECT_EQ(v.contentX, 0);
    EXPECT_EQ(v.contentY, 800);

    // Only NOBOUNDS out of bounds: it counts only when all axes are asked about.
    v.contentX = -100;
    EXPECT_FALSE(v.OutOfBounds());
    EXPECT_TRUE(v.OutOfBounds(true));
    // This return is given ten updates, 0.5 s in all, to reach 0, unlike the call without
    // arguments above.
    v.ReturnToBounds(true, true);
    for (int i = 0; i < 10; ++i)
        v.Update(0.05);
    EXPECT_DOUBLE_EQ(v.contentX, 0);
}

TEST(EzViewer, CenterScaleKeepsTheCentreWithinTheLimits)
{
    EzViewer v;
    initViewer(v);
    // With NOBOUNDS on both axes no limit can shift the position, so a change of x comes from the
    // scaling alone.
    v.horizontalBoundsBehavior = v.verticalBoundsBehavior = EzViewer::NOBOUNDS;
    v.contentX = v.contentY = 400;
    // The argument is added to the scale: 1 + 1 = 2. The centre is at 400 + 100 = 500, and half
    // the viewer now spans 100 / 2 = 50 of content, so x becomes 450.
    v.CenterScale(1, 1);
    EXPECT_EQ(v.contentScaleX, 2);
    EXPECT_DOUBLE_EQ(v.contentX + 100 / 2.0, 500);
    // 2 + 100 is cut to 10, and the position must be worked out from the cut scale: x = 500 - 100
    // / 10 = 490.
    v.CenterScale(100, 100);
    EXPECT_EQ(v.contentScaleX, 10) << "the maximum";
    EXPECT_DOUBLE_EQ(v.contentX + 100 / 10.0, 500);
    // The whole content fits at 200 / 1000 = 0.2, whatever the current scale is.
    EXPECT_DOUBLE_EQ(v.GetContentScaleToFit(), 0.2);
    EXPECT_DOUBLE_EQ(v.CalculateContentXFromXPosition(v.CalculateXPositionFromContentX(250)), 250);
}

TEST(EzViewer, ViewerAndBarExchangePositions)
{
    EzViewer v;
    initViewer(v);
    EzScrollBar bar;
    bar.Init(true, 0, 0, 40, 400);
    v.LinkVerticalScrollBar(&bar);
    v.contentY = 400;
    v.Update(0.01);
    // The bar works in fractions: its position is 400 of the range of 800, its size 200 of the
    // content's 1000.
    EXPECT_DOUBLE_EQ(bar.position, 0.5);
    EXPECT_DOUBLE_EQ(bar.size, 0.2);

    // The user moves the bar: the viewer follows and stops its own movement.
    v.Flick(90, 300);
    bar.SetPosition(0.25);
    v.Update(0.01);
    // The bar's fraction is turned back into an offset, 0.25 * 800 = 200. Any flick movement added
    // on top would break the exact match.
    EXPECT_DOUBLE_EQ(v.contentY, 200);
    EXPECT_FALSE(v.flickingFlag);

    // A bar moved in the same update as the viewer's own movement is still followed.
    v.Flick(90, 300);
    // This update moves the content by the flick and passes the new position to the bar, so the
    // bar's next change has to be told apart from the viewer's own.
    v.Update(0.01);
    bar.SetPosition(0.75);
    v.Update(0.01);
    EXPECT_DOUBLE_EQ(v.contentY, 600);
}

TEST(EzViewer, ViewerAndBarUnlinkCleanly)
{
    // Whichever goes first, Reset, Clear or CopyFrom: no link is left dangling.
    auto bar = std::make_unique<EzScrollBar>();
    auto viewer = std::make_unique<EzViewer>();
    viewer->LinkVerticalScrollBar(bar.get());
    // One bar may serve both axes and keeps a separate pointer back for each, so the end of the
    // viewer has to clear both.
    viewer->LinkHorizontalScrollBar(bar.get());
    EXPECT_EQ(bar->verticalViewer, viewer.get());
    viewer.reset();
    EXPECT_EQ(bar->verticalViewer, nullptr);
    EXPECT_EQ(bar->horizontalViewer, nullptr);

    viewer = std::make_unique<EzViewer>();
    viewer->LinkVerticalScrollBar(bar.get());
    bar.reset();
    EXPECT_EQ(viewer->verticalScrollBar, nullptr);

    EzScrollBar other;
    viewer->LinkVerticalScrollBar(&other);
    viewer->Reset();
    EXPECT_EQ(other.verticalViewer, nullptr);
    viewer->LinkVerticalScrollBar(&other);
    EzViewer copy;
    // The source has no bar, and the target's own link must be dropped on both sides, not just
    // overwritten in the viewer.
    viewer->CopyFrom(copy);
    EXPECT_EQ(other.verticalViewer, nullptr);
    EXPECT_EQ(viewer->verticalScrollBar, nullptr);
    viewer->LinkVerticalScrollBar(&other);
    other.Reset();
    EXPECT_EQ(viewer->verticalScrollBar, nullptr);
    viewer->LinkVerticalScrollBar(&other);
    EzScrollBar template_;
    other.CopyFrom(template_);
    EXPECT_EQ(viewer->verticalScrollBar, nullptr);

    // A bar linked to a second viewer leaves the first one.
    EzViewer second;
    viewer->LinkVerticalScrollBar(&other);
    second.LinkVerticalScrollBar(&other);
    EXPECT_EQ(viewer->verticalScrollBar, nullptr);
    EXPECT_EQ(other.verticalViewer, &second);
    // The first viewer no longer has the bar, so its unlinking must not clear the pointer that now
    // belongs to the second.
    viewer->UnlinkVerticalScrollBar();
    EXPECT_EQ(other.verticalViewer, &second);
}

TEST(EzViewer, CopyFromCopiesSettingsAndResetsState)
{
    EzViewer a;
    initViewer(a);
    a.contentX = 123;
    a.dragThreshold = 3;
    a.hoverEnabledFlag = true;
    // A flick in progress and a held button belong to the interaction with this one viewer, so the
    // copy must start without them, while the content position goes along with the settings.
    a.flickingFlag = true;
    a.pressedButtons = 1;
    a.reboundBezierCurve = "[0,0,1,1,1,1]";
    EzViewer b;
    b.CopyFrom(a);
    EXPECT_EQ(b.contentX, 123);
    EXPECT_EQ(b.dragThreshold, 3);
    EXPECT_TRUE(b.hoverEnabledFlag);
    EXPECT_EQ(b.reboundBezierCurve, "[0,0,1,1,1,1]");
    EXPECT_FALSE(b.flickingFlag);
    EXPECT_EQ(b.pressedButtons, 0);
    // The test never sets the thickness, so this is the default, which has to survive the copy.
    EXPECT_EQ(b.scrollBarThickness, 10);
}
