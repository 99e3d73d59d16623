#include "QuitBetweenFrames.h"

#include <gtest/gtest.h>

namespace {

int g_quitRequests = 0;

void countQuitRequest()
{
    ++g_quitRequests;
}

} // namespace

// A quit asked from outside reaches the game at the top of a pass, never in the middle of a
// frame. A run that keeps its last picture draws and keeps the frames from the quit on and hands
// the quit on once one of them was presented; a game that presents nothing gets it after 30
// frames all the same. The frame the game ends on is the one whose pass first hands it on.
TEST(QuitBetweenFrames, AKeptPictureWaitsForAPresentedFrameAndNothingWaitsForEver)
{
    const struct {
        const char* run;
        bool keepsPicture;
        int firstPresented; // the first frame that reaches the screen; -1 for none
        int lastFrame;      // the frame the game ends on, counted from the quit
    } runs[] = {
        {"keeping no picture", false, 0, 0},
        {"every frame presented", true, 0, 1},
        {"the first two frames of a new size", true, 2, 3},
        {"no frame presented", true, -1, 31},
    };
    for (const auto& r : runs) {
        g_quitRequests = 0;
        QuitBetweenFrames quit(countQuitRequest);
        const uint64_t framesBefore = 100;
        EXPECT_FALSE(quit.BeforePass(framesBefore, 7, r.keepsPicture)) << r.run << ": nothing asked yet";
        quit.Ask();
        uint64_t presented = 7;
        int frame = 0;
        for (; frame < 100; ++frame) {
            EXPECT_EQ(quit.BeforePass(framesBefore + uint64_t(frame), presented, r.keepsPicture), r.keepsPicture)
                << r.run << ", frame " << frame;
            if (g_quitRequests > 0)
                break;
            if (r.firstPresented >= 0 && frame >= r.firstPresented)
                ++presented;
        }
        EXPECT_EQ(frame, r.lastFrame) << r.run;
    }
}
