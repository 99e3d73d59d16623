// The play menu's drawing: the backdrop, then the widgets of the page shown.
#include "MenuViewCommon_Old.h"

#include "Menu_Old.h"
#include "menuCommon.h"

#include "art/GameFonts.h"
#include "game/view/interfaceDrawing.h"
#include "graphics/images/Image.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/cp_push.h"
#include "text/fonts/BitFont.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr const char* kModeLabels[MenuViewCommon_Old::MODE_BUTTONS] = {
    "^5ONE PLAYER", "^4TWO PLAYERS", "^3WIFI LOBBY", "^2PLAY ONLINE", "^8TARGET PRACTICE"};
constexpr int kModeLabelY[MenuViewCommon_Old::MODE_BUTTONS] = {60, 150, 240, 330, 420};
constexpr int kModeLabelX = kModeButtonX + 55;
// The chisel face's letters are small beside the pictures and the name field: the labels are
// drawn this many times their size, the size the halos behind the mode buttons' labels were
// laid out for.
constexpr double kLabelScale = 2.4;

} // namespace

void MenuViewCommon_Old::DrawLabel(int x, int y, int justification, const char* text)
{
    BitFont& font = getGameFonts().chisel;
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(justification);
    font.SetTransform(0, kLabelScale, kLabelScale, 1);
    font.Draw(x, y - int(font.StringHeight(text) / 2), text);
    font.SetTransform(0, 1, 1, 1);
}

void MenuViewCommon_Old::Draw()
{
    cp_assertGameThread("MenuViewCommon_Old::Draw");
    drawKVBackdrop();
    cp_3d_setBlendMode(1);
    if (menuPage == MODE_PAGE)
        DrawModePage();
    else if (OnDifficultyPage())
        DrawDifficultyPage();
    else
        DrawNamePage();
}

void MenuViewCommon_Old::DrawModePage()
{
    for (int i = 0; i < MODE_BUTTONS; ++i) {
        DrawLabel(kModeLabelX, kModeLabelY[i], 0, kModeLabels[i]);
        modeButtons[i].Draw(0);
    }
    const int badge = cp_getBadgeNumber();
    if (badge >= 1)
        drawNumberBadge(kModeButtonX + 32, kModeLabelY[PLAY_ONLINE] - 28, badge, 0xFF0000FF, &getGameFonts().c64, 0,
                        1);
    backButton.Draw(0);
}

void MenuViewCommon_Old::DrawContinue()
{
    continueButton.Draw(2);
    DrawLabel(400, continueButton.GetY(), 2, "^4CONTINUE");
}

void MenuViewCommon_Old::DrawNamePage()
{
    char heading[32];
    std::snprintf(heading, sizeof heading, "^1PLAYER  %i", menuPlayerIndex + 1);
    DrawLabel(400, safeAreaTop() + 50, 2, heading);
    const ClipRect box = nameField.GetRect();
    DrawLabel(400, (box.y1 + box.y2) / 2, 1, "^gNAME: ");
    nameField.Draw();
    DrawLabel(400, 235, 1, "^gCOLOR: ");
    DrawLabel(400, 235, 0, ColourName(colourList.CurrentRow() + 2));
    colourList.Draw();
    DrawContinue();
    backButton.Draw(0);
}

void MenuViewCommon_Old::DrawDifficultyPage()
{
    DrawLabel(400, safeAreaTop() + 50, 2, "^1COMPUTER");
    DrawLabel(400, safeAreaTop() + 90, 2, "^1PLAYER");
    DrawLabel(400, 165, 2, "^gDIFFICULTY:");
    BitFont& font = getGameFonts().chisel;
    font.ResetDrawState();
    font.SetColorCodes(true);
    difficultyList.Draw();
    DrawLabel(115, 330, 2, "^PEASY");
    DrawLabel(688, 330, 2, "^OHARD");
    DrawContinue();
    backButton.Draw(0);
}

// The difficulty's number over a faint light rim: the run of shades from blue to red passes
// through greys that hardly show on the dark list.
void MenuViewCommon_Old::DrawDifficultyRow(int row, int x, int y)
{
    const char* text = difficultyList.GetRowText(row);
    if (!text)
        return;
    BitFont& font = getGameFonts().chisel;
    const int top = int(y - font.MaxCharacterHeight(false) / 2);
    const std::string plain = font.StripColorCodes(text);
    font.SetColorCodes(false);
    font.SetColor(1, 1, 1);
    font.SetTransform(0, 1, 1, 0.6);
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}})
        font.Draw(x + dx, top + dy, plain.c_str());
    font.SetTransform(0, 1, 1, 1);
    font.SetColorCodes(true);
    font.Draw(x, top, text);
}

void MenuViewCommon_Old::DrawColorRow(int row, int x, int y)
{
    if (!tankImage)
        return;
    double r = 1, g = 1, b = 1;
    ColourTint(row + 2, r, g, b);
    tankImage->Draw(x, y, 0, 1, 1, r, g, b, 1);
}
