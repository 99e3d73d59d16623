/*
 * Drives an MTouch tracker with hand-made platform events and checks the list of touches it keeps.
 * Events go in through feed, Update then moves time forward in steps of 1/60 second, and listed
 * turns the result into text to compare. An ended touch stays in the list until a step removes it,
 * so the time given to Update decides whether a test still sees it.
 */
#include "common/MTouch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CP_EVENT event(int type, int code, int x, int y, int mods = 0)
{
    CP_EVENT e = {};
    e.type = type;
    e.code = code;
    e.mods = mods;
    // The event holds signed 16-bit coordinates, so -1 keeps the bit pattern that the tracker is
    // expected to report as 65535.
    e.x = int16_t(x);
    e.y = int16_t(y);
    return e;
}

// The touches as "id:x,y" with "!" for an ended one.
std::string listed(const MTouch& tracker)
{
    std::string text;
    for (const MTouch::TOUCH& t : tracker.GetTouches())
        text += std::to_string(t.id) + ":" + std::to_string(t.x) + "," + std::to_string(t.y) + (t.ended ? "!" : "") +
                " ";
    return text;
}

class MTouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker.Reset();
        tracker.SetTouchEvents(true);
        tracker.SetMouseEvents(true);
    }

    // Feeds the events; every one must pass on.
    void feed(const std::vector<CP_EVENT>& events)
    {
        // False is expected for events that become touches and for ignored ones alike.
        for (const CP_EVENT& e : events)
            EXPECT_FALSE(tracker.HandleEvent(e));
    }

    MTouch tracker;
};

} // namespace

// Ids count on across resets, so cases compare ids relative to the first touch of each.
TEST_F(MTouchTest, GestureCases)
{
    struct Case {
        const char* name;
        std::vector<CP_EVENT> events;
        double update;
        std::string expected; // with ids offset by the first id the case gave out
    };
    const Case cases[] = {
        {"down, up, a short update keeps the ended touch",
         {event(CP_EVENT_TOUCHDOWN, 7, 10, 20), event(CP_EVENT_TOUCHUP, 7, 10, 20)},
         0.01,
         "0:10,20! "},
        {"two platform ids get consecutive ids; an unknown id moves nothing",
         {event(CP_EVENT_TOUCHDOWN, 7, 1, 1), event(CP_EVENT_TOUCHDOWN, 9, 2, 2), event(CP_EVENT_TOUCHMOVE, 8, 5, 5),
          event(CP_EVENT_TOUCHMOVE, 9, 3, 4)},
         0,
         "0:1,1 1:3,4 "},
        {"a second down of one platform id begins a new touch and the first never ends",
         {event(CP_EVENT_TOUCHDOWN, 7, 1, 1), event(CP_EVENT_TOUCHDOWN, 7, 2, 2), event(CP_EVENT_TOUCHUP, 7, 2, 2)},
         1,
         "0:1,1 "},
        {"the left button is a touch that follows moves with bit 0 and ends",
         {event(CP_EVENT_BUTTONDOWN, 0, 5, 6, 1), event(CP_EVENT_POINTERMOVE, 0, 50, 60, 0),
          event(CP_EVENT_POINTERMOVE, 0, 7, 8, 1), event(CP_EVENT_BUTTONDOWN, 0, 99, 99, 1),
          event(CP_EVENT_BUTTONUP, 0, 7, 8, 1)},
         0,
         "0:7,8! "},
        {"coordinates are unsigned 16-bit values",
         {event(CP_EVENT_TOUCHDOWN, 1, -1, -2)},
         0,
         "0:65535,65534 "},
        {"other buttons and events are ignored",
         {event(CP_EVENT_BUTTONDOWN, 0, 5, 6, 2), event(CP_EVENT_KEYDOWN, 8, 0, 0), event(CP_EVENT_TOUCHUP, 3, 0, 0)},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One tracker serves all cases, so touches and leftover time of the previous case must go,
        // and both kinds of event are switched on again.
        tracker.Reset();
        tracker.SetTouchEvents(true);
        tracker.SetMouseEvents(true);
        feed(c.events);
        tracker.Update(c.update);
        std::string expected = c.expected;
        // With no touches there is no first id to offset by; the text then stays as written, and a
        // case that expected touches fails.
        if (!tracker.GetTouches().empty()) {
            // Rewrite the case's relative ids with the first id given out.
            const int first = tracker.GetTouches().front().id;
            expected.clear();
            size_t at = 0;
            // Takes one "id:x,y " entry per turn. With a first id of 12, "0:1,1 1:3,4 " becomes
            // "12:1,1 13:3,4 ". Each entry must end in a space, the last one too, because the next
            // position is found from it.
            while (at < c.expected.size()) {
                const size_t colon = c.expected.find(':', at);
                const size_t space = c.expected.find(' ', colon);
                expected += std::to_string(first + std::stoi(c.expected.substr(at, colon - at))) +
                            c.expected.substr(colon, space + 1 - colon);
                at = space + 1;
            }
        }
        EXPECT_EQ(listed(tracker), expected);
    }
}

TEST_F(MTouchTest, StepsRemoveEndedTouchesAndKeepTheRest)
{
    feed({event(CP_EVENT_TOUCHDOWN, 7, 10, 20), event(CP_EVENT_TOUCHUP, 7, 10, 20)});
    // 0.01 is less than a step of 1/60 (about 0.0167), so nothing is removed yet. The second
    // update brings the sum to 0.02, which completes one step and drops the ended touch.
    tracker.Update(0.01);
    ASSERT_EQ(tracker.GetTouches().size(), 1u);
    tracker.Update(0.01);
    EXPECT_TRUE(tracker.GetTouches().empty());

    // The reset must also clear the time left over from above, about 0.0033, or the remainder
    // checked below would be too large.
    tracker.Reset();
    tracker.Update(0.04); // two steps
    EXPECT_NEAR(tracker.GetAccumulator(), 0.04 - 2.0 / 60.0, 1e-12);
}

TEST_F(MTouchTest, SwitchedOffKindsAreNotTrackedAndIdsNeverRepeat)
{
    tracker.SetTouchEvents(false);
    feed({event(CP_EVENT_TOUCHDOWN, 7, 1, 1)});
    EXPECT_TRUE(tracker.GetTouches().empty());
    tracker.SetTouchEvents(true);
    tracker.SetMouseEvents(false);
    // The button comes first and must leave no entry, so the single touch counted next is the
    // finger's.
    feed({event(CP_EVENT_BUTTONDOWN, 0, 1, 1, 1), event(CP_EVENT_TOUCHDOWN, 7, 1, 1)});
    ASSERT_EQ(tracker.GetTouches().size(), 1u);
    const int first = tracker.GetTouches()[0].id;
    tracker.Reset();
    tracker.SetTouchEvents(true);
    feed({event(CP_EVENT_TOUCHDOWN, 7, 1, 1)});
    // Exactly one id further: the reset emptied the list but did not restart the numbering.
    EXPECT_EQ(tracker.GetTouches()[0].id, first + 1);
    // Never black and never white.
    for (int i = 0; i < 50; ++i)
        feed({event(CP_EVENT_TOUCHDOWN, i, 1, 1)});
    // Many touches are made so that the bounds are tried on many colours. A sum of 0 would be
    // black, and 3 white if the channels run to 1.
    for (const MTouch::TOUCH& t : tracker.GetTouches()) {
        const double sum = t.r + t.g + t.b;
        EXPECT_GE(sum, 1);
        EXPECT_LE(sum, 2);
    }
}
