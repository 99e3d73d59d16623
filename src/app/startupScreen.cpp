#include "startupScreen.h"

#include "common/art/commonBumper.h"
#include "common/art/commonDrawing.h"
#include "platform/display/cp_screen.h"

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
    int left = 0, top = 0, right = 0, bottom = 0;
    getCommonSafeArea(&left, &top, &right, &bottom);
    loadCommonBumper(bumperFileFor(cp_getScreenHeight(), firstStart), left + 10, bottom - 40, right - 11, bottom - 38,
                     800, 480);
    drawCommonBumper(10);
}

void showStartupProgress(int progress)
{
    drawCommonBumper(progress);
    if (progress >= 100)
        freeCommonBumper();
}
