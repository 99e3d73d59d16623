/*
 * Runs the busy spinner from one state object: configuration, then the lookup of the first frame,
 * then show, update and draw. The frames are consecutive images of the chosen bank, so a frame is
 * found by adding its number to the first index. An automatic position is worked out when the
 * spinner is shown and then kept, so a later change of the screen needs another show to move it.
 */
#include "commonSpinner.h"

#include "commonBanks.h"
#include "commonSheets.h"
#include "common/commonState.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Spinner {
    bool configured = false;
    int bank = 0;
    std::string firstImage;
    int frames = 0;
    double frameTime = 0;
    // Negative until the first frame has been looked up; frameImage then answers null and nothing
    // is placed or drawn.
    int firstIndex = -1;
    bool shown = false;
    double accumulator = 0;
    int frame = 0;
    int x = -1;
    int y = -1;
};

Spinner g_spinner;

const BankFile& spinnerBank()
{
    return g_spinner.bank == 1 ? getCommonMultiresBank() : getCommonNativeBank();
}

const Image* frameImage(int frame)
{
    if (g_spinner.firstIndex < 0)
        return nullptr;
    return spinnerBank().GetImageAt(uint32_t(g_spinner.firstIndex + frame));
}

// Top right, 5 design units inside the visible screen and the safe area. This platform shows
// no advertising banner for it to keep clear of.
void placeAutomatically()
{
    const Image* image = frameImage(0);
    if (!image)
        return;
    const SpriteSheet& sheet = getCommonNativeSheet();
    int left, top, right, bottom;
    getCommonSafeAreaInView(&left, &top, &right, &bottom);
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    // Image pixels become design units by the sheet's scale: a 64 pixel wide image at scale 2 has
    // a half width of 16. With the right edge at 800, x becomes 800 - 16 - 5 = 779, the centre of
    // the image.
    const int halfWidth = int(image->width / sheet.GetScale() / 2);
    const int halfHeight = int(image->height / sheet.GetScale() / 2);
    g_spinner.x = int(std::min(visible.x2, double(right))) - halfWidth - 5;
    const int y0 = int(std::max(visible.y1, double(top)));
    g_spinner.y = y0 + halfHeight + 5;
}

} // namespace

void setCommonSpinner(int bank, const char* firstImage, int frames, double framesPerSecond)
{
    g_spinner.configured = true;
    g_spinner.bank = bank;
    g_spinner.firstImage = firstImage ? firstImage : "";
    g_spinner.frames = frames;
    // A rate of 0 or less is stored as a frame time of 0, which the update takes as a still image.
    g_spinner.frameTime = framesPerSecond > 0 ? 1.0 / framesPerSecond : 0;
}

void initCommonSpinner()
{
    if (!g_spinner.configured) {
        failCommonStep("initSpinner");
        return;
    }
    g_spinner.firstIndex = spinnerBank().GetImageIndex(g_spinner.firstImage.c_str());
    g_spinner.accumulator = 0;
    g_spinner.frame = 0;
    g_spinner.shown = false;
    g_spinner.x = g_spinner.y = -1;
}

void showCommonSpinner(int x, int y)
{
    g_spinner.shown = true;
    g_spinner.accumulator = 0;
    g_spinner.x = x;
    g_spinner.y = y;
    if (x == -1 && y == -1)
        placeAutomatically();
}

void hideCommonSpinner()
{
    g_spinner.shown = false;
}

bool isCommonSpinnerShown()
{
    return g_spinner.shown;
}

// A frame time of 0 would never use the time up.
void updateCommonSpinner(double seconds)
{
    if (!g_spinner.shown || g_spinner.frameTime <= 0 || g_spinner.frames <= 0)
        return;
    g_spinner.accumulator += seconds;
    // Long deltas skip frames and keep the rest: at 8 frames a second, 0.3125 seconds move two
    // frames on and leave 0.0625.
    while (g_spinner.accumulator > g_spinner.frameTime) {
        g_spinner.accumulator -= g_spinner.frameTime;
        g_spinner.frame = (g_spinner.frame + 1) % g_spinner.frames;
    }
}

void drawCommonSpinner()
{
    if (!g_spinner.shown)
        return;
    if (const Image* image = frameImage(g_spinner.frame))
        image->Draw(g_spinner.x, g_spinner.y, 0, 1, 1, 1, 1, 1, 1);
}

int getCommonSpinnerFrame()
{
    return g_spinner.frame;
}

void getCommonSpinnerPosition(int* x, int* y)
{
    *x = g_spinner.x;
    *y = g_spinner.y;
}
