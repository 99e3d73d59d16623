// Rows of the resize tables: a scene in the state a player leaves it in is started at one size,
// grown, shrunk to a third, and compared to the pixel with a start at that third size that took
// the same steps.
#pragma once

#include "debugToolRuns.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace resize_rows {

struct Size {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The sizes of the usual row: small, larger, and a final size between them. The larger one is
// past 1919 pixels wide, where the weapons' icons come from a bank of larger pictures.
constexpr Size kStart = {640, 360}, kLarger = {1920, 1080}, kFinal = {800, 480};

// The steps of a run and the window's sizes over it: taps land on a point of the 800 x 480 design
// screen, which is as large as fits in the size the window has at the tap's frame, and centred.
class Steps {
public:
    struct Sized {
        int frame; // the first frame of the size: 0 for the size the run starts at
        Size size;
    };
    // The window takes each size at its frame.
    explicit Steps(const std::vector<Sized>& sizes);
    Steps& Tap(int frame, double designX, double designY);
    // A finger put down at one point, moved to another over four frames and lifted there.
    Steps& Drag(int frame, double fromX, double fromY, double toX, double toY);
    Steps& Key(int frame, const char* key);
    Steps& Command(int frame, const std::string& line);

    debug_tool_runs::Script script;

private:
    struct Point {
        int x, y;
    };
    Point ScreenPoint(int frame, double designX, double designY) const;

    std::vector<Sized> sizes;
};

struct Row {
    const char* scene; // the scene the run starts in
    const char* what;  // what of it the row shows
    std::string options;
    void (*steps)(Steps&);
    int frames = 90;
    std::vector<Size> sizes = {kStart, kLarger, kFinal};
    // Set for the row's runs only, and removed after them.
    std::vector<std::pair<const char*, std::string>> environment = {};
    // The frame at which the window takes its second size; the third follows 12 frames later.
    int firstResize = 50;
    // Called between the row's two runs: puts back what the first changed outside the game.
    std::function<void()> betweenRuns = {};
};

// Runs the row twice with the save folder given, the second run started at the first size and
// resized, and expects of it an exit status of 0, no error line of the drawing and a last frame
// equal to the first run's, a start at the final size. Answers the first run's log. Against the
// sanitized game only the resized run is made (see kComparedWithAStart), and its log is answered.
std::string checkRow(const Row& row, const std::string& name, const TempFolders& folders, const std::string& saveFolder);

} // namespace resize_rows
