// A quit asked from outside the game (its window closed, Ctrl+Q, a quit signal) reaches the game
// between two frames, never in the middle of one, where the game would end on a frame whose
// picture was presented before anything knew it was the last. A run that keeps its last picture
// (--screenshot) draws and keeps the frames from the quit on, and hands the quit to the game
// once one of them has been presented: a last frame that draws nothing (the first, or one whose
// screen changed size) still leaves the picture before it. A game that presents nothing quits
// all the same after some frames.
#pragma once

#include <atomic>
#include <cstdint>

class QuitBetweenFrames {
public:
    explicit QuitBetweenFrames(void (*requestQuit)()) : requestQuit(requestQuit) {}

    // Any thread.
    void Ask() { asked = true; }
    // Asked, or a quit signal came.
    bool Asked() const;

    // Game thread, at the top of each pass, with the frames the game has run and the drawn
    // frames presented so far: whether this pass's frame is drawn, and its picture kept, for the
    // quit.
    bool BeforePass(uint64_t framesRun, uint64_t framesPresented, bool keepsPicture);

private:
    // The frames a run waits for a presented one before it quits without.
    static constexpr uint64_t kMostFrames = 30;
    void (*requestQuit)();
    std::atomic<bool> asked{false};
    bool seen = false;
    uint64_t framesAtQuit = 0;
    uint64_t presentedAtQuit = 0;
};
