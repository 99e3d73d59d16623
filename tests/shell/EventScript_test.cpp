/*
 * Checks the reader of scripted input, which turns lines of text into ScheduledEvents:
 * parseEventLine takes a single line, loadEventScript a whole file. An ordinary line has eight
 * fields: frame, type, code, modifiers, x, y, dx and dy. A PUSH line has a frame and then
 * key=value pairs, and fills the event's push dictionary instead. A line that cannot be read gives
 * false and a reason, which the file reader logs before it goes on with the next line.
 */
#include "EventScript.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

ScheduledEvent parsed(const std::string& line)
{
    // Zeroed because a failed EXPECT_TRUE does not stop the test, and the caller goes on to
    // compare these fields.
    ScheduledEvent s = {};
    std::string error;
    EXPECT_TRUE(parseEventLine(line, &s, &error)) << line << ": " << error;
    return s;
}

} // namespace

TEST(EventScript, NamesReadAsTheNumbersTheyStandFor)
{
    // Both spellings go through the parser and must give the same event. A quoted letter names its
    // key, so 'q' is 81, the code of 'Q'. A character event has its code point in the x column:
    // 'é' is 233. A wheel line's turn moves into the modifiers, sideways in the low half and the
    // other in the high half: 3 and 1 give 1 * 65536 + 3 = 65539, 0 and -2 give -131072, and dx
    // and dy end as 0.
    struct Case {
        const char* symbolic;
        const char* numeric;
    } cases[] = {
        {"3 keydown F5 0 0 0 0 0", "3 1 245 0 0 0 0 0"},
        {"3 KEYUP f12 0 0 0 0 0", "3 2 252 0 0 0 0 0"},
        {"0 KEYDOWN RETURN 0 0 0 0 0", "0 1 10 0 0 0 0 0"},
        {"0 KEYDOWN Escape 0 0 0 0 0", "0 1 27 0 0 0 0 0"},
        {"2 KEYDOWN '=' CONTROL+ALT 0 0 0 0", "2 1 61 480 0 0 0 0"},
        {"2 KEYDOWN 'q' lshift+rcontrol 0 0 0 0", "2 1 81 72 0 0 0 0"},
        {"2 KEYDOWN '5' 0 0 0 0 0", "2 1 53 0 0 0 0 0"},
        {"4 CHAR 0 SHIFT 'é' 0 0 0", "4 3 0 24 233 0 0 0"},
        {"4 char 0 0 '€' 0 0 0", "4 3 0 0 8364 0 0 0"},
        {"5 TOUCHDOWN 256 1 100 200 0 0", "5 8 256 1 100 200 0 0"},
        {"6 touchmove 256 0 -10 20 -3 4", "6 9 256 0 -10 20 -3 4"},
        {"7 SYSTEM RESTART_CLOCK 0 0 0 0 0", "7 11 4 0 0 0 0 0"},
        // A wheel line's movement columns are its turn, sideways and away from the user; the
        // event carries them in the halves of its modifier word.
        {"8 WHEEL 0 0 300 400 0 -2", "8 7 0 -131072 300 400 0 0"},
        {"8 wheel 0 0 1 2 3 1", "8 7 0 65539 1 2 0 0"},
        {"7 SYSTEM video_mode_changed 0 0 0 0 0", "7 11 5 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        const ScheduledEvent a = parsed(c.symbolic);
        const ScheduledEvent b = parsed(c.numeric);
        EXPECT_EQ(a.frame, b.frame) << c.symbolic;
        EXPECT_EQ(a.event.type, b.event.type) << c.symbolic;
        EXPECT_EQ(a.event.code, b.event.code) << c.symbolic;
        EXPECT_EQ(a.event.mods, b.event.mods) << c.symbolic;
        EXPECT_EQ(a.event.x, b.event.x) << c.symbolic;
        EXPECT_EQ(a.event.y, b.event.y) << c.symbolic;
        EXPECT_EQ(a.event.dx, b.event.dx) << c.symbolic;
        EXPECT_EQ(a.event.dy, b.event.dy) << c.symbolic;
    }
}

TEST(EventScript, LinesThatAreNoEventsAreRefused)
{
    // Two of the numbers lie just outside what a field can hold: 40000 is above 32767, the largest
    // signed 16-bit value, and 2147483648 is one more than the largest signed 32-bit value.
    const char* bad[] = {
        "6 1 65",                            // too few fields
        "6 1 65 0 0 0 0 0 9",                // too many
        "-1 1 65 0 0 0 0 0",                 // a pass before the first
        "x 1 65 0 0 0 0 0",                  //
        "5 99 0 0 0 0 0 0",                  // no such type
        "5 0 0 0 0 0 0 0",                   //
        "5 KEYPRESS 65 0 0 0 0 0",           //
        "5 KEYDOWN F13 0 0 0 0 0",           // no such key
        "5 KEYDOWN BANANA 0 0 0 0 0",        //
        "5 KEYDOWN 'ab' 0 0 0 0 0",          // one character only
        "5 TOUCHDOWN RETURN 0 0 0 0 0",      // key names only for keys
        "5 KEYDOWN 65 SHIFT+ 0 0 0 0",       // a dangling '+'
        "5 KEYDOWN 65 HYPER 0 0 0 0",        // no such modifier
        "5 TOUCHDOWN 256 1 40000 0 0 0",     // beyond 16 bits
        "5 TOUCHDOWN 256 1 12x 0 0 0",       // trailing garbage
        "5 CHAR 0 0 'xy' 0 0 0",             //
        "5 CHAR 0 0 '\xff' 0 0 0",           // not UTF-8
        "5 KEYDOWN 2147483648 0 0 0 0 0",    // beyond 32 bits
    };
    for (const char* line : bad) {
        ScheduledEvent s;
        std::string error;
        EXPECT_FALSE(parseEventLine(line, &s, &error)) << line;
        // The reason must be filled in, as it is what the log shows for a skipped line.
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(EventScript, ReadsAFileAndLogsTheLinesItSkips)
{
    TempFolders folders;
    writeTextFile(folders.Temp("events.txt"), "# pass type code mods x y dx dy\n"
                                              "3 TOUCHDOWN 256 1 100 200 0 0\n"
                                              "\n"
                                              "   # indented comment\n"
                                              "4 CHAR 0 0 233 0 0 0\n"
                                              "5 99 0 0 0 0 0 0\n");
    const auto events = loadEventScript(folders.Temp("events.txt"));
    // The lines at frames 3 and 4 remain; the malformed one costs only itself, not the file.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 3u);
    EXPECT_EQ(events[0].event.type, CP_EVENT_TOUCHDOWN);
    EXPECT_EQ(events[0].event.x, 100);
    EXPECT_EQ(events[1].event.type, CP_EVENT_CHAR);
    EXPECT_EQ(cp_eventChar(events[1].event), 233u);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("line 6 is malformed and skipped: \"99\" is no event type"),
              std::string::npos);
    // A missing file is an empty script, not a failure.
    EXPECT_TRUE(loadEventScript(folders.Temp("missing.txt")).empty());
}

// This machine has no notification service: a push line stands in for one.
TEST(EventScript, PushLinesHoldANotificationAsTheServiceHandsItOver)
{
    ScheduledEvent s;
    std::string error;
    ASSERT_TRUE(parseEventLine("12 PUSH m=abc t=4 alert=\"Bob played his turn.\" badge=2 ls=", &s, &error)) << error;
    EXPECT_EQ(s.frame, 12u);
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_TRUE(s.push);
    const CP_PUSH_DICT& push = *s.push;
    ASSERT_EQ(push.size(), 4u);
    EXPECT_EQ(push[0].first, "m");
    EXPECT_EQ(std::get<std::string>(push[0].second.value), "abc");
    // Values stay text even when they look like numbers; badge is the exception and becomes a
    // double.
    EXPECT_EQ(std::get<std::string>(push[1].second.value), "4");
    EXPECT_EQ(push[2].first, "ls");
    // An empty value after '=' is kept as an empty string, whereas a key with no '=' is refused
    // below.
    EXPECT_EQ(std::get<std::string>(push[2].second.value), "");
    // alert and badge are gathered in a nested dictionary under "aps", which comes after the plain
    // keys, so ls moves ahead of them although it was written last.
    ASSERT_EQ(push[3].first, "aps");
    const CP_PUSH_DICT& aps = *std::get<std::shared_ptr<CP_PUSH_DICT>>(push[3].second.value);
    ASSERT_EQ(aps.size(), 2u);
    EXPECT_EQ(std::get<std::string>(aps[0].second.value), "Bob played his turn.");
    EXPECT_EQ(std::get<double>(aps[1].second.value), 2);

    // A single bad pair refuses the whole line: "m a=b" fails although a=b is well formed.
    for (const char* bad : {"-1 PUSH m=a", "x PUSH m=a", "5 PUSH m", "5 PUSH =a", "5 PUSH m a=b",
                            "5 PUSH alert=\"open", "5 PUSH badge=two"}) {
        EXPECT_FALSE(parseEventLine(bad, &s, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}
