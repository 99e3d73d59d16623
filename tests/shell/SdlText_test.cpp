#include "SdlText.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_Quit(); }

    static void pushKey(SDL_Scancode sc)
    {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    static void pushText(const char* text)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    static SDL_EventType popType()
    {
        SDL_Event e;
        return SDL_PollEvent(&e) ? SDL_EventType(e.type) : SDL_FIRSTEVENT;
    }
};

} // namespace

TEST_F(SdlEvents, APressTakesOnlyTheTextRightBehindIt)
{
    // Shift, then "a" with its text, all queued before the loop gets to them: the shift
    // press has no text of its own and must not take the letter's.
    pushKey(SDL_SCANCODE_A);
    pushText("A");
    EXPECT_EQ(takeTypedText(), U"") << "the letter's key press is still in front of its text";
    EXPECT_EQ(popType(), SDL_KEYDOWN);
    EXPECT_EQ(takeTypedText(), U"A");
    EXPECT_EQ(popType(), SDL_FIRSTEVENT) << "the text was taken from the queue";
}

TEST_F(SdlEvents, InvalidUtf8BecomesReplacementCharacters)
{
    EXPECT_EQ(decodeUtf8("a\xC3\xA9"), U"a\u00E9");
    EXPECT_EQ(decodeUtf8("\xFF" "b"), U"\uFFFD" "b");
}
