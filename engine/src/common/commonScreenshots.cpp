/*
 * Takes one picture per device size by walking a small state machine across frames.
 * startCommonExportScreenshots picks a free numbered folder and remembers the screen, the console
 * and the pointer. Then doCommonExportScreenshots switches the video mode, the resize hook reports
 * that the graphics followed, one more per-frame step lets them settle, and
 * captureCommonExportScreenshot saves the drawn frame and moves to the next size. After the last
 * size the remembered state is restored. All of it shares g_export, and the device list has to be
 * read before a start.
 */
#include "commonScreenshots.h"

#include "commonConsole.h"
#include "common/art/commonDrawing.h"
#include "commonInput.h"
#include "commonState.h"
#include "commonTiming.h"

#include "core/pathnames.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_display.h"
#include "platform/files/cp_file.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_png.h"
#include "platform/display/cp_screen.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

namespace {

// For each device SET_MODE, WAIT_FOR_GRAPHICS, SETTLE and CAPTURE follow one another; RESTORE
// comes once after the last device and leads back to IDLE.
enum State { IDLE, SET_MODE, WAIT_FOR_GRAPHICS, SETTLE, CAPTURE, RESTORE };

struct Export {
    bool configured = false;
    bool enabled = false;
    std::set<CommonExportDevice> devices;
    std::string directory; // base + "/" + name + "/"
    int counter = 0;
    int state = IDLE;
    // Walks devices while an export runs, so the list must not be read anew until the state is
    // IDLE again: clearing the set would leave this iterator dangling.
    std::set<CommonExportDevice>::const_iterator current;
    int savedWidth = 0;
    int savedHeight = 0;
    int savedFlags = 0;
    bool consoleWasOpen = false;
    bool pointerWasVisible = true;
};

Export g_export;

const CommonExportDevice kDefaultDevices[] = {
    {"iPhone4", 960, 640},    {"iPhone5", 1136, 640}, {"iPhone6", 1334, 750}, {"iPhone6+", 2208, 1242},
    {"iPhoneX", 2436, 1125}, {"iPad", 1024, 768},    {"iPadAir", 2048, 1536},
};

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// Fields split at ',' outside quotes; '\' takes the next character as it is ("\n" a line
// feed). An open quote or a lone escape at the end is malformed.
bool splitFields(const std::string& line, std::vector<std::string>* fields)
{
    // Quotes are dropped and only switch off the splitting, so "a,b",10,20 gives a,b then 10 then
    // 20. Fields are trimmed after unquoting, so blanks at their ends go even inside quotes.
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            if (++i == line.size())
                return false;
            const char next = line[i];
            if (next != '\\' && next != '"' && next != ',' && next != 'n')
                return false;
            field += next == 'n' ? '\n' : next;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields->push_back(trim(field));
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted)
        return false;
    fields->push_back(trim(field));
    return true;
}

// Pads to four digits and grows beyond them: 7 gives 0007, 12345 stays 12345. Even the longest int
// fits the 16 characters.
std::string numbered(int counter)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d", counter);
    return text;
}

} // namespace

// The name decides first, so the entry with the empty name is exported first. Two sizes under one
// name both stay in the set, while exact repeats collapse.
bool CommonExportDevice::operator<(const CommonExportDevice& other) const
{
    return std::tie(name, width, height) < std::tie(other.name, other.width, other.height);
}

bool parseCommonExportDevice(const std::string& line, CommonExportDevice* device)
{
    std::vector<std::string> fields;
    // The name becomes part of a file name, so it must not lead out of the export folder.
    if (!splitFields(line, &fields) || fields.size() < 3 || fields[0].empty() || !isContainedPath(fields[0].c_str()))
        return false;
    // Filled aside, because parseCommonInteger may already have written a number when it refuses
    // the text (12x leaves 12), and the caller's device must stay untouched on failure. Fields
    // past the third are ignored.
    CommonExportDevice parsed;
    parsed.name = fields[0];
    if (!parseCommonInteger(fields[1], &parsed.width) || !parseCommonInteger(fields[2], &parsed.height))
        return false;
    *device = parsed;
    return true;
}

void readCommonExportScreenshotsList(const char* file)
{
    g_export.configured = true;
    g_export.devices.clear();
    std::ifstream in;
    if (file)
        in.open(cp_path(file), std::ios::binary);
    g_export.devices.insert({"", 256, 256});
    if (!in.is_open()) {
        g_export.devices.insert(std::begin(kDefaultDevices), std::end(kDefaultDevices));
        return;
    }
    std::string line;
    // The stream is binary, so a line may end in a carriage return, which the trimming takes off
    // the last field. An empty line has too few fields and is logged like other bad lines.
    while (std::getline(in, line)) {
        CommonExportDevice device;
        if (parseCommonExportDevice(line, &device))
            g_export.devices.insert(device);
        else
            cp_log("Screenshots CSV contains invalid line %s\n", line.c_str());
    }
}

const std::set<CommonExportDevice>& getCommonExportDevices()
{
    return g_export.devices;
}

bool isCommonExportConfigured()
{
    return g_export.configured;
}

void setCommonExportScreenshotsEnabled(bool on)
{
    g_export.enabled = on;
}

bool isCommonExportRunning()
{
    return g_export.state != IDLE;
}

int getCommonExportState()
{
    return g_export.state;
}

void startCommonExportScreenshots(const char* name, const char* base)
{
    if (!g_export.configured) {
        failCommonStep("startCommonExportScreenshots");
        return;
    }
    if (!g_export.enabled || !name || !*name || isCommonExportRunning())
        return;
    if (!isContainedPath(name)) {
        printfCommonConsole("EXPORT FOLDER '%s' MUST STAY INSIDE THE CURRENT DIRECTORY\n", name);
        return;
    }
    std::string baseDirectory;
    if (base) {
        baseDirectory = cp_path(base);
    } else {
        const CommonConsoleLinks* console = getCommonConsoleLinks();
        std::string current = console ? console->currentDirectory() : "";
        if (current.empty() || current.back() != '/')
            current += '/';
        baseDirectory = cp_getSystemPath(console ? console->pathKind() : 0, current.c_str());
    }
    makeDirectories((baseDirectory + "/").c_str(), name);
    const std::string directory = baseDirectory + "/" + cp_path(name) + "/";
    // Only folders already there move the count on: a folder that cannot be made (no parent,
    // no right to write) would fail for every number.
    int counter = 0;
    // With 0000 and 0001 taken, the third round makes 0002 and leaves the loop with counter 2.
    // INT_MAX ends the search before the count could overflow.
    for (;;) {
        const std::string candidate = directory + numbered(counter);
        const bool taken = cp_isDirectory(candidate.c_str());
        if (!taken && cp_makeDirectory(candidate.c_str()))
            break;
        if (!taken || counter == INT_MAX) {
            cp_log("No available directory for export\n");
            return;
        }
        ++counter;
    }
    g_export.directory = directory;
    g_export.counter = counter;
    // One bit each, in the form that cp_setVideoMode takes as flags when RESTORE hands them back.
    g_export.savedFlags = (cp_isFullscreen() ? 1 : 0) | (cp_isResizable() ? 2 : 0) | (cp_isDesktopRes() ? 4 : 0) |
                          (cp_getVsync() ? 8 : 0);
    g_export.savedWidth = cp_getScreenWidth();
    g_export.savedHeight = cp_getScreenHeight();
    g_export.state = SET_MODE;
    g_export.current = g_export.devices.begin();
    g_export.consoleWasOpen = isCommonConsoleOpen();
    setCommonConsoleOpen(false);
    g_export.pointerWasVisible = isCommonPointerVisible();
    hideCommonPointer();
}

void doCommonExportScreenshots()
{
    if (g_export.state == IDLE)
        return;
    // Repeated in each step of an export, so that input and the time spent on switching modes and
    // saving pictures do not reach the game.
    cp_inputReset();
    resetCommonTiming();
    switch (g_export.state) {
    case SET_MODE:
        cp_setVideoMode(g_export.current->width, g_export.current->height, commonState().config.colorDepth, 8);
        pushCommonResizeEvent();
        g_export.state = WAIT_FOR_GRAPHICS;
        break;
    case SETTLE:
        // A draw that falls between the resize and this step finds SETTLE and takes no picture;
        // only a later one does.
        g_export.state = CAPTURE;
        break;
    case RESTORE:
        cp_setVideoMode(g_export.savedWidth, g_export.savedHeight, commonState().config.colorDepth,
                        g_export.savedFlags);
        pushCommonResizeEvent();
        setCommonConsoleOpen(g_export.consoleWasOpen);
        if (g_export.pointerWasVisible)
            showCommonPointer();
        else
            hideCommonPointer();
        g_export.state = IDLE;
        break;
    default:
        break;
    }
}

void onCommonExportResized()
{
    if (g_export.state == WAIT_FOR_GRAPHICS)
        g_export.state = SETTLE;
}

void captureCommonExportScreenshot()
{
    if (g_export.state != CAPTURE)
        return;
    const int width = cp_getScreenWidth();
    const int height = cp_getScreenHeight();
    CP_SNAPSHOT snapshot = {};
    if (cp_3d_getSnapshot(&snapshot)) {
        // With counter 3 the nameless entry becomes 0003.png beside the folder and the others go
        // inside it, as in 0003/iPad_1024x768.png. The size is the one the screen reports, not the
        // one asked for.
        std::string file = g_export.directory + numbered(g_export.counter);
        if (!g_export.current->name.empty())
            file += "/" + g_export.current->name + "_" + std::to_string(width) + "x" + std::to_string(height);
        file += ".png";
        cp_savePNG(file.c_str(), snapshot.width, snapshot.height, snapshot.pitch, snapshot.format, snapshot.pixels,
                   nullptr);
        cp_3d_freeSnapshot();
    } else {
        cp_log("cp_3d_getSnapshot() failed for resolution %i x %i.\n", width, height);
    }
    // Advances after a failed snapshot too, so one failing size cannot hold the export up.
    ++g_export.current;
    g_export.state = g_export.current == g_export.devices.end() ? RESTORE : SET_MODE;
}
