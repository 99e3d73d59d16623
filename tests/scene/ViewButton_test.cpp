#include "InputRig.h"
#include "scene/ViewButton.h"

#include <gtest/gtest.h>

namespace {

// A button over (100, 100)-(200, 150), pressed with a finger; design units are pixels here.
class ViewButtonTest : public ::testing::Test {
protected:
    void SetUp() override { button.InitRect(nullptr, nullptr, nullptr, 150, 125, 100, 100, 200, 150); }
    // One frame: the input reaches the polled state, the button updates.
    void frame()
    {
        input.Pump();
        button.Update();
    }
    void tap(double x, double y)
    {
        input.Down(1, x, y);
        frame();
        input.Up(1);
        frame();
    }

    InputRig input;
    ViewButton button;
};

} // namespace

TEST_F(ViewButtonTest, APressAndReleaseInsideClicksOnce)
{
    input.Down(1, 120, 110);
    frame();
    EXPECT_TRUE(button.IsPressed());
    EXPECT_FALSE(button.WasClicked()) << "no click while held";
    input.Up(1);
    frame();
    EXPECT_TRUE(button.WasClicked());
    EXPECT_FALSE(button.WasClicked()) << "a click is taken once";
}

TEST_F(ViewButtonTest, PressesThatLeaveOrBeganElsewhereDoNotClick)
{
    // Off and back on again.
    input.Down(1, 120, 110);
    frame();
    input.Move(1, 300, 110);
    frame();
    input.Move(1, 120, 110);
    frame();
    EXPECT_FALSE(button.IsPressed());
    input.Up(1);
    frame();
    EXPECT_FALSE(button.WasClicked());

    // Began outside, released inside.
    input.Down(1, 50, 50);
    frame();
    input.Move(1, 120, 110);
    frame();
    input.Up(1);
    frame();
    EXPECT_FALSE(button.WasClicked());
}

TEST_F(ViewButtonTest, AFingerAlreadyDownAtInitMustLiftFirst)
{
    input.Down(1, 120, 110);
    input.Pump();
    button.InitRect(nullptr, nullptr, nullptr, 150, 125, 100, 100, 200, 150);
    frame();
    input.Up(1);
    frame();
    EXPECT_FALSE(button.WasClicked());
    tap(120, 110);
    EXPECT_TRUE(button.WasClicked());
}

TEST_F(ViewButtonTest, OnlyNineHitRectanglesCount)
{
    // Eight more rectangles, each 10 units to the right of the last; the tenth is ignored.
    for (int i = 1; i <= 9; ++i)
        button.AddHitRect(200 + 10 * i, 100, 209 + 10 * i, 150);
    tap(285, 120); // the ninth rectangle
    EXPECT_TRUE(button.WasClicked());
    tap(295, 120); // the tenth
    EXPECT_FALSE(button.WasClicked());
    EXPECT_FALSE(button.HitTest(295, 120));
    EXPECT_TRUE(button.HitTest(285, 120));
}

TEST_F(ViewButtonTest, DisabledAndPassiveButtonsIgnoreThePointer)
{
    button.SetPassive(1);
    tap(120, 110);
    EXPECT_FALSE(button.WasClicked());
    EXPECT_FALSE(button.HitTest(120, 110));

    button.SetPassive(0);
    input.Down(1, 120, 110);
    frame();
    button.SetEnabled(0);
    input.Up(1);
    frame();
    button.SetEnabled(1);
    EXPECT_FALSE(button.WasClicked()) << "disabling dropped the press";

    // Moving the button drops the press in progress.
    input.Down(1, 120, 110);
    frame();
    button.SetX(151);
    input.Up(1);
    frame();
    EXPECT_FALSE(button.WasClicked());
}
