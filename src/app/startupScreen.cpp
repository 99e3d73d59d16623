#include "startupScreen.h"

#include "common/art/commonBumper.h"
#include "common/art/commonDrawing.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/input/cp_input.h"

namespace {

bool g_firstStart = false;

void loadStartupPicture()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getCommonSafeArea(&left, &top, &right, &bottom);
    loadCommonBumper(bumperFileFor(cp_getScreenHeight(), g_firstStart), left + 10, bottom - 40, right - 11, bottom - 38,
                     800, 480);
}

// The window took another size during start-up: the start-up screen takes it at once, with the
// picture and the bar for that size. The size stays queued for the first frame, which makes the
// art loaded before it again and lays the screens out, as at any other time.
void followTheWindow()
{
    CP_EVENT size;
    if (!cp_waitingVideoModeChange(&size) || (size.x == cp_getScreenWidth() && size.y == cp_getScreenHeight()))
        return;
    cp_setOutsideVideoMode(size.x, size.y, 32);
    cp_log("Start-up screen: shown again on a %i x %i screen\n", cp_getScreenWidth(), cp_getScreenHeight());
    loadStartupPicture();
}

} // namespace

const char* bumperFileFor(int screenHeight, bool firstStart)
{
    if (screenHeight < 512)
        return firstStart ? "bumper_first_320.png" : "bumper_320.png";
    if (screenHeight < 640)
        return firstStart ? "bumper_first_512.png" : "bumper_512.png";
    if (screenHeight < 1024)
        return firstStart ? "bumper_first_640.png" : "bumper_640.png";
    return firstStart ? "bumper_first_1024.png" : "bumper_1024.png";
}

void showStartupScreen(bool firstStart)
{
    g_firstStart = firstStart;
    loadStartupPicture();
    drawCommonBumper(10);
}

void showStartupProgress(int progress)
{
    if (progress < 100)
        followTheWindow();
    drawCommonBumper(progress);
    if (progress >= 100)
        freeCommonBumper();
}
