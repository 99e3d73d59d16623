/*
 * Tests the layer that joins the platform's events, clipboard and drawing to Dear ImGui. Keys,
 * characters and pointer moves reach the library's input state as soon as an event is translated,
 * whereas buttons, touches and the wheel take effect when input is fed for a frame. One fixture
 * checks that state without drawing; the other draws frames on a headless screen and reads pixels
 * back. Both create the library's context before each test and shut it down afterwards, and both
 * set flags in the shared application delegate that must be reset for later tests.
 */
#include "GlTestScreen.h"

#include "debug/commonImGui.h"
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

namespace {

CP_EVENT makeEvent(int32_t type, int32_t code = 0, int32_t mods = 0, int16_t x = 0, int16_t y = 0)
{
    // Zeroes the fields that have no parameter, so an event carries nothing left over from the
    // stack.
    CP_EVENT e = {};
    e.type = type;
    e.code = code;
    e.mods = mods;
    e.x = x;
    e.y = y;
    return e;
}

// The glue's context, with no drawing: frames are begun by the tests.
class GlueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initCommonImGui();
        // An inactive application is given no touch input, so the flag has to be on for the
        // feeding tests.
        cp_getAppDelegate().appActiveFlag = true;
        cp_getAppDelegate().buttonHit = false;
        cp_getAppDelegate().touchCount = 0;
    }
    void TearDown() override
    {
        shutdownCommonImGui();
        cp_getAppDelegate().appActiveFlag = false;
        cp_getAppDelegate().touchCount = 0;
    }
    // Asks for the state on each call, because every test has a new context and a kept reference
    // would dangle.
    static ImGuiIO& io() { return ImGui::GetIO(); }
};

TEST_F(GlueTest, EventsTakenAndWhatTheyChange)
{
    struct Case {
        const char* what;
        CP_EVENT event;
        bool taken;
    };
    // A button is named by its mods value: 1 is left, 2 right and 4 middle. Values such as 3 or 8
    // match none of these and are not taken, nor is a number put in the code field.
    const Case cases[] = {
        {"key down", makeEvent(CP_EVENT_KEYDOWN, 'A', CP_MOD_LCONTROL), true},
        {"character", makeEvent(CP_EVENT_CHAR), true},
        {"pointer move", makeEvent(CP_EVENT_POINTERMOVE, 0, 0, -2, 40), true},
        {"touch move", makeEvent(CP_EVENT_TOUCHMOVE, 0, 0, 7, 8), true},
        {"left button", makeEvent(CP_EVENT_BUTTONDOWN, 0, 1), true},
        {"right button up", makeEvent(CP_EVENT_BUTTONUP, 0, 2), true},
        {"fourth button", makeEvent(CP_EVENT_BUTTONDOWN, 0, 8), false},
        {"fourth button up", makeEvent(CP_EVENT_BUTTONUP, 0, 3), false},
        {"a button number in the code field", makeEvent(CP_EVENT_BUTTONDOWN, 1, 0), false},
        {"wheel", makeEvent(CP_EVENT_WHEEL), true},
        {"touch down", makeEvent(CP_EVENT_TOUCHDOWN), true},
        {"touch up", makeEvent(CP_EVENT_TOUCHUP), true},
        {"system", makeEvent(CP_EVENT_SYSTEM, CP_SYSTEM_VIDEO_MODE_CHANGED), false},
        {"none", makeEvent(CP_EVENT_NONE), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateCommonImGuiEvent(c.event), c.taken) << c.what;
}

TEST_F(GlueTest, KeysSetTheDownArrayAndTheModifierGroups)
{
    // The right Ctrl and left Shift bits set the library's general Ctrl and Shift flags, which do
    // not tell the sides apart.
    translateCommonImGuiEvent(makeEvent(CP_EVENT_KEYDOWN, 'C', CP_MOD_RCONTROL | CP_MOD_LSHIFT));
    EXPECT_TRUE(io().KeysDown[int('C')]);
    EXPECT_TRUE(io().KeyCtrl);
    EXPECT_TRUE(io().KeyShift);
    EXPECT_FALSE(io().KeyAlt);
    translateCommonImGuiEvent(makeEvent(CP_EVENT_KEYDOWN, CP_KEY_F1, 0x800));
    EXPECT_TRUE(io().KeySuper);
    EXPECT_TRUE(io().KeysDown[CP_KEY_F1]);
    // Up clears only the groups that have a bit in its modifier word.
    translateCommonImGuiEvent(makeEvent(CP_EVENT_KEYUP, 'C', CP_MOD_LSHIFT));
    // The release carries only the Shift bit, so Shift is cleared while Ctrl stays set from the
    // first key press.
    EXPECT_FALSE(io().KeysDown[int('C')]);
    EXPECT_FALSE(io().KeyShift);
    EXPECT_TRUE(io().KeyCtrl);
    // Key codes are one byte.
    translateCommonImGuiEvent(makeEvent(CP_EVENT_KEYDOWN, 0x141));
    // Only the low byte is kept: 0x141 becomes 0x41, the code of 'A'.
    EXPECT_TRUE(io().KeysDown[0x41]);
    // Space and Insert have no place in the key map: a space arrives only as a character.
    EXPECT_EQ(io().KeyMap[ImGuiKey_Space], -1);
    EXPECT_EQ(io().KeyMap[ImGuiKey_Insert], -1);
    EXPECT_EQ(io().KeyMap[ImGuiKey_PageUp], CP_KEY_PAGEUP);
    EXPECT_EQ(io().KeyMap[ImGuiKey_Z], 'Z');
}

TEST_F(GlueTest, CharactersArriveAsUtf8AndNonScalarsAreDropped)
{
    // The first four values need one, two, three and four bytes in UTF-8. The last two are a
    // surrogate and a value above 0x10FFFF, which are no valid characters; their events still
    // count as taken.
    for (const uint32_t c : {uint32_t('a'), 0xE9u, 0x20ACu, 0x1F600u, 0xD800u, 0x110000u}) {
        CP_EVENT e = makeEvent(CP_EVENT_CHAR);
        cp_setEventChar(e, c);
        EXPECT_TRUE(translateCommonImGuiEvent(e));
    }
    const ImVector<ImWchar>& queue = io().InputQueueCharacters;
    // Stops the test before the reads below could index past the end of a shorter queue.
    ASSERT_GE(queue.Size, 3);
    EXPECT_EQ(queue[0], 'a');
    EXPECT_EQ(queue[1], 0xE9);
    EXPECT_EQ(queue[2], 0x20AC);
    // The library keeps 16-bit characters: the emoji becomes its replacement, the surrogate
    // and the value beyond the last code point never arrive.
    EXPECT_EQ(queue.Size, 4);
}

TEST_F(GlueTest, PointerPositionsAreUnsignedSixteenBitValues)
{
    translateCommonImGuiEvent(makeEvent(CP_EVENT_POINTERMOVE, 0, 0, -2, 40));
    // The 16 bits of -2 read as unsigned give 65536 - 2 = 65534, so a position left of the window
    // turns into one far to the right.
    EXPECT_EQ(io().MousePos.x, 65534.0f);
    EXPECT_EQ(io().MousePos.y, 40.0f);
}

TEST_F(GlueTest, AClickWithinOneFrameIsLostUnlessThePlatformStillHoldsIt)
{
    translateCommonImGuiEvent(makeEvent(CP_EVENT_BUTTONDOWN, 0, 1));
    translateCommonImGuiEvent(makeEvent(CP_EVENT_BUTTONUP, 0, 1));
    // The state is sampled here and not at each event, so a press released before this call leaves
    // no trace.
    feedCommonImGuiInput(0.016);
    EXPECT_FALSE(io().MouseDown[0]);
    cp_getAppDelegate().buttonHit = true;
    // No new event came in; the platform's own flag alone is enough to press the left button.
    feedCommonImGuiInput(0.016);
    EXPECT_TRUE(io().MouseDown[0]);
    // A touch is the left button only: right and middle come from their own latches.
    EXPECT_FALSE(io().MouseDown[1]);
    EXPECT_FALSE(io().MouseDown[2]);
    cp_getAppDelegate().buttonHit = false;
    // Value 4 is the middle button, which the library keeps at index 2.
    translateCommonImGuiEvent(makeEvent(CP_EVENT_BUTTONDOWN, 0, 4));
    feedCommonImGuiInput(0.016);
    EXPECT_FALSE(io().MouseDown[0]);
    EXPECT_TRUE(io().MouseDown[2]);
}

TEST_F(GlueTest, OneTouchMovesThePointerAndPressesTwoTouchesDoNot)
{
    const CP_POINT touches[2] = {{100, 50}, {300, 200}};
    cp_setTouchPositions(touches, 2);
    // Gives the pointer a known place, so that a touch position taken by mistake would show.
    translateCommonImGuiEvent(makeEvent(CP_EVENT_POINTERMOVE, 0, 0, 5, 6));
    cp_getAppDelegate().touchCount = 2;
    feedCommonImGuiInput(0.016);
    EXPECT_EQ(io().MousePos.x, 5.0f);
    EXPECT_FALSE(io().MouseDown[0]);
    // With one touch, the first stored position becomes the pointer and the left button goes down.
    cp_getAppDelegate().touchCount = 1;
    feedCommonImGuiInput(0.016);
    EXPECT_EQ(io().MousePos.x, 100.0f);
    EXPECT_EQ(io().MousePos.y, 50.0f);
    EXPECT_TRUE(io().MouseDown[0]);
    // An inactive application is given neither.
    cp_getAppDelegate().appActiveFlag = false;
    // Moves the pointer away from the touch position first; otherwise it would already be at 100
    // and the check could not tell whether the touch was ignored.
    translateCommonImGuiEvent(makeEvent(CP_EVENT_POINTERMOVE, 0, 0, 5, 6));
    feedCommonImGuiInput(0.016);
    EXPECT_EQ(io().MousePos.x, 5.0f);
}

TEST_F(GlueTest, TheWheelKeepsTheLastDirectionUntilTheNextFrame)
{
    auto wheel = [](int16_t amount) {
        CP_EVENT e = makeEvent(CP_EVENT_WHEEL);
        cp_setEventWheel(e, amount);
        return e;
    };
    translateCommonImGuiEvent(wheel(3));
    translateCommonImGuiEvent(wheel(-120));
    feedCommonImGuiInput(0.016);
    // Only the sign of the last event counts: 3 followed by -120 gives -1, neither the sum nor the
    // size.
    EXPECT_EQ(io().MouseWheel, -1.0f);
    // Feeding uses the direction up, so one turn of the wheel does not scroll on in later frames.
    feedCommonImGuiInput(0.016);
    EXPECT_EQ(io().MouseWheel, 0.0f);
    translateCommonImGuiEvent(wheel(5));
    translateCommonImGuiEvent(wheel(0)); // changes nothing
    feedCommonImGuiInput(0.016);
    EXPECT_EQ(io().MouseWheel, 1.0f);
}

TEST_F(GlueTest, TheClipboardIsThePlatformsAndStaysValidUntilTheNextCall)
{
    setCommonImGuiClipboardText("first line");
    const char* text = io().GetClipboardTextFn(io().ClipboardUserData);
    // Compared before the next clipboard call, since the returned pointer is good only until then.
    EXPECT_STREQ(text, "first line");
    // Goes through the library's own callback, so the test covers both the direct functions and
    // the hooks that widgets use.
    io().SetClipboardTextFn(io().ClipboardUserData, "second");
    EXPECT_STREQ(getCommonImGuiClipboardText(), "second");
}

// The drawing through the engine's drawing interface on a headless screen.
class GlueDrawingTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        initCommonImGui();
        cp_getAppDelegate().appActiveFlag = true;
        // Starts from opaque black, so that pixels outside a window can be compared exactly.
        cp_3d_clear(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // The reverse of the set-up order: the glue owns a font texture on the screen, so it has
        // to finish before the screen goes.
        shutdownCommonImGui();
        cp_getAppDelegate().appActiveFlag = false;
        GlScreenTest::TearDown();
    }

    // A frame with a window of a plain red background at (40, 60), 120 x 80.
    static void drawRedWindow()
    {
        startCommonImGuiFrame();
        // In a helper, a failed ASSERT returns from the helper only; the calling test runs on.
        ASSERT_TRUE(isCommonImGuiFrameOpen());
        ImGui::SetNextWindowPos(ImVec2(40, 60));
        ImGui::SetNextWindowSize(ImVec2(120, 80));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
        // Without a title bar or borders to draw over it, the background colour fills the window
        // and the text starts near its top left corner.
        ImGui::Begin("red", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::TextUnformatted("WWWWWWWW");
        ImGui::End();
        ImGui::PopStyleColor();
        endCommonImGuiFrame();
    }

    // Pixels of the text's row in the window that are not the background: the glyphs.
    static int glyphPixels()
    {
        CP_SNAPSHOT s = {};
        // A failed snapshot gives -1, which fails the callers' "more than 20" check instead of
        // passing as a picture without text.
        if (!cp_3d_getSnapshot(&s))
            return -1;
        int count = 0;
        for (int y = 66; y < 76; ++y)
            for (int x = 46; x < 110; ++x)
                if (pixelAt(s, x, y)[1] > 128)
                    ++count;
        return count;
    }
};

TEST_F(GlueDrawingTest, AWindowIsDrawnInsideItsRectangleOnly)
{
    drawRedWindow();
    // The window covers x from 40 to 159 and y from 60 to 139. Two points inside may differ
    // slightly from red; the points at x = 39, y = 140 and x = 160 are the first ones outside and
    // must be exactly black.
    EXPECT_TRUE(nearRgba(readPixel(150, 130), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(nearRgba(readPixel(42, 137), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(nearRgba(readPixel(39, 100), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(nearRgba(readPixel(100, 140), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(nearRgba(readPixel(160, 100), {0, 0, 0, 255}, 0));
    EXPECT_GT(glyphPixels(), 20);
}

TEST_F(GlueDrawingTest, AZeroFrameTimeIsGivenAsAMillisecond)
{
    startCommonImGuiFrame();
    // No time was added before this frame, and the library does not accept a step of zero after
    // its first frame.
    EXPECT_DOUBLE_EQ(getCommonImGuiFrameTime(), 0.001);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DeltaTime, 0.001f);
    endCommonImGuiFrame();
    EXPECT_EQ(getCommonImGuiFrameTime(), 0.0);
    // Added times build up until a frame starts: two lots of 0.004 make a step of 0.008.
    addCommonImGuiFrameTime(0.004);
    addCommonImGuiFrameTime(0.004);
    startCommonImGuiFrame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().DeltaTime, 0.008f);
    endCommonImGuiFrame();
}

TEST_F(GlueDrawingTest, AFrameNeverDrawnIsEndedByTheNextStart)
{
    startCommonImGuiFrame();
    startCommonImGuiFrame(); // the library would stop the program on an unpaired frame
    EXPECT_TRUE(isCommonImGuiFrameOpen());
    // One end is enough after two starts, because an open frame is a state and not a nesting
    // count.
    endCommonImGuiFrame();
    EXPECT_FALSE(isCommonImGuiFrameOpen());
    endCommonImGuiFrame(); // nothing open: nothing rendered
}

TEST_F(GlueDrawingTest, TheFontTextureIsMadeAgainAfterAResizeAndTextDraws)
{
    drawRedWindow();
    const int first = getCommonImGuiFontTexture();
    // Index 0 is a valid texture; -1 means there is none.
    ASSERT_GE(first, 0);
    const int textures = cp_3d_getTextureCount();
    // Frees the texture as well as dropping the index, hence one texture fewer. The next frame
    // makes it again and the count returns to its old value.
    invalidateCommonImGuiFontTexture();
    EXPECT_EQ(getCommonImGuiFontTexture(), -1);
    EXPECT_EQ(cp_3d_getTextureCount(), textures - 1);
    // Wipes the first drawing, so its glyphs cannot satisfy the pixel count at the end.
    cp_3d_clear(0, 0, 0, 1);
    drawRedWindow();
    EXPECT_GE(getCommonImGuiFontTexture(), 0);
    EXPECT_EQ(cp_3d_getTextureCount(), textures);
    EXPECT_GT(glyphPixels(), 20);
}

TEST_F(GlueDrawingTest, AfterTheDisplayWasRebuiltTheOldIndexIsForgottenNotFreed)
{
    drawRedWindow();
    const int index = getCommonImGuiFontTexture();
    const int textures = cp_3d_getTextureCount();
    // The display was rebuilt: the index may name another owner's texture by now.
    forgetCommonImGuiFontTexture();
    EXPECT_EQ(getCommonImGuiFontTexture(), -1);
    // The count is unchanged because forgetting drops the index without freeing the texture.
    EXPECT_EQ(cp_3d_getTextureCount(), textures);
    // The glue no longer knows this texture, so the test has to free it itself.
    cp_3d_freeTexture(index);
}

TEST_F(GlueDrawingTest, ThePointerOverAWindowIsCapturedKeysAreNot)
{
    translateCommonImGuiEvent(makeEvent(CP_EVENT_POINTERMOVE, 0, 0, 100, 100));
    drawRedWindow();
    drawRedWindow(); // the library decides what it wants at a frame's start
    const CP_EVENT move = makeEvent(CP_EVENT_POINTERMOVE, 0, 0, 100, 100);
    EXPECT_TRUE(isCommonImGuiCapturing(move));
    EXPECT_TRUE(isCommonImGuiCapturing(makeEvent(CP_EVENT_TOUCHUP)));
    EXPECT_FALSE(isCommonImGuiCapturing(makeEvent(CP_EVENT_KEYDOWN, 'A')));
    EXPECT_FALSE(isCommonImGuiCapturing(makeEvent(CP_EVENT_SYSTEM)));
    translateCommonImGuiEvent(makeEvent(CP_EVENT_POINTERMOVE, 0, 0, 300, 300));
    drawRedWindow();
    // The event still says (100, 100), which is inside the window. The answer is no because it
    // follows the pointer position the library saw at its last frame, not the coordinates in the
    // event.
    EXPECT_FALSE(isCommonImGuiCapturing(move));
    // A touch has no hover before it: one that lands on the window is taken at once.
    EXPECT_TRUE(isCommonImGuiCapturing(makeEvent(CP_EVENT_TOUCHDOWN, 256, 0, 100, 100)));
    EXPECT_FALSE(isCommonImGuiCapturing(makeEvent(CP_EVENT_TOUCHDOWN, 256, 0, 200, 300)));
    // Only a touch going down is judged by its own position; a touch move follows the library's
    // state, and the pointer is still outside at (300, 300).
    EXPECT_FALSE(isCommonImGuiCapturing(makeEvent(CP_EVENT_TOUCHMOVE, 256, 0, 100, 100)));
}

} // namespace
