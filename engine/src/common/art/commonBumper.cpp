#include "commonBumper.h"

#include "commonDrawing.h"
#include "commonFonts.h"
#include "commonVector.h"
#include "commonSheets.h"

#include "core/imageSource.h"
#include "core/math/fitLayout.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/Image.h"
#include "graphics/vector/VGrafx.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <string>

namespace {

struct Bumper {
    Image picture;
    // The file read at the first frame drawn, so a run that leaves its start-up unseen does
    // not decode it.
    std::string file;
    int texture = -1;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int progress = 0;
};
Bumper g_bumper;

// The bytes of a texture: red, green, blue and alpha.
const PixelFormat kTextureFormat = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);

// Textures are powers of two: the picture goes into the top left of the smallest that holds it.
int makeTexture(const Image& picture)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0)
        return -1;
    int width = 1, height = 1;
    while (width < picture.width)
        width *= 2;
    while (height < picture.height)
        height *= 2;
    const int texture = cp_3d_createTexture(nullptr, width, height);
    if (texture < 0)
        return -1;
    // Rows without padding go up in one piece.
    if (picture.pitch == picture.width * 4)
        cp_3d_updateTexture(texture, picture.pixels, picture.width, picture.height, 0, 0);
    else
        for (int y = 0; y < picture.height; ++y)
            cp_3d_updateTexture(texture, picture.pixels + size_t(y) * size_t(picture.pitch), picture.width, 1, 0, y);
    return texture;
}

// The pictures come in a few shapes only: one that leaves the screen's sides or top and
// bottom bare is drawn larger, about its centre, until it covers the whole screen. A picture
// that covers it already keeps its own size.
double bumperCoverScale(int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return 1;
    const double cover =
        std::max(double(cp_getScreenWidth()) / pictureWidth, double(cp_getScreenHeight()) / pictureHeight);
    return std::max(1.0, cover);
}

void readPicture()
{
    const std::string name = std::move(g_bumper.file);
    g_bumper.file.clear();
    Image& picture = g_bumper.picture;
    if (!picture.Load(name.c_str()) || !picture.Reformat(kTextureFormat)) {
        if (cp_contentFileExists(name.c_str()))
            cp_contentFault(name.c_str(), "Bumper: the start-up picture %s cannot be read\n", name.c_str());
        else
            cp_log("Bumper: the start-up picture %s is not there\n", name.c_str());
        picture.Free();
    } else
        g_bumper.texture = makeTexture(picture);
}

void releaseTexture()
{
    if (g_bumper.texture >= 0)
        cp_3d_freeTexture(g_bumper.texture);
    g_bumper.texture = -1;
}

} // namespace

void loadCommonBumper(const char* file, int x0, int y0, int x1, int y1, int designWidth, int designHeight)
{
    cp_assertGameThread("loadCommonBumper");
    freeCommonBumper();
    int left = 0, top = 0, right = 0, bottom = 0;
    getCommonSafeArea(&left, &top, &right, &bottom);
    const int width = cp_getScreenWidth(), height = cp_getScreenHeight();
    const AspectFitLayout fit =
        fitAspectLayout(width, height, left, top, left, height - bottom, 0, 0, designWidth, designHeight);
    double scale = 1, inverse = 1;
    g_bumper.file = getScaledFilename(file ? file : "", &scale, &inverse, fit.scaleX);
    g_bumper.x0 = x0;
    g_bumper.y0 = y0;
    g_bumper.x1 = x1;
    g_bumper.y1 = y1;
    g_bumper.progress = 0;
}

bool drawCommonBumper(int progress)
{
    cp_assertGameThread("drawCommonBumper");
    Bumper& bumper = g_bumper;
    bumper.progress = std::clamp(progress, 0, 100);
    if (cp_3d_isReady()) {
        if (!bumper.file.empty() && cp_3d_reachesPixels())
            readPicture();
        cp_3d_clear(0, 0, 0, 1);
        if (bumper.texture >= 0) {
            const double scale = bumperCoverScale(bumper.picture.width, bumper.picture.height);
            cp_3d_drawTexture(bumper.texture, 0, 0, bumper.picture.width, bumper.picture.height,
                              cp_getScreenWidth() / 2.0, cp_getScreenHeight() / 2.0, 0, scale, scale, 1, 1, 1, 1);
        }
        const double unit = (bumper.x1 - bumper.x0 - 1) / 100.0;
        cp_3d_fillRect(bumper.x0, bumper.y0, bumper.x0 + int(std::max(unit, unit * bumper.progress)), bumper.y1, 0, 1,
                       0, 1);
        cp_3d_beginFrame();
    }
    return cp_3d_present();
}

int getCommonBumperProgress()
{
    return g_bumper.progress;
}

void freeCommonBumper()
{
    cp_assertGameThread("freeCommonBumper");
    releaseTexture();
    g_bumper.picture.Free();
    g_bumper.file.clear();
}

void reformatCommonBumper()
{
    cp_assertGameThread("reformatCommonBumper");
    // Start-up frees the bumper once a scene runs: every later rebuild of the graphics (a
    // resize, a return from the background) finds none, and there is nothing to make.
    if (!g_bumper.picture.pixels)
        return;
    // The old handle died with the graphics.
    g_bumper.texture = makeTexture(g_bumper.picture);
}

bool showCommonPleaseStandBy(bool clear)
{
    cp_assertGameThread("showCommonPleaseStandBy");
    const CommonFontLinks* fonts = getCommonFontLinks();
    if (cp_3d_isReady()) {
        if (clear)
            cp_3d_clear(0, 0, 0, 1);
        VGrafx& vector = getCommonVectorGraphics();
        const bool sheetTransform = vector.GetUseTransform();
        const double thickness = vector.GetLineThickness();
        vector.SetUseTransform(false);
        const double designWidth = getCommonNativeSheet().GetDesignWidth();
        vector.SetLineThickness(
            std::max(1.0, getCommonLineBrushScale() * cp_getScreenWidth() / (designWidth > 0 ? designWidth : 800)));
        cp_3d_setBlendMode(1);
        if (fonts && fonts->drawNoticeText)
            fonts->drawNoticeText(cp_getScreenWidth() / 2, cp_getScreenHeight() / 2, cp_getScreenWidth() * 0.25,
                                  "^gPLEASE ^fSTAND ^eBY^d...");
        vector.SetUseTransform(sheetTransform);
        vector.SetLineThickness(thickness);
        cp_3d_beginFrame();
    }
    return cp_3d_present();
}
