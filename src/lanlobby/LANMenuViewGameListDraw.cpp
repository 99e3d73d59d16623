// The drawing of the lobby's player list: the title, the panel of nearby players under its tab,
// the local name and the colour panel.
#include "LANMenuViewGameList.h"

#include "LANMenu.h"
#include "lanSettings.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "game/view/gameViewArt.h"
#include "graphics/images/Image.h"
#include "online/internetmatch/InternetMatch.h"
#include "onlinemenu/onlineViewCommon.h"
#include "text/fonts/TTFont.h"

#include <algorithm>

namespace {

constexpr double kPanelAlpha = 48 / 255.0;

// Colours are packed with red in the lowest byte and alpha in the highest: shifts 0, 8, 16 and 24
// give red, green, blue and alpha, and a byte of 0x3c becomes 60 / 255.
double channel(uint32_t rgba, int shift)
{
    return ((rgba >> shift) & 0xff) / 255.0;
}

// A caption on the top edge of a panel, the edge broken where the caption stands.
void drawGroupBox(double x1, double y1, double x2, double y2, const char* caption, int captionX)
{
    AFont& font = getGameFonts().font11;
    font.ResetDrawState();
    font.SetJustification(0);
    // The caption is drawn before the frame because its drawn width sets the gap: at x 135 and 200
    // wide it leaves 135 .. 335 open. Half the character height is taken off so that the edge runs
    // through the middle of the text.
    const ClipRect text = font.Draw(captionX, int(y1 - font.MaxCharacterHeight(false) / 2), caption);
    drawTitledFrame(x1, y1, x2, y2, captionX, captionX + (text.x2 - text.x1), 0);
}

} // namespace

void LANMenuViewGameList::drawRow(int row, int x, int y)
{
    AFont& font = getGameFonts().font11;
    font.ResetDrawState();
    font.SetJustification(2);
    const int top = int(y - font.MaxCharacterHeight(false) / 2);
    const auto users = menu->getNearbyUsers();
    if (!users || users->empty())
        font.Draw(x, top, "Searching for players...");
    else if (const char* text = playerList.GetRowText(row))
        font.Draw(x, top, text);
}

void LANMenuViewGameList::Draw()
{
    const GameFonts fonts = getGameFonts();
    AFont& title = fonts.font20;
    title.ResetDrawState();
    title.SetJustification(2);
    const ClipRect drawn = title.Draw(400, 30, "Wifi Lobby");
    // The icon's place comes from the title's drawn left edge, so the title goes first. The factor
    // 0.75 is also the icon's scale, and the two have to change together.
    if (titleIcon)
        titleIcon->Draw(drawn.x1 - 0.75 * designWidthOf(titleIcon), 30 + title.StringHeight("Wifi Lobby") / 2, 0, 0.75,
                        0.75, 1, 1, 1, 1);
    drawPlayerPanel();

    AFont& small = fonts.font11;
    small.ResetDrawState();
    small.SetJustification(0);
    small.Draw(600, int(99 - small.MaxCharacterHeight(false) - 2), "Local Name:");
    nameField.Draw();
    drawColorPanel();
    backButton.Draw(0);
}

void LANMenuViewGameList::drawPlayerPanel()
{
    fillDesignRect(115, 80, 505, 455, 0, 0, 0, kPanelAlpha);
    drawGroupBox(115, 80, 505, 455, " Start Game with a Player Nearby ", 135);
    const ClipRect tab{135, 100, 310, 145};
    // The tab is drawn twice. The grey pass further down covers the box's white top edge between
    // the tab's sides, since the tab ends at y 145 where the box begins, and so the tab opens into
    // the box.
    drawTab(tab, 30, 0xff000000, 0xffffffff);
    fillDesignRect(135, 145, 485, 355, 1, 1, 1, 1);
    const SpriteSheet& sheet = getCommonNativeSheet();
    // The inset is taken in screen pixels, after the conversion, so the white border stays one
    // pixel wide at any scale.
    const ClipRect inner = sheet.ToScreenRect(ClipRect{135, 145, 485, 355});
    cp_3d_fillRect(inner.x1 + 1, inner.y1 + 1, inner.x2 - 1, inner.y2 - 1, 60 / 255.0, 60 / 255.0, 60 / 255.0, 1);
    drawTab(tab, 30, 0xff3c3c3c, 0xffffffff);
    playerList.Draw();
    inviteButton.Draw(0);
    tabButton.Draw(0);

    AFont& font = getGameFonts().font13;
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    const ClipRect text = font.Drawf(242, 114, "^1%s(%d)", "Wifi/LAN", playerCount);
    if (tabIcon)
        tabIcon->Draw(text.x1 - 17, 114 + font.StringHeight("Wifi/LAN") / 2, 0, 1, 1, 1, 1, 1, 1);
}

void LANMenuViewGameList::drawColorPanel()
{
    if (tankPreview) {
        const LanRgb rgb = lanColourOf(selectedColor);
        tankPreview->Draw(558, 119, 0, 0.75, 0.75, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1);
    }
    fillDesignRect(535, 160, 760, 445, 0, 0, 0, kPanelAlpha);
    drawGroupBox(535, 160, 760, 445, " Pick Your Color ", 555);
    for (const ViewButton& swatch : colorSwatches)
        swatch.Draw(0);
    // Colours 2 .. 9 map to swatches 0 .. 7, so colour 5 marks swatch 3; the clamp keeps other
    // values inside the array.
    const ViewButton& chosen = colorSwatches[std::clamp(selectedColor - 2, 0, kSwatches - 1)];
    if (selectionMarker)
        selectionMarker->Draw(chosen.GetX(), chosen.GetY(), 0, 1, 1, 1, 1, 1, 1);
}

void LANMenuViewGameList::drawTab(const ClipRect& area, int bevel, uint32_t fill, uint32_t outline)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const ClipRect r = sheet.ToScreenRect(area);
    const int n = int(sheet.ScaleX(bevel));
    const double fr = channel(fill, 0), fg = channel(fill, 8), fb = channel(fill, 16), fa = channel(fill, 24);
    const double orr = channel(outline, 0), og = channel(outline, 8), ob = channel(outline, 16),
                 oa = channel(outline, 24);
    // The outline goes down first and the fill over it, one pixel in at the top and right but not
    // at the bottom, which leaves the tab open there.
    cp_3d_fillRect(r.x1 + n, r.y1, r.x2, r.y2, orr, og, ob, oa);
    cp_3d_fillRect(r.x1 + n, r.y1 + 1, r.x2 - 1, r.y2, fr, fg, fb, fa);
    cp_3d_fillQuad(r.x1, r.y2 + 1, r.x1, r.y1 + n + 2, r.x1 + n, r.y1 + 2, r.x1 + n, r.y2 + 1, fr, fg, fb, fa, fr, fg,
                   fb, fa, fr, fg, fb, fa, fr, fg, fb, fa);
    cp_3d_fillRect(r.x1, r.y1 + n, r.x1, r.y2, orr, og, ob, oa);
    cp_3d_beginPixelBatch();
    // The slanted edge climbs one pixel per column: with n = 30 it runs from (x1, y1 + 30) to (x1
    // + 29, y1 + 1), next to where the top line starts at x1 + 30.
    for (int i = 0; i < n; ++i)
        cp_3d_batchPixel(r.x1 + i, r.y1 + n - i, orr, og, ob, oa);
    cp_3d_endPixelBatch();
}
