/*
 * Checks the state that the window fills and the game reads: events, typed characters, touch
 * positions, raw keys and the on-screen keyboard. The global rings and key states outlive a single
 * test, so the tests that use them start by emptying them. Both kinds of ring drop their oldest
 * entry when full, which the tests show by pushing one entry too many. Two tests run a writing
 * thread against a polling one, and the remaining ones compare key tables and scaled keyboard
 * sizes with fixed values.
 */
#include "platform/cp_app.h"
#include "platform/input/DropOldestRing.h"
#include "platform/input/cp_input.h"

#include "support/ScreenSizeEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>

namespace {

CP_EVENT keyDown(int code)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_KEYDOWN;
    e.code = code;
    return e;
}

// Events left by an earlier test would upset the counts and the order, so they are read out first;
// the flush then clears the raw keys as well.
void drain()
{
    CP_EVENT e;
    while (cp_getEvent(&e)) {
    }
    cp_flushInput();
}

} // namespace

TEST(EventRing, FullRingDropsTheOldestEvent)
{
    drain();
    // One more than the 256 places: code 0 is pushed out, and codes 1 to 256 remain.
    for (int i = 0; i < 257; ++i) {
        CP_EVENT e = keyDown(i);
        cp_pushEvent(&e);
    }
    EXPECT_EQ(cp_getEventCount(), 256);
    CP_EVENT out;
    ASSERT_TRUE(cp_getEvent(&out));
    EXPECT_EQ(out.code, 1) << "the first event pushed was overwritten";
    for (int i = 2; i <= 256; ++i) {
        ASSERT_TRUE(cp_getEvent(&out));
        EXPECT_EQ(out.code, i);
    }
    EXPECT_FALSE(cp_getEvent(&out));
    // The record is cleared on failure too, so a caller that ignores the result does not handle
    // the previous event twice.
    EXPECT_EQ(out.type, 0) << "an empty ring gives an all-zero record";
}

TEST(EventRing, KeepsOrderAcrossDrainAndRefill)
{
    drain();
    // The codes are 0 to 4, 10 to 14 and 20 to 24. The ring is emptied between rounds but its
    // start has moved on, so each refill begins at another place.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i) {
            CP_EVENT e = keyDown(round * 10 + i);
            cp_pushEvent(&e);
        }
        CP_EVENT out;
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(cp_getEvent(&out));
            EXPECT_EQ(out.code, round * 10 + i);
        }
        EXPECT_EQ(cp_getEventCount(), 0);
    }
}

// A window dragged while the game makes its screen for one size: a newer size takes the waiting
// one's place, so that one size at most waits, and the game takes it out ahead of the events
// queued before it, the others keeping their order; also where the ring wraps round its end.
TEST(EventRing, ANewerSizeTakesThePlaceOfTheWaitingOneAndIsTakenAheadOfTheRest)
{
    const auto size = screenSizeEvent;
    for (const int offset : {0, CP_EVENT_RING_SIZE - 2}) {
        SCOPED_TRACE(offset);
        drain();
        CP_EVENT out;
        // Each push followed by a read moves the ring's start on by one and leaves nothing behind,
        // so the two rounds work on different parts of the ring.
        for (int i = 0; i < offset; ++i) {
            CP_EVENT e = keyDown(1);
            cp_pushEvent(&e);
            cp_getEvent(&out);
        }
        EXPECT_FALSE(cp_waitingVideoModeChange());
        for (const CP_EVENT& e : {keyDown(1), size(640, 360), keyDown(2), size(960, 540), keyDown(3)})
            cp_pushEvent(&e);
        // Five pushes leave four entries, three keys and one size, because 960 by 540 replaced 640
        // by 360.
        EXPECT_EQ(cp_getEventCount(), 4);
        // This call only looks: the size is still there for the take that follows.
        ASSERT_TRUE(cp_waitingVideoModeChange(&out));
        EXPECT_EQ(out.x, 960);
        ASSERT_TRUE(cp_takeVideoModeChange(&out));
        EXPECT_EQ(out.x, 960);
        EXPECT_EQ(out.y, 540);
        EXPECT_FALSE(cp_takeVideoModeChange(&out));
        // No size is waiting any more, so there is no place to take over and this one joins the
        // end of the queue.
        const CP_EVENT last = size(800, 480);
        cp_pushEvent(&last);
        for (const int code : {1, 2, 3}) {
            ASSERT_TRUE(cp_getEvent(&out));
            EXPECT_EQ(out.type, CP_EVENT_KEYDOWN);
            EXPECT_EQ(out.code, code);
        }
        ASSERT_TRUE(cp_getEvent(&out));
        EXPECT_EQ(out.x, 800) << "a size pushed after the last was taken waits behind the others";
        EXPECT_FALSE(cp_getEvent(&out));
    }
}

// Taking an entry out of the ring at every fill, one entry to full, wherever the ring starts and
// whichever entry is taken: the rest keep their order, and the next entry pushed comes out after
// them (a one-entry ring emptied by a take is as empty as one emptied by a pop).
TEST(EventRing, AnEntryTakenAtAnyFillLeavesTheRestAndTheNextPushInOrder)
{
    constexpr int kSize = 4;
    // The loops cover 40 cases: 10 pairs of fill and taken entry, each at 4 starting places.
    for (int fill = 1; fill <= kSize; ++fill)
        for (int start = 0; start < kSize; ++start)
            for (int taken = 0; taken < fill; ++taken) {
                SCOPED_TRACE("fill " + std::to_string(fill) + ", start " + std::to_string(start) + ", taken " +
                             std::to_string(taken));
                DropOldestRing<int, kSize> ring;
                int out = 0;
                for (int i = 0; i < start; ++i) {
                    ring.Push(-1);
                    ring.Pop(out);
                }
                std::deque<int> expected;
                for (int i = 1; i <= fill; ++i) {
                    ring.Push(i);
                    expected.push_back(i);
                }
                // The values are 1 to fill, so taken + 1 is the value at index taken, counted from
                // the oldest. With fill 3 and taken 1 the ring holds 1, 2, 3; taking 2 leaves 1,
                // 3, and after the push 1, 3, 100 come out.
                ASSERT_TRUE(ring.Take([&](int value) { return value == taken + 1; }, out));
                EXPECT_EQ(out, taken + 1);
                expected.erase(expected.begin() + taken);
                // Even where the ring was full, the take has freed a place, so this push must not
                // drop the oldest entry.
                ring.Push(100);
                expected.push_back(100);
                for (const int value : expected) {
                    ASSERT_TRUE(ring.Pop(out));
                    EXPECT_EQ(out, value);
                }
                EXPECT_FALSE(ring.Pop(out));
            }
}

TEST(CharacterRing, DropsOldestAndEmptiesToZero)
{
    cp_flushChars();
    // 101 characters go in and 2 to 101 come out, so the ring holds 100. Counting starts at 1
    // because cp_getChar gives 0 for an empty ring.
    for (uint32_t c = 1; c <= 101; ++c)
        cp_pushChar(c);
    EXPECT_EQ(cp_getChar(), 2u);
    for (uint32_t c = 3; c <= 101; ++c)
        EXPECT_EQ(cp_getChar(), c);
    EXPECT_EQ(cp_getChar(), 0u);
}

TEST(CharacterRing, PushesFromAnotherThreadArriveInOrderWhilePopping)
{
    // The window pushes typed characters while the game thread pops them: none may be
    // duplicated, reordered or corrupted, and the ring must end empty.
    cp_flushChars();
    constexpr uint32_t kCount = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (uint32_t c = 1; c <= kCount; ++c)
            cp_pushChar(c);
        done = true;
    });
    uint32_t last = 0;
    bool ordered = true;
    auto popAll = [&] {
        while (uint32_t c = cp_getChar()) {
            // Asks for a larger value, not for the next one: when the reader falls behind, the
            // ring drops old characters, so gaps are allowed while repeats and steps back are not.
            ordered = ordered && c > last && c <= kCount;
            last = c;
        }
    };
    while (!done)
        popAll();
    producer.join();
    // Characters pushed after the last round of popping but before the flag was seen are still in
    // the ring; they are fetched once the producer has ended.
    popAll();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, kCount) << "the newest character is never lost";
    EXPECT_EQ(cp_getChar(), 0u);
}

TEST(Touches, PositionsAreNeverReadHalfWritten)
{
    // The window writes every touch as (k, k) while the game thread polls: a position read
    // during a write would mix two of them.
    constexpr int kWrites = 20000;
    std::atomic<bool> done{false};
    std::thread window([&] {
        CP_POINT positions[CP_MAX_TOUCHES];
        for (int k = 1; k <= kWrites; ++k) {
            for (CP_POINT& p : positions)
                p = {k, k};
            cp_setTouchPositions(positions, CP_MAX_TOUCHES);
        }
        done = true;
    });
    bool consistent = true;
    while (!done) {
        // The first and the last touch lie furthest apart in the array, so a write that is only
        // partly done is likely to show in one of them.
        for (int i : {0, CP_MAX_TOUCHES - 1}) {
            int x, y;
            cp_getTouchPos(i, &x, &y);
            consistent = consistent && x == y;
        }
    }
    window.join();
    EXPECT_TRUE(consistent);
    int x, y;
    // The mouse position follows the touches. As all of them hold the same last value, this does
    // not show which touch it is taken from.
    cp_getMousePos(&x, &y);
    EXPECT_EQ(x, kWrites);
    EXPECT_EQ(y, kWrites);
}

TEST(RawKeys, HitIsReportedOncePerPressAndKeyZeroNeverAnswers)
{
    cp_flushInput();
    // One hit sets two things: the key is down until it is set to up, and the hit is pending until
    // cp_getKeyHit reads it. Reading the hit leaves the key down.
    cp_markRawKeyHit('A');
    EXPECT_TRUE(cp_getKeyDown('A'));
    EXPECT_TRUE(cp_getKeyHit('A'));
    EXPECT_FALSE(cp_getKeyHit('A'));
    EXPECT_TRUE(cp_getKeyDown('A'));
    cp_setRawKeyState('A', CP_KEYSTATE_UP);
    EXPECT_FALSE(cp_getKeyDown('A'));

    // Key 0 is what cp_hidUsageToKey gives for a usage without a key, so marking it must leave no
    // trace.
    cp_markRawKeyHit(0);
    EXPECT_FALSE(cp_getKeyDown(0));
    EXPECT_FALSE(cp_getKeyHit(0));
    cp_flushInput();
}

TEST(RawKeys, ModifiersFollowTheKeyTable)
{
    struct Case {
        int key;
        // Left and right have a bit each, and the key without a side sets both: 0x08 + 0x10 = 0x18
        // for Shift.
        int mods;
    } cases[] = {{CP_KEY_LSHIFT, 0x08},  {CP_KEY_RSHIFT, 0x10},  {CP_KEY_SHIFT, 0x18},
                 {CP_KEY_LCONTROL, 0x20}, {CP_KEY_RCONTROL, 0x40}, {CP_KEY_CONTROL, 0x60},
                 {CP_KEY_LALT, 0x80},     {CP_KEY_RALT, 0x100},    {CP_KEY_ALT, 0x180}};
    for (const Case& c : cases) {
        // Without the flush the bits of the earlier keys would add up in the next case.
        cp_flushInput();
        cp_markRawKeyHit(c.key);
        EXPECT_EQ(cp_getKeyModifiers(), c.mods) << "key " << c.key;
    }
    cp_flushInput();
    EXPECT_EQ(cp_getKeyModifiers(), 0);
}

TEST(TranslateKey, ShiftCapsAndPlainRows)
{
    // 0x18 is both Shift bits, and one of them is enough. 0x400 raises letters only: 'A' becomes a
    // capital while '1' stays '1', and together with Shift the letter is still a capital. Codes
    // without a translation give 0.
    struct Case {
        int key, mods, expected;
    } cases[] = {
        {'A', 0, 'a'},          {'A', 0x18, 'A'},   {'A', 0x08, 'A'},   {'A', 0x400, 'A'},
        {'A', 0x418, 'A'},      {'1', 0x18, '!'},   {'2', 0x18, '@'},   {'0', 0x18, ')'},
        {'\'', 0x18, '"'},      {',', 0x18, '<'},   {'-', 0x18, '_'},   {'.', 0x18, '>'},
        {'/', 0x18, '?'},       {';', 0x18, ':'},   {'=', 0x18, '+'},   {'[', 0x18, '{'},
        {'\\', 0x18, '|'},      {']', 0x18, '}'},   {'`', 0x18, '~'},   {'1', 0, '1'},
        {'1', 0x400, '1'},      {200, 0, 0},        {128, 0x18, 0},     {CP_KEY_RETURN, 0, CP_KEY_RETURN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp_translateKey(c.key, c.mods), c.expected) << "key " << c.key << " mods " << c.mods;
}

TEST(HidUsage, MapsToKeyCodes)
{
    // Digits run from usage 30 for '1' to 39 for '0', so '0' comes after '9'. Both Shift keys, 225
    // and 229, share code 16, while Control and Alt have a code for each side. Unmapped usages and
    // numbers beyond the table, such as 1000, give 0.
    struct Case {
        int usage, key;
    } cases[] = {{4, 'A'},   {29, 'Z'},  {30, '1'},  {38, '9'},  {39, '0'},  {40, 10},   {41, 27},  {42, 8},
                 {43, 9},    {44, 32},   {45, '-'},  {46, '='},  {47, '['},  {48, ']'},  {49, '\\'}, {51, ';'},
                 {52, '\''}, {53, '`'},  {54, ','},  {55, '.'},  {56, '/'},  {57, 31},   {58, 241}, {69, 252},
                 {70, 7},    {71, 2},    {72, 30},   {73, 25},   {74, 20},   {75, 29},   {76, 127}, {77, 19},
                 {78, 28},   {79, 23},   {80, 21},   {81, 24},   {82, 22},   {224, 5},   {225, 16}, {226, 14},
                 {228, 6},   {229, 16},  {230, 15},  {50, 0},    {0, 0},     {231, 0},   {1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(cp_hidUsageToKey(c.usage), c.key) << "usage " << c.usage;
}

TEST(Keyboard, StateReportsHidingOnce)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    d.keyboardIsEditing = true;
    EXPECT_EQ(cp_getKeyboardState(), 1);
    d.keyboardIsEditing = false;
    // Reading the state clears this flag: the first call answers -1 and the next 0, so a second
    // reader would miss the hiding.
    d.keyboardWillHideFlag = true;
    EXPECT_EQ(cp_getKeyboardState(), -1);
    EXPECT_EQ(cp_getKeyboardState(), 0);
}

TEST(Keyboard, RectIsZeroWhileHiddenAndScaledWhenShown)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    int x0, y0, x1, y1;
    d.keyboardFrame = CP_RECTF{};
    cp_getKeyboardRect(&x0, &y0, &x1, &y1);
    // The four values joined by OR are zero only if each of them is zero.
    EXPECT_EQ(x0 | y0 | x1 | y1, 0);
    cp_setScreenScale(2.0);
    // The frame is x, y, width and height in unscaled units. At scale 2 the width 400 becomes 800
    // and the height 100 becomes 200; only the height is checked, not where the top edge lies.
    d.keyboardFrame = CP_RECTF{0, 200, 400, 100};
    cp_getKeyboardRect(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 800);
    EXPECT_EQ(y1 - y0, 200);
    // The delegate and the scale are shared by the whole process, so both are set back for the
    // tests that follow.
    d.keyboardFrame = CP_RECTF{};
    cp_setScreenScale(1.0);
}
