// What the match screen marks over the terrain besides the turn arrow: the thinking mark over a
// computer or remote player choosing its shot, the aim in angle mode, and the end of the
// match's "Winner!" wave over the winning tank or its tie text.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/tanks/TankRecord.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "core/math/trigTables.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "scene/ViewScroller.h"
#include "text/fonts/TTFont.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pixels kept between the winner's wave and the screen's edges.
constexpr double kWinnerMargin = 8;
// The wave's height over the tank, in terrain units: above it, or under it out of the way.
constexpr double kWinnerAbove = -60, kWinnerUnder = 25;

} // namespace

WinnerWavePlace placeWinnerWave(double tankX, double width, double screenWidth, double aboveTop, double aboveBottom,
                                const Matrix4::Rect& question)
{
    const double x = std::max(kWinnerMargin, std::min(tankX - width / 2, screenWidth - width - kWinnerMargin));
    const bool meetsQuestion =
        x + width > question.x1 && x < question.x2 && aboveBottom > question.y1 && aboveTop < question.y2;
    return {x, meetsQuestion ? kWinnerUnder : kWinnerAbove};
}

void GameViewCommon::DrawThinkingMark()
{
    const Tank* tank = game->GetCurrentTank();
    if (!tank || !thinkingImage || !game->IsOpponentThinking())
        return;
    SpriteSheet& sheet = getCommonNativeSheet();
    const bool transform = sheet.IsTransformEnabled();
    sheet.SetTransformEnabled(false);
    cp_3d_setBlendMode(1);
    cp_3d_setTextureFilter(2);
    const double scale = getGameCamera().GetScreenScale() * thinkingPulse.GetValue(3);
    thinkingImage->Draw(terrainToScreenX(tank->m_x), terrainToScreenY(tank->m_y - 40), 0, scale, scale, 1, 1, 1,
                        thinkingPulse.GetValue(0));
    cp_3d_setTextureFilter(0);
    sheet.SetTransformEnabled(transform);
}

void GameViewCommon::DrawAimingMarks()
{
    const Tank* tank = game->GetCurrentTank();
    if (!tank)
        return;
    constexpr double kReach = 65; // terrain units from the turret's base to the crosshair
    const double a = tank->m_angle * M_PI / 180;
    const double px = tank->GetTurretBaseX() + kReach * std::cos(a), py = tank->GetTurretBaseY() + kReach * std::sin(a);
    const double scale = getGameCamera().GetScreenScale();
    SpriteSheet& sheet = getCommonNativeSheet();
    const bool transform = sheet.IsTransformEnabled();
    sheet.SetTransformEnabled(false);
    cp_3d_setBlendMode(1);
    setGameClip(true);
    if (panelArrowImage) {
        // Beside the crosshair on the side the angle last turned to, pointing that way.
        const double side = arrowSide == 0 ? 1 : -1;
        const double ax = px - side * kReach / 3 * std::sin(a), ay = py + side * kReach / 3 * std::cos(a);
        panelArrowImage->Draw(terrainToScreenX(ax), terrainToScreenY(ay), arrowSide == 0 ? tank->m_angle : tank->m_angle - 180,
                              0.75 * scale, 0.75 * scale, 1, 1, 1, arrowPulse.GetValue(0));
    }
    if (crosshairImage)
        crosshairImage->Draw(terrainToScreenX(px), terrainToScreenY(py), 0, scale, scale, 1, 1, 1, 1);
    setGameClip(false);
    sheet.SetTransformEnabled(transform);
    cp_3d_setTextureFilter(0);
}

void GameViewCommon::DrawEndTexts()
{
    const int32_t phase = Phase();
    if (phase != PHASE_GAME_OVER && phase != PHASE_INTERNET_END)
        return;
    const int32_t winner = game->GetWinner();
    const Tank* tank = winner == 0 || winner == 1 ? game->GetTank(winner) : nullptr;
    if (tank) {
        // The letters ride a sine wave whose phase steps 40 degrees a letter.
        static const char kWinner[] = "Winner!";
        TTFont& font = getGameFonts().font20;
        font.ResetDrawState();
        font.SetVirtualCoordinates(0);
        // The question and its two answers stand on design rows 80 to 200 between x 200 and 600.
        const double width = font.StringWidth(kWinner), height = font.MaxCharacterHeight(false);
        Matrix4::Rect question{};
        if (const Image* halo = viewArt("halo"); halo && halo->sheet)
            question = halo->sheet->ToScreenRectF({200, 80, 600, 200});
        const WinnerWavePlace place =
            placeWinnerWave(terrainToScreenX(tank->m_x), width, cp_getScreenWidth(), terrainToScreenY(tank->m_y - 70),
                            terrainToScreenY(tank->m_y - 50) + height, question);
        double x = place.x;
        const double above = place.offset;
        int phaseDegrees = hue;
        for (size_t i = 0; i < std::strlen(kWinner); ++i) {
            const char letter[2] = {kWinner[i], 0};
            const double y = terrainToScreenY(tank->m_y + above + 10 * sinTable(phaseDegrees));
            font.Draw(int(x), int(y), letter);
            x += font.StringWidth(letter);
            phaseDegrees = phaseDegrees < 320 ? phaseDegrees + 40 : phaseDegrees - 319;
        }
        font.SetVirtualCoordinates(1);
        return;
    }
    // A draw is the result of a local match as a win is, so its text stays under the question
    // that follows; the online results box has a line of its own for it.
    const bool local = phase == PHASE_GAME_OVER;
    if ((local || (resultsDelay > 0 && playAgainDelay < 3)) && !game->IsReplayView()) {
        TTFont& title = getGameFonts().font20;
        title.ResetDrawState();
        title.SetColorCodes(true);
        title.SetJustification(2);
        SpriteSheet& sheet = getCommonNativeSheet();
        const bool transform = sheet.IsTransformEnabled();
        sheet.SetTransformEnabled(true);
        title.Draw(400, 190, "^4IT'S  A  TIE !");
        sheet.SetTransformEnabled(transform);
    }
}
