// Drains the input ring into a list, for tests of the producers.
#pragma once

#include "platform/input/cp_input.h"

#include <gtest/gtest.h>
#include <vector>

// Takes events until cp_getEvent has no more, so a second call returns just what was pushed since
// the first.
inline std::vector<CP_EVENT> drainEvents()
{
    std::vector<CP_EVENT> events;
    CP_EVENT e;
    while (cp_getEvent(&e))
        events.push_back(e);
    return events;
}

struct Expected {
    int type;
    int code;
    int mods;
    uint32_t ch; // character events only
};

inline void expectEvents(const std::vector<CP_EVENT>& got, const std::vector<Expected>& want)
{
    // A wrong count leaves this function before the loop can index past the end of got; the
    // calling test itself goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << "event " << i;
        // Character events are compared by character and not by code, so their expected code can
        // stay 0.
        if (want[i].type == CP_EVENT_CHAR) {
            EXPECT_EQ(cp_eventChar(got[i]), want[i].ch) << "event " << i;
        } else {
            EXPECT_EQ(got[i].code, want[i].code) << "event " << i;
        }
        EXPECT_EQ(got[i].mods, want[i].mods) << "event " << i;
    }
}
