// The screenshot export: one picture of the running game for each of a list of device screen
// sizes, each taken after the video mode was switched to that size and the game drew a frame,
// saved as PNG files in a new numbered folder; the video mode is restored at the end. While an
// export runs, input other than system events is swallowed and the console and the pointer are
// hidden.
#pragma once

#include <set>
#include <string>

struct CommonExportDevice {
    std::string name;
    int width = 0;
    int height = 0;
    bool operator<(const CommonExportDevice& other) const;
};

// Reads the device list: lines of name, width, height (comma separated, '"' quotes, '\'
// escapes). A file that cannot be read gives the built-in list of seven devices; bad lines are
// logged and skipped. The entry with the empty name (256 x 256) is always there.
void readCommonExportScreenshotsList(const char* file);
const std::set<CommonExportDevice>& getCommonExportDevices();
bool isCommonExportConfigured();
// One line of the device list; false when it does not describe a device.
bool parseCommonExportDevice(const std::string& line, CommonExportDevice* device);

// Off at start-up; without it an export never starts.
void setCommonExportScreenshotsEnabled(bool on);
// Into the first free numbered folder below base/name (base null: the console's current
// directory). Nothing happens without the switch or a name; a name leaving the base is refused.
void startCommonExportScreenshots(const char* name, const char* base);
bool isCommonExportRunning();
int getCommonExportState();

// The frame's steps: the per-frame work, the resize hook and the end of the common drawing.
void doCommonExportScreenshots();
void onCommonExportResized();
void captureCommonExportScreenshot();
