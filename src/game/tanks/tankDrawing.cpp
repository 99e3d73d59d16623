// Tanks on screen: the turret frame of the turret's angle, then the body frame of the tilt
// tinted in the tank's colour with its additive overlay, all through the terrain view.
#include "Tank.h"

#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"

#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "scene/ViewScroller.h"

#include <cmath>

namespace {

constexpr int32_t TURRET_FRAMES = 360;
// Tilt per body frame: at 47 degrees DrawBody takes frame 9, as the division is cut to a whole
// number.
constexpr int32_t BODY_FRAME_DEGREES = 5;

// The tank colour table.
const uint8_t kTankColors[10][3] = {{0, 0, 0},    {255, 255, 255}, {250, 0, 0},   {250, 140, 0}, {250, 250, 0},
                                    {100, 250, 0}, {0, 250, 250},  {50, 50, 250}, {140, 60, 250}, {250, 0, 250}};

// A negative first index means the picture was not found in the bank; the null answered for it
// lands in the tank's sprite field, and the draw methods skip that picture.
const Image* frame(int32_t first, int32_t n)
{
    return first < 0 ? nullptr : getCommonNativeBank().GetImageAt(uint32_t(first + n));
}

double screenScale()
{
    const ViewScroller* view = terrainView();
    return view ? view->GetScreenScale() : 1.0;
}

// The terrain position is cut to whole screen pixels before the offset is added, so a fraction in
// the offset survives: screen x 100.7 with offX 0.5 draws at 100.5. Without a terrain view the
// scale is 1.
void drawAt(const Image* image, double terrainX, double terrainY, double offX, double offY, double r, double g,
            double b, double a)
{
    if (!image)
        return;
    const double x = int(terrainToScreenX(terrainX)) + offX;
    const double y = int(terrainToScreenY(terrainY)) + offY;
    image->Draw(x, y, 0, screenScale(), screenScale(), r, g, b, a);
}

} // namespace

void Tank::DrawTurret(double offX, double offY)
{
    // The angle may be negative, and % keeps the sign: -90 stays -90, and adding 360 gives frame
    // 270.
    int32_t n = int32_t(GetRelativeAngle()) % TURRET_FRAMES;
    if (n < 0)
        n += TURRET_FRAMES;
    turretSprite = frame(tankTurretFirstFrame(), n);
    if (!turretSprite)
        return;
    // The turret sits 7 pixels from the base along the body's own up direction. Level (0) gives an
    // angle of -90, so the shift is (0, -7), straight up; a tilt of 90 shifts it 7 pixels to the
    // right.
    const double up = (m_orientation - 90) * PI / 180;
    cp_3d_setBlendMode(1);
    drawAt(turretSprite, turretSprite->width * 0.5 + turretSprite->GetDrawX() + m_x + 7 * std::cos(up) - 49,
           turretSprite->height * 0.5 + turretSprite->GetDrawY() + 1 + m_y + 7 * std::sin(up) - 39, offX, offY, 1, 1, 1,
           1);
}

void Tank::DrawBody(double offX, double offY)
{
    const int32_t n = int32_t(m_orientation / BODY_FRAME_DEGREES);
    bodySprite = frame(tankBodyFirstFrame(), n);
    overlaySprite = frame(tankOverlayFirstFrame(), n);
    // A colour outside 0..9 takes entry 0, so the table is never read past its ends.
    const uint8_t* c = kTankColors[m_color >= 0 && m_color <= 9 ? m_color : 0];
    if (bodySprite) {
        cp_3d_setBlendMode(1);
        drawAt(bodySprite, m_x + (bodySprite->GetDrawX() + bodySprite->width / 2) - 49,
               m_y + (bodySprite->GetDrawY() + bodySprite->height / 2 + 1) - 39, offX, offY, c[0] / 255.0,
               c[1] / 255.0, c[2] / 255.0, 1);
    }
    // The overlay keeps its own colours, and its blend mode must be set after the body is drawn,
    // or the body would get it too.
    if (overlaySprite) {
        cp_3d_setBlendMode(2);
        drawAt(overlaySprite, m_x + (overlaySprite->GetDrawX() + overlaySprite->width / 2) - 49,
               m_y + (overlaySprite->GetDrawY() + overlaySprite->height / 2 + 1) - 39, offX, offY, 1, 1, 1, 1);
    }
}

void Tank::DrawBuried(double offX, double offY)
{
    // Reuses the frames that DrawTurret and DrawBody stored, so drawTanks has to run first; a null
    // frame is skipped. Both are drawn untinted at opacity 0.4.
    if (!UndergroundCheck())
        return;
    cp_3d_setBlendMode(3);
    const double up = (m_orientation - 90) * PI / 180;
    if (turretSprite)
        drawAt(turretSprite, turretSprite->width * 0.5 + turretSprite->GetDrawX() + m_x + 7 * std::cos(up) - 49,
               turretSprite->height * 0.5 + turretSprite->GetDrawY() + 1 + m_y + 7 * std::sin(up) - 39, offX, offY, 1,
               1, 1, 0.4);
    if (bodySprite)
        drawAt(bodySprite, m_x + (bodySprite->GetDrawX() + bodySprite->width / 2) - 49,
               m_y + (bodySprite->GetDrawY() + bodySprite->height / 2 + 1) - 39, offX, offY, 1, 1, 1, 0.4);
}

void drawTanks(double offX, double offY)
{
    cp_assertGameThread("drawTanks");
    SpriteSheet& sheet = getCommonNativeSheet();
    for (int32_t i = 0; i < totalTanks(); ++i) {
        Tank* tank = getTank(i);
        sheet.SetTransformEnabled(false);
        // The turret goes first so that the body covers its foot.
        tank->DrawTurret(offX, offY);
        tank->DrawBody(offX, offY);
    }
    // Switched on regardless of how it stood before the call.
    sheet.SetTransformEnabled(true);
}

void drawBuriedTanks(double offX, double offY)
{
    cp_assertGameThread("drawBuriedTanks");
    SpriteSheet& sheet = getCommonNativeSheet();
    sheet.SetTransformEnabled(false);
    for (int32_t i = 0; i < totalTanks(); ++i)
        getTank(i)->DrawBuried(offX, offY);
    sheet.SetTransformEnabled(true);
}
