// Remote input forwarding: the 32-byte record, and a forwarder and a listener talking over a
// real TCP connection on 127.0.0.1 (the port the system picks).
#include "platform/display/cp_glview.h"
#include "platform/display/cp_screen.h"
#include "platform/cp_time.h"
#include "platform/net/EventForwarder.h"
#include "platform/net/EventListener.h"
#include "platform/net/remoteInputRecord.h"

#include "support/SizedGlView.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks remote input first as bytes and then as traffic. The record tests build events with
// makeEvent and charEvent, encode them for one screen size, and either read the bytes through
// field16 and field32 or decode them at another size. The connection tests pass events from Send
// on the forwarder to Poll on the listener, which Receive repeats until enough have come or time
// runs out. The listener has to be listening first, because its port is not known before that.
CP_EVENT makeEvent(int type, int code, int mods, int x = 0, int y = 0, int dx = 0, int dy = 0)
{
    CP_EVENT e = {};
    e.type = type;
    e.code = code;
    e.mods = mods;
    e.x = int16_t(x);
    e.y = int16_t(y);
    e.dx = int16_t(dx);
    e.dy = int16_t(dy);
    return e;
}

CP_EVENT charEvent(uint32_t c, int code = 0)
{
    CP_EVENT e = makeEvent(CP_EVENT_CHAR, code, CP_MOD_LSHIFT);
    cp_setEventChar(e, c);
    return e;
}

// The low byte comes first: 0x88 0x13 reads as 0x1388, which is 5000. Going through uint16_t lets
// the top bit become the sign, so 0x9F 0xFF reads as -97.
int16_t field16(const RemoteRecord& r, size_t at)
{
    return int16_t(uint16_t(r[at] | (r[at + 1] << 8)));
}

// Each byte is widened to unsigned before its shift; as a plain int, a byte of 0x80 or more
// shifted by 24 would run into the sign bit.
uint32_t field32(const RemoteRecord& r, size_t at)
{
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

TEST(RemoteRecord, TheKeyTableHoldsItsPairsBothWays)
{
    const struct {
        int key;
        int wire;
    } pairs[] = {{8, 8},    {10, 13},   {30, 19},   {31, 20},   {29, 33},  {28, 34},  {19, 35},  {20, 36},
                 {21, 37},  {24, 40},   {7, 44},    {25, 45},   {127, 46}, {'0', 48}, {'9', 57}, {'A', 65},
                 {'Z', 90}, {241, 112}, {244, 115}, {252, 123}, {1, 144},  {2, 145},  {3, 160},  {6, 163},
                 {14, 164}, {15, 165},  {44, 188},  {46, 190},  {45, 189}, {61, 187}, {91, 219}, {93, 221},
                 {92, 220}, {59, 186},  {39, 222},  {47, 191},  {96, 192}};
    for (const auto& p : pairs) {
        EXPECT_EQ(remoteWireKey(p.key), p.wire) << p.key;
        EXPECT_EQ(remoteLocalKey(uint8_t(p.wire)), p.key) << p.wire;
    }
    int count = 0;
    // Tries each key code from 0 to 255, so table entries that are not among the pairs above must
    // also map back to themselves. A wire code of 0 means that the key has none.
    for (int key = 0; key < 256; ++key)
        if (remoteWireKey(key) != 0) {
            ++count;
            EXPECT_EQ(remoteLocalKey(remoteWireKey(key)), key) << key;
        }
    // Pins the size of the table, so a key added or lost shows up here even if its mapping is
    // consistent.
    EXPECT_EQ(count, 88);
    EXPECT_EQ(remoteWireKey(200), 0);
    EXPECT_EQ(remoteWireKey('a'), 0); // key codes are upper case
}

TEST(RemoteRecord, EventsBecomeRecordsAsLaidOut)
{
    // Starts at a value the encoder does not report, so the 0 checked below must have been written
    // by the call.
    int unknown = -1;
    // A touch in the middle of a 1024 x 768 screen is at 5000, 5000 ten-thousandths.
    RemoteRecord r = encodeRemoteEvent(makeEvent(CP_EVENT_TOUCHDOWN, 300, 1, 512, 384), 1024, 768, &unknown);
    EXPECT_EQ(r[0], 8);
    // A touch record holds the code at byte 1, the modifiers at 5, the position at 9 and 11 and
    // the movement at 13 and 15.
    EXPECT_EQ(field32(r, 1), 300u);
    EXPECT_EQ(field32(r, 5), 1u);
    EXPECT_EQ(field16(r, 9), 5000);
    EXPECT_EQ(field16(r, 11), 5000);
    EXPECT_EQ(unknown, 0);

    r = encodeRemoteEvent(makeEvent(CP_EVENT_TOUCHMOVE, 300, 0, 1023, 0, -10, 7), 1024, 768, nullptr);
    EXPECT_EQ(field16(r, 9), 9990); // truncated toward zero
    // -10 of 1024 is -97.66 ten-thousandths. Cutting toward zero gives -97, where rounding down
    // would give -98.
    EXPECT_EQ(field16(r, 13), -97);
    EXPECT_EQ(field16(r, 15), 91);

    r = encodeRemoteEvent(makeEvent(CP_EVENT_KEYDOWN, CP_KEY_RETURN, CP_MOD_LCONTROL), 1024, 768, &unknown);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 13);
    // A key takes a single byte, so the modifiers follow at byte 2 and not at 5 as in a touch.
    EXPECT_EQ(field32(r, 2), uint32_t(CP_MOD_LCONTROL));

    r = encodeRemoteEvent(charEvent(0x20AC, 'E'), 1024, 768, &unknown);
    EXPECT_EQ(r[0], 3);
    EXPECT_EQ(r[1], 'E');
    // A character record begins like a key record, and the character's 32 bits follow the
    // modifiers at byte 6.
    EXPECT_EQ(field32(r, 6), 0x20ACu);

    CP_EVENT wheel = makeEvent(CP_EVENT_WHEEL, 0, 0x1234, 100, 200);
    cp_setEventWheel(wheel, -3);
    r = encodeRemoteEvent(wheel, 1000, 1000, nullptr);
    // A wheel record has 16 bits for the modifiers, with the turn right behind them at 7. The
    // position is at 9, as in a touch: 100 of 1000 is 1000 ten-thousandths.
    EXPECT_EQ(field16(r, 5), 0x1234);
    EXPECT_EQ(field16(r, 7), -3);
    EXPECT_EQ(field16(r, 9), 1000);

    // A key without a wire code goes as 0 and is named; key 0 is not.
    r = encodeRemoteEvent(makeEvent(CP_EVENT_KEYDOWN, 200, 0), 1024, 768, &unknown);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(unknown, 200);
    encodeRemoteEvent(makeEvent(CP_EVENT_KEYUP, 0, 0), 1024, 768, &unknown);
    // The 200 left by the call before is overwritten, so a caller may use one variable for many
    // events.
    EXPECT_EQ(unknown, 0);
    // Other types carry their type alone; a screen of no size gives no positions.
    r = encodeRemoteEvent(makeEvent(CP_EVENT_SYSTEM, 5, 77, 640, 480), 1024, 768, nullptr);
    // The braces fill the other bytes with 0, so this comparison also proves that the code,
    // modifiers and position were left out.
    EXPECT_EQ(r, (RemoteRecord{11}));
    EXPECT_EQ(field16(encodeRemoteEvent(makeEvent(CP_EVENT_TOUCHDOWN, 1, 1, 5, 5), 0, 0, nullptr), 9), 0);
}

TEST(RemoteRecord, ReceivedRecordsReplayAtTheReceiversSize)
{
    // The receiver's screen is twice the sender's in both directions, so positions and movements
    // must come back doubled.
    const CP_EVENT sent[] = {makeEvent(CP_EVENT_TOUCHDOWN, 300, 1, 512, 384),
                             makeEvent(CP_EVENT_TOUCHMOVE, 300, 0, 256, 192, 4, -4),
                             makeEvent(CP_EVENT_KEYDOWN, 'Q', CP_MOD_SHIFT),
                             makeEvent(CP_EVENT_KEYUP, CP_KEY_F1 + 3, 0), charEvent(0x1F600)};
    for (const CP_EVENT& e : sent) {
        CP_EVENT got = {};
        ASSERT_TRUE(decodeRemoteEvent(encodeRemoteEvent(e, 1024, 768, nullptr), 2048, 1536, &got)) << e.type;
        EXPECT_EQ(got.type, e.type);
        EXPECT_EQ(got.code, e.code);
        EXPECT_EQ(got.mods, e.mods);
        if (e.type == CP_EVENT_CHAR) {
            EXPECT_EQ(cp_eventChar(got), cp_eventChar(e));
        } else {
            EXPECT_EQ(got.x, 2 * e.x);
            EXPECT_EQ(got.y, 2 * e.y);
            // The decoder has to round here: a movement of 4 travels as 39 ten-thousandths, and 39
            // of 2048 is 7.99. Cutting it off would give 7 instead of 8.
            EXPECT_EQ(got.dx, 2 * e.dx);
            EXPECT_EQ(got.dy, 2 * e.dy);
        }
    }
}

TEST(RemoteRecord, RecordsThatMeanNothingHereAreRefused)
{
    // Bytes that are not listed stay 0, so each case spells out just the start of its record.
    auto record = [](std::initializer_list<uint8_t> head) {
        RemoteRecord r{};
        std::copy(head.begin(), head.end(), r.begin());
        return r;
    };
    const RemoteRecord refused[] = {
        record({0}),     // no event
        record({11, 5}), // a system event: never from outside
        record({255}),
        record({1, 0}),                                   // a key without a code
        record({2, 7}),                                   // a wire code of no key
        record({3, 65, 0, 0, 0, 0, 0, 0, 0, 0}),          // a character of 0
        record({3, 65, 0, 0, 0, 0, 0x00, 0xD8, 0, 0}),    // a surrogate
        record({3, 65, 0, 0, 0, 0, 0x00, 0x00, 0x11, 0}), // beyond Unicode
    };
    for (const RemoteRecord& r : refused) {
        CP_EVENT e = {};
        EXPECT_FALSE(decodeRemoteEvent(r, 1024, 768, &e)) << int(r[0]) << " " << int(r[1]);
    }
    // Positions far outside the screen stay within 16 bits; modifier bits the game does not
    // have are dropped.
    CP_EVENT e = {};
    // The position bytes read as 32767 and -32767. On a screen of 30000 that makes 98301 and
    // -98301, which must be held at the ends of the 16-bit range instead of wrapping.
    ASSERT_TRUE(decodeRemoteEvent(record({8, 1, 0, 0, 0, 1, 0, 0, 0, 0xff, 0x7f, 0x01, 0x80}), 30000, 30000, &e));
    EXPECT_EQ(e.x, INT16_MAX);
    EXPECT_EQ(e.y, INT16_MIN);
    ASSERT_TRUE(decodeRemoteEvent(record({1, 65, 0xff, 0xff, 0xff, 0xff}), 1024, 768, &e));
    EXPECT_EQ(e.mods, CP_MOD_SHIFT | CP_MOD_CONTROL | CP_MOD_ALT | CP_MOD_NUMLOCK | CP_MOD_CAPSLOCK);
}

// A forwarder and a listener in this process, over a real TCP connection.
class RemoteInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view must be in place before the screen is measured, so that the tests run at its
        // 1024 x 768.
        cp_setGLView(&view);
        cp_measureScreen();
        ASSERT_TRUE(listener.Listen("127.0.0.1", "0"));
        // Port 0 asks the system for a free one, so the real number can be read only after Listen.
        port = std::to_string(listener.GetPort());
    }
    void TearDown() override
    {
        // The sender stops before the receiver, so it does not see its connection break. The view
        // is a member of this fixture, so the global pointer to it is cleared before it is
        // destroyed.
        forwarder.Stop();
        listener.Stop();
        cp_setGLView(nullptr);
    }

    // What arrives within the time, at most count events.
    std::vector<CP_EVENT> Receive(size_t count, int timeoutMs = 10000)
    {
        std::vector<CP_EVENT> got;
        // Returns early with fewer events when the time is up, so callers check the size before
        // indexing. Events beyond count stay with the listener for the next call.
        for (int waited = 0; got.size() < count && waited < timeoutMs; waited += 5) {
            CP_EVENT e;
            while (got.size() < count && listener.Poll(&e))
                got.push_back(e);
            cp_sleep(5);
        }
        return got;
    }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
    SizedGlView view{1024, 768};
    EventListener listener;
    EventForwarder forwarder;
    std::string port;
};

TEST_F(RemoteInput, EventsSentWhileConnectingArriveInOrder)
{
    // True means only that the attempt has begun; it may still fail later. Events sent in the
    // meantime have to wait for the connection and keep their order.
    ASSERT_TRUE(forwarder.Connect("127.0.0.1", port.c_str()));
    EXPECT_TRUE(forwarder.IsRunning());
    for (int i = 0; i < 20; ++i)
        forwarder.Send(makeEvent(CP_EVENT_TOUCHMOVE, 256, 0, 10 * i, 0));
    const std::vector<CP_EVENT> got = Receive(20);
    ASSERT_EQ(got.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(got[size_t(i)].x, 10 * i) << i;
    EXPECT_NE(Log().find("EventListener: 127.0.0.1:"), std::string::npos) << Log();
}

TEST_F(RemoteInput, TheStopKeyAndPasswordsStayHere)
{
    static bool passwordFocused = false;
    forwarder.SetStopKey(244);
    // The flag is static so that the lambda can read it without a capture.
    forwarder.SetPasswordQuery([] { return passwordFocused; });
    ASSERT_TRUE(forwarder.Connect("127.0.0.1", port.c_str()));
    forwarder.Send(makeEvent(CP_EVENT_KEYDOWN, 244, 0)); // F4 down and up: not sent
    forwarder.Send(makeEvent(CP_EVENT_KEYUP, 244, 0));
    forwarder.Send(charEvent('x', 244)); // a character is, whatever its code
    // The flag changes between calls to Send, so the password query has to be asked for each event
    // as it is sent. Asked later, it could give the answer for another moment.
    passwordFocused = true;
    forwarder.Send(makeEvent(CP_EVENT_KEYDOWN, 'S', 0)); // typed into a password field: not sent
    forwarder.Send(charEvent('s', 'S'));
    forwarder.Send(makeEvent(CP_EVENT_TOUCHDOWN, 256, 1, 100, 100)); // pointing still is
    passwordFocused = false;
    forwarder.Send(makeEvent(CP_EVENT_KEYDOWN, 'A', 0));
    const std::vector<CP_EVENT> got = Receive(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, CP_EVENT_CHAR);
    EXPECT_EQ(cp_eventChar(got[0]), uint32_t('x'));
    EXPECT_EQ(got[1].type, CP_EVENT_TOUCHDOWN);
    EXPECT_EQ(got[2].type, CP_EVENT_KEYDOWN);
    EXPECT_EQ(got[2].code, 'A');
    // Receive stopped at three events, so a fourth that slipped through would go unnoticed without
    // this short extra wait.
    EXPECT_TRUE(Receive(1, 200).empty());
}

TEST_F(RemoteInput, AFailedConnectionStopsForwarding)
{
    // The receiver goes away: writing fails, the forwarder stops and sends nothing more.
    ASSERT_TRUE(forwarder.Connect("127.0.0.1", port.c_str()));
    forwarder.Send(makeEvent(CP_EVENT_KEYDOWN, 'A', 0));
    // An event that arrives proves that the connection stands, so the failure below comes from
    // writing and not from connecting.
    ASSERT_EQ(Receive(1).size(), 1u);
    listener.Stop();
    // A write can still succeed after the other side has closed, since TCP reports the loss later.
    // The loop therefore keeps sending, for about ten seconds at most.
    for (int i = 0; i < 2000 && forwarder.IsRunning(); ++i) {
        forwarder.Send(makeEvent(CP_EVENT_TOUCHMOVE, 256, 0, 1, 1));
        cp_sleep(5);
    }
    EXPECT_FALSE(forwarder.IsRunning());
    EXPECT_NE(Log().find("EventForwarder: Write failed - "), std::string::npos) << Log();
    forwarder.Send(makeEvent(CP_EVENT_KEYDOWN, 'A', 0)); // dropped without a word
    // Nobody listens on that port now: the connect itself fails.
    ASSERT_TRUE(forwarder.Connect("127.0.0.1", port.c_str()));
    // Connect returned true, and the refusal is noticed in the background, so the test waits for
    // the forwarder to stop by itself.
    for (int i = 0; i < 2000 && forwarder.IsRunning(); ++i)
        cp_sleep(5);
    EXPECT_FALSE(forwarder.IsRunning());
    EXPECT_NE(Log().find("Connect failed: "), std::string::npos) << Log();
    // An address that does not resolve fails at once.
    EXPECT_FALSE(forwarder.Connect("127.0.0.1", "no-such-service"));
    EXPECT_FALSE(forwarder.IsRunning());
    EXPECT_NE(Log().find("Unable to connect: "), std::string::npos) << Log();
}

TEST_F(RemoteInput, TheListenerTakesOneSenderAfterAnother)
{
    // The same two objects serve both rounds, so each must be ready again after Stop. The second
    // round sends 'B', which would expose an event left over from the first.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(forwarder.Connect("127.0.0.1", port.c_str()));
        forwarder.Send(makeEvent(CP_EVENT_KEYDOWN, 'A' + round, 0));
        const std::vector<CP_EVENT> got = Receive(1);
        ASSERT_EQ(got.size(), 1u) << round;
        EXPECT_EQ(got[0].code, 'A' + round);
        forwarder.Stop();
    }
    EXPECT_FALSE(EventListener().Listen("not-an-address", "0"));
    // 70000 is above 65535, the highest TCP port, and must be refused instead of being cut down to
    // 16 bits.
    EXPECT_FALSE(EventListener().Listen("127.0.0.1", "70000"));
}

} // namespace
