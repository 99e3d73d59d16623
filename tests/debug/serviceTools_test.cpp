/*
 * Exercises the debug service windows and the hotkey buttons, partly by calling their functions
 * directly and partly by clicking through drawn frames. Hotkey buttons and a chosen device size
 * end as events on the input ring, so those tests drain the ring before they act and then look at
 * exactly what was added. The wave flag, the time scale and the visual debug flags belong to the
 * whole process, which is why tests that change them also put them back. Window tests pass a
 * drawing lambda to ImGuiFrame, which runs it for each frame or click.
 */
#include "ImGuiFrame.h"
#include "support/TempFolders.h"

#include "common/commonInput.h"
#include "common/commonServices.h"
#include "common/commonTiming.h"
#include "debug/DebugTools.h"
#include "debug/service/MemoryEditor.h"
#include "debug/service/serviceTools.h"
#include "platform/input/cp_input.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "zoom/model/commonZoom.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// Every event waiting on the ring, oldest first.
std::vector<CP_EVENT> takeEvents()
{
    std::vector<CP_EVENT> events;
    CP_EVENT e;
    // The loop ends only when the ring is empty, so a call whose result is ignored serves to
    // discard leftovers.
    while (cp_getEvent(&e))
        events.push_back(e);
    return events;
}

TEST(HotkeyButtons, KeysAreQueuedAsIfPressed)
{
    // Leftover input would be counted with the first case, which expects exactly one event.
    cp_flushInput();
    takeEvents();
    struct Case {
        const char* label;
        int32_t code, mods;
    };
    // Function keys carry their own codes and no modifiers: F5 is 245 and F11 is six higher at
    // 251. Combined labels carry the character itself as the code and the modifiers in mods.
    const Case cases[] = {{"F5", 245, 0}, {"F11", 251, 0}, {"CTRL-ALT-R", 'R', 0x1E0}, {"CTRL-ALT-/", '/', 0x1E0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(pressCommonHotkey(c.label));
        const std::vector<CP_EVENT> events = takeEvents();
        // This has to be an ASSERT, because the next lines read events[0], which does not exist in
        // an empty list.
        ASSERT_EQ(events.size(), 1u) << c.label;
        EXPECT_EQ(events[0].type, CP_EVENT_KEYDOWN);
        EXPECT_EQ(events[0].code, c.code) << c.label;
        EXPECT_EQ(events[0].mods, c.mods) << c.label;
    }
    // A label without a hotkey is refused with false.
    EXPECT_FALSE(pressCommonHotkey("F12"));
    // This desktop's keys only: the console opens with Control-Tab, and no renderer is switched.
    EXPECT_TRUE(pressCommonHotkey("CTRL-TAB"));
    pressCommonHotkey("CTRL-TAB");
    for (const char* label : {"SHIFT-TAB", "CTRL-ALT-7", "CTRL-ALT-9", "CTRL-ALT-1", "CTRL-ALT-O"})
        EXPECT_FALSE(pressCommonHotkey(label)) << label;
}

TEST(HotkeyButtons, F5InTheWindowActsLikeTheKeyAtTheNextFrame)
{
    TempFolders folders;
    // The handler's reaction to F5 is tested with the common function keys switched on; they are
    // switched off again at the end.
    setCommonFunctionKeys(true);
    takeEvents();
    const bool before = cp_getWaveFlag();
    pressCommonHotkey("F5");
    // The button only queues the key. Handing the drained events to the handler plays the part of
    // the next frame, and only then does the wave flag change.
    for (const CP_EVENT& e : takeEvents())
        handleCommonEvent(e);
    EXPECT_NE(cp_getWaveFlag(), before);
    cp_setWaveFlag(before);
    setCommonFunctionKeys(false);
}

TEST(HotkeyButtons, ButtonsThatActDirectly)
{
    Zoom& zoom = getCommonZoom();
    // F10 goes to the full set from nothing and also from a partial set: 0 and 5 both become
    // 0x428F, so it does not flip single bits.
    for (const uint32_t flags : {0u, 5u})
        {
            zoom.SetVisualDebugFlags(flags);
            pressCommonHotkey("F10");
            EXPECT_EQ(zoom.GetVisualDebugFlags(), 0x428Fu) << flags;
        }
    // The loop leaves the full set switched on, and from there one more press clears every flag.
    pressCommonHotkey("F10");
    EXPECT_EQ(zoom.GetVisualDebugFlags(), 0u);

    DebugTools& tools = getDebugTools();
    tools.Init();
    pressCommonHotkey("F1");
    EXPECT_TRUE(tools.IsMenuRequested());
    tools.Shutdown();
}

TEST(TextureBrowser, TheButtonsStayWithinTheTextures)
{
    struct Case {
        int selection, count;
        TextureStep step;
        int expected;
    };
    // The result stays between 0 and count - 1: Next on 4 of 5 stays at 4, and Previous on 0 stays
    // at 0. An empty list gives 0 for Last, not -1.
    const Case cases[] = {
        {1, 5, TextureStep::Previous, 0}, {0, 5, TextureStep::Previous, 0}, {3, 5, TextureStep::Previous, 2},
        {4, 5, TextureStep::Next, 4},     {2, 5, TextureStep::Next, 3},     {3, 5, TextureStep::First, 0},
        {0, 5, TextureStep::Last, 4},     {0, 0, TextureStep::Last, 0},     {0, 0, TextureStep::Next, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveTextureSelection(c.selection, c.count, c.step), c.expected)
            << c.selection << " of " << c.count << " step " << int(c.step);
}

TEST(TextureBrowser, ByteCountsAreWrittenWithDigitGroups)
{
    // Only a count of one takes the singular; zero is written as "0 bytes".
    EXPECT_EQ(describeByteCount(1), "1 byte (0.00 MB)");
    EXPECT_EQ(describeByteCount(0), "0 bytes (0.00 MB)");
    // A megabyte is 1,048,576 bytes here, so 4,194,304 bytes come to exactly 4.00 MB.
    EXPECT_EQ(describeByteCount(4194304), "4,194,304 bytes (4.00 MB)");
}

TEST(TimeControl, TheScaleStaysWithinItsRange)
{
    EXPECT_EQ(sanitizeTimeScale(2.5f), 2.5f);
    // A typed value outside the range is replaced by 1, not moved to the nearest end: 8.5 gives 1,
    // not 8. NaN needs its own case because every ordered comparison with it is false.
    for (const float typed : {8.5f, 0.1f, std::nanf(""), -1.0f})
        EXPECT_EQ(sanitizeTimeScale(typed), 1.0f) << typed;
    // Stepping does stop at the ends: 0.125 - 0.125 would be 0, so the scale stays at 0.125. All
    // these values are exact binary fractions, so comparing for equality is sound.
    EXPECT_EQ(stepTimeScale(0.125f, -0.125f), 0.125f);
    EXPECT_EQ(stepTimeScale(8.0f, 0.125f), 8.0f);
    EXPECT_EQ(stepTimeScale(1.0f, 0.125f), 1.125f);
}

TEST(TimeControl, TheWindowShowsOnlyWhatTheRunMakesAvailable)
{
    ImGuiFrame imgui;
    bool open = true;
    auto draw = [&] { timeCtrlDBToolCallback(&open); };
    setCommonTimeControlEnabled(true);
    setCommonFreezeEnabled(true);
    setCommonTimeScale(1.0);
    imgui.Click(imgui.ItemCentre("Time Control", ">", draw), draw);
    EXPECT_DOUBLE_EQ(getCommonTimeScale(), 1.125);
    imgui.Click(imgui.ItemCentre("Time Control", "Freeze", draw), draw);
    EXPECT_TRUE(isCommonFrozen());
    imgui.Click(imgui.ItemCentre("Time Control", "Freeze", draw), draw);
    EXPECT_FALSE(isCommonFrozen());
    // A scale set elsewhere beyond the slider's range is taken back to 1.
    setCommonTimeScale(20);
    imgui.Frame(draw);
    EXPECT_DOUBLE_EQ(getCommonTimeScale(), 1.0);
    setCommonTimeControlEnabled(false);
    setCommonFreezeEnabled(false);
    setCommonTimeScale(20);
    imgui.Frame(draw);
    EXPECT_DOUBLE_EQ(getCommonTimeScale(), 20.0) << "without time control the window changes nothing";
    // ImGui works out a window's ContentSize from the frame before, so a second frame is needed
    // before it describes the window without its controls.
    imgui.Frame(draw);
    const ImGuiWindow* window = ImGui::FindWindowByName("Time Control");
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->ContentSize.y, 0) << "the window says why it offers nothing";
    setCommonTimeScale(1.0);
}

TEST(DeviceResolution, AChosenSizeQueuesTheVideoModeEventAtTheNextUpdate)
{
    size_t count = 0;
    const DeviceResolution* devices = getDeviceResolutions(&count);
    // The count is checked before devices[3] is read.
    ASSERT_EQ(count, 54u);
    EXPECT_STREQ(devices[3].name, "iPhone6+/6s+/7+/8+");
    EXPECT_EQ(devices[3].variants[1].width, 1280);
    takeEvents();
    // Choosing only remembers the size; the event is queued when applyChosenDeviceResolution runs.
    chooseDeviceResolution(1280, 720);
    EXPECT_TRUE(takeEvents().empty()) << "nothing in the middle of the window's drawing";
    applyChosenDeviceResolution();
    const std::vector<CP_EVENT> events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, CP_EVENT_SYSTEM);
    EXPECT_EQ(events[0].code, CP_SYSTEM_VIDEO_MODE_CHANGED);
    EXPECT_EQ(events[0].x, 1280);
    EXPECT_EQ(events[0].y, 720);
    int16_t left = 0, top = 0;
    cp_eventWindowPos(events[0], left, top);
    // The window is centred, so half of 1280 and half of 720 are taken from the middle of the
    // desktop. On a desktop 1920 wide, left is 960 - 640 = 320; on one narrower than 1280 it is
    // negative, hence the signed type.
    EXPECT_EQ(left, cp_getDesktopWidth() / 2 - 640);
    EXPECT_EQ(top, cp_getDesktopHeight() / 2 - 360);
    // The first call used up the choice, so a second one queues nothing.
    applyChosenDeviceResolution();
    EXPECT_TRUE(takeEvents().empty()) << "once";
}

TEST(MemoryEditorTool, TheSampleIsAPlainTextOf850Bytes)
{
    prepareMemoryEditorSample();
    size_t size = 0;
    const unsigned char* bytes = getMemoryEditorSample(&size);
    ASSERT_EQ(size, 850u);
    // The text is built with an explicit length of 22, the length of the title, so nothing here
    // relies on a terminating NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 22), "Tavrin's Waffle Recipe");
    EXPECT_EQ(getMemoryEditorTitle(), "Memory Editor (Tavrin's Waffle Recipe) [READ/WRITE access]");
    for (size_t i = 0; i < size; ++i)
        EXPECT_TRUE(bytes[i] >= 32 && bytes[i] < 127) << i;
}

TEST(MemoryEditorTool, TwoHexDigitsMakeAByte)
{
    struct Case {
        const char* digits;
        bool written;
        unsigned char value;
    };
    // Exactly two hex digits are accepted, in either case. One digit, three digits, a letter
    // beyond f and an empty text are all refused.
    const Case cases[] = {{"41", true, 0x41}, {"fF", true, 0xFF}, {"0", false, 0},
                          {"123", false, 0},  {"g1", false, 0},   {"", false, 0}};
    for (const Case& c : cases) {
        // The byte starts at 0 for every case, so a refused text must leave it at 0.
        unsigned char byte = 0;
        EXPECT_EQ(MemoryEditor::WriteHexByte(c.digits, &byte), c.written) << c.digits;
        EXPECT_EQ(byte, c.value) << c.digits;
    }
}

TEST(MemoryEditorTool, AClickedByteIsEditedInPlaceUnlessReadOnly)
{
    ImGuiFrame imgui;
    unsigned char bytes[40] = {};
    MemoryEditor editor;
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        editor.DrawWindow("Bytes", bytes, sizeof bytes);
    };
    imgui.Frame(draw);
    // The first byte: just after the address column of the first row.
    const ImGuiStyle& style = ImGui::GetStyle();
    // The click position is computed from the style, the width of the address text and a few
    // pixels to land inside the byte. It holds only because the lambda pins the window to the
    // origin.
    const float x = style.WindowPadding.x + ImGui::CalcTextSize("00000000:").x + 6 + 4;
    const float y = ImGui::GetFrameHeight() + style.WindowPadding.y + 6;
    editor.ReadOnly = true;
    imgui.Click(ImVec2(x, y), draw);
    // The largest size_t value means that no byte is being edited.
    EXPECT_EQ(editor.GetEditAddress(), size_t(-1));
    editor.ReadOnly = false;
    imgui.Click(ImVec2(x, y), draw);
    ASSERT_EQ(editor.GetEditAddress(), 0u);
    imgui.Frame(draw);
    imgui.Type("7e", draw);
    imgui.Key(CP_KEY_RETURN, 0, draw);
    EXPECT_EQ(bytes[0], 0x7E);
    EXPECT_EQ(editor.GetEditAddress(), 1u) << "on to the next byte";
}

} // namespace
