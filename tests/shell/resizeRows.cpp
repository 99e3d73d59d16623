/*
 * Plays one row of a resize table as up to two headless game runs and compares their last
 * pictures. Steps turns taps and drags given in design coordinates into script lines for the
 * window size in force at their frame, so one step function serves both the resized run and the
 * fresh start. checkRow writes both scripts to event files, runs the game on them, then checks
 * exit status, log and pixels through gtest expectations, which record a failure and let the rest
 * go on.
 */
#include "resizeRows.h"

#include "support/Sanitized.h"

#include <algorithm>
#include <cstdlib>

namespace resize_rows {

Steps::Steps(const std::vector<Sized>& sizes) : sizes(sizes)
{
    // Starts at 1 because the first size is no event: the run gets it through --size. A list of
    // one size therefore adds no line.
    for (size_t i = 1; i < sizes.size(); ++i)
        script.Line(std::to_string(sizes[i].frame) + " SYSTEM VIDEO_MODE_CHANGED 0 " +
                    std::to_string(sizes[i].size.width) + " " + std::to_string(sizes[i].size.height) + " 0 0");
}

// The last entry whose frame is not after the given one wins, so sizes must be in ascending frame
// order. A resize counts from its own frame on.
Steps::Point Steps::ScreenPoint(int frame, double designX, double designY) const
{
    Size size = sizes[0].size;
    for (const Sized& sized : sizes)
        if (sized.frame <= frame)
            size = sized.size;
    // The smaller ratio makes the whole design screen fit, and the rest is split into equal
    // margins. At 640 x 360 the scale is min(0.8, 0.75) = 0.75 and the side margin (640 - 600) / 2
    // = 20, so design point (400, 150) lands on (320, 112), the fraction cut off.
    const double scale = std::min(size.width / 800.0, size.height / 480.0);
    return {int((size.width - 800 * scale) / 2 + designX * scale), int((size.height - 480 * scale) / 2 + designY * scale)};
}

Steps& Steps::Tap(int frame, double designX, double designY)
{
    const Point at = ScreenPoint(frame, designX, designY);
    script.Line(tapEvents(frame, at.x, at.y));
    return *this;
}

Steps& Steps::Drag(int frame, double fromX, double fromY, double toX, double toY)
{
    // Each touch is converted at its own frame, so a drag that spans a resize still follows the
    // design points.
    auto touch = [&](int at, const char* kind, double x, double y) {
        const Point point = ScreenPoint(at, x, y);
        script.Line(std::to_string(at) + " " + kind + " 256 1 " + std::to_string(point.x) + " " +
                    std::to_string(point.y) + " 0 0");
    };
    touch(frame, "TOUCHDOWN", fromX, fromY);
    touch(frame + 2, "TOUCHMOVE", (fromX + toX) / 2, (fromY + toY) / 2);
    touch(frame + 4, "TOUCHMOVE", toX, toY);
    touch(frame + 6, "TOUCHUP", toX, toY);
    return *this;
}

Steps& Steps::Key(int frame, const char* key)
{
    script.Key(frame, key);
    return *this;
}

Steps& Steps::Command(int frame, const std::string& line)
{
    script.ConsoleKey(frame).Type(frame + 2, line).Key(frame + 3, "RETURN");
    return *this;
}

namespace {

// The sanitized game runs only the resized run of each row: there the table looks for what only
// the sanitizers see (a crash, an error line of a resize). The pixels of a start at the final size
// are compared in the build without them, so the sanitized run leaves that start out.
constexpr bool kComparedWithAStart = !kSanitized;

std::string runOptions(const Row& row, const std::string& eventsFile, const std::string& shot, const Size& size)
{
    return "--headless --seed 3 --scene " + std::string(row.scene) + " --size " + size.Name() + " --frames " +
           std::to_string(row.frames) + " --events " + eventsFile + " --screenshot " + shot + " " + row.options;
}

} // namespace

std::string checkRow(const Row& row, const std::string& name, const TempFolders& folders, const std::string& saveFolder)
{
    const std::string what = std::string(row.scene) + ", " + row.what;
    const Size& first = row.sizes[0];
    const Size& last = row.sizes.back();
    unsetenv("KELVADOR_DATA");
    setenv("KELVADOR_SAVE_DIR", saveFolder.c_str(), 1);
    for (const auto& [key, value] : row.environment)
        setenv(key, value.c_str(), 1);

    // With the default firstResize of 50 this is 62; row.frames must reach past it for the last
    // size to be drawn.
    const int secondResize = row.firstResize + 12;
    // Reads sizes[1], so a row needs at least two sizes.
    Steps resized({{0, first}, {row.firstResize, row.sizes[1]}, {secondResize, last}});
    row.steps(resized);
    Steps fresh({{0, last}});
    row.steps(fresh);

    const std::string resizedEvents = folders.Temp(name + "-resized.events"),
                      freshEvents = folders.Temp(name + "-fresh.events");
    const std::string resizedShot = folders.Temp(name + "-resized.png"), freshShot = folders.Temp(name + "-fresh.png");
    writeTextFile(resizedEvents, resized.script.Text());
    writeTextFile(freshEvents, fresh.script.Text());
    const std::string logFile = saveFolder + "/log.txt";
    std::string log;
    if (kComparedWithAStart) {
        EXPECT_EQ(runGame(runOptions(row, freshEvents, freshShot, last)), 0) << what;
        // Read before the resized run, which writes its log to the same path.
        log = readTextFile(logFile);
        if (row.betweenRuns)
            row.betweenRuns();
    }
    EXPECT_EQ(runGame(runOptions(row, resizedEvents, resizedShot, first)), 0) << what;
    const std::string resizedLog = readTextFile(logFile);
    for (const auto& entry : row.environment)
        unsetenv(entry.first);

    for (const char* error : {"texture handle is -1", "which is not a live texture"})
        EXPECT_EQ(resizedLog.find(error), std::string::npos) << what << ": " << error;
    // Shows that the resize to the last size really took place, which equal pixels alone would not
    // tell.
    EXPECT_NE(resizedLog.find("Screen art: made again for a " + std::to_string(last.width) + " x " +
                              std::to_string(last.height) + " screen"),
              std::string::npos)
        << what << "\n"
        << resizedLog;
    // Without the fresh run there is no baseline picture to load.
    if (!kComparedWithAStart)
        return resizedLog;

    const Picture shot = loadPicture(resizedShot), baseline = loadPicture(freshShot);
    EXPECT_EQ(baseline.width, last.width) << what;
    EXPECT_EQ(shot.width, last.width) << what;
    const debug_tool_runs::Changed changed =
        debug_tool_runs::countChanged(shot, baseline, 0, 0, last.width - 1, last.height - 1);
    EXPECT_EQ(changed.inside, 0) << what << ": pixels unlike a start at " << last.Name();
    return log;
}

} // namespace resize_rows
