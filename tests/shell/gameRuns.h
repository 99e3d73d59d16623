// Runs of the real game for the whole-flow tests, and the screenshots they leave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A run that hangs is killed and fails its test: the processor time a run may use, far above
// what a whole seeded match takes (see runProgram for the wall clock).
constexpr int kRunTimeoutSeconds = 120;

// The game with the options, split at blanks; its exit status (-1 when it was killed).
// A run with no display and a frame limit draws only what a test can look at: its last frame
// when it takes a screenshot, else none (see unseenFramesOptions).
int runGame(const std::string& arguments);
// The arguments of such a run: the options split at blanks, with the unseen frames' options.
std::vector<std::string> gameArguments(const std::string& arguments);

// The options that leave out the rasterising of the frames a headless run with these options
// shows nobody (--draw-from): every frame before the last when it takes a screenshot, else
// every frame. Nothing for a window, a run without a frame limit or one that says itself.
std::vector<std::string> unseenFramesOptions(const std::vector<std::string>& argv);

// The options that start a run in a real match: the scene "GAME" with a match file, written to
// the path given, of a hot-seat match on the default terrain whose players hold a few weapons.
std::string localMatchOptions(const std::string& matchFile);

// A tap at a point of the screen for an event file: down at the frame, up two frames later.
std::string tapEvents(int frame, int x, int y);

// A picture's 32-bit pixels; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[size_t(y * pitch + x * 4)]; }
};

Picture loadPicture(const std::string& path);

// The pixels of a rectangle for which the test holds.
template <typename Test>
int countPixels(const Picture& picture, int x1, int y1, int x2, int y2, Test test)
{
    int count = 0;
    for (int y = y1; y <= y2 && y < picture.height; ++y)
        for (int x = x1; x <= x2 && x < picture.width; ++x)
            count += test(picture.At(x, y), x, y) ? 1 : 0;
    return count;
}
