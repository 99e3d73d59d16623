// The about screen's drawing: backdrop and bands, the texts between the bands, the buttons.
#include "About.h"

#include "menuTexts.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "game/view/gameViewArt.h"
#include "game/view/interfaceDrawing.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/TTFont.h"

namespace {

// The author's message, a row each (empty rows are gaps).
constexpr const char* kAuthorRows[10] = {
    "^hThank you for playing Kelvador!",
    "^hIt began as two tanks on a hill, drawn between",
    "^hother work, and it grew a weapon at a time. Every",
    "^hweapon is a small script, so new ones keep coming.",
    "",
    "^hSo ^8dig, bounce, burn and blast^h your way across every",
    "^hlandscape the game draws for you.",
    "",
    "^hIf a match made you laugh, pass the device to a",
    "^hfriend and let them try.    - the Kelvador team",
};

struct CreditRow {
    const char* label;
    const char* name;
};
constexpr CreditRow kCredits[11] = {
    {"^1Credits:", nullptr},
    {"^dwritten by:", "the Kelvador team"},
    {"^dmusic:", "sfxgen"},
    {"^dengine, porting, & online coding:", "the team"},
    {"^dbusiness & moral support:", "our friends"},
    {"^d---------------------------------------", nullptr},
    {"^dretina & online tech lead: ", "the team"},
    {"^dproducer:", "the team"},
    {"^dtesting & QA:", "every player"},
    {"^donline code:", "the team"},
    {"^dadditional art:", "artgen"},
};

// Gives the font a known state before each text, because font11 is drawn with several
// justifications on this screen. The values are 0 for left, 1 for right and 2 for centred.
void resetAboutFont(TTFont& font, int justification)
{
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(justification);
    font.SetTransform(0, 1, 1, 1);
}

} // namespace

void About::DrawBands() const
{
    if (!rainbow)
        return;
    // Copies sit one unit closer than the picture is wide, so neighbours overlap by a unit and
    // leave no gap.
    const double step = designWidthOf(rainbow) - 1;
    // A step of zero or less would keep the loops below from ever ending. Written as a negation,
    // the test also turns away a NaN width.
    if (!(step > 0))
        return;
    for (const auto& [offset, y] : {std::pair{bands.upperX, bands.upperY}, std::pair{bands.lowerX, bands.lowerY}}) {
        double x = offset;
        // Backs up to a start at or left of -1600, then tiles rightwards up to 3200. With a
        // picture 801 wide the step is 800: from offset 0 the start is -1600, and six copies are
        // drawn, the last at 2400.
        while (x > -1600)
            x -= step;
        for (; x < 3200; x += step)
            rainbow->Draw(x, y, 0, 1, 1, 1, 1, 1, 1);
    }
}

void About::DrawAuthorPage()
{
    TTFont& font = getGameFonts().font11;
    resetAboutFont(font, 0);
    font.SetTextureDrawing(true);
    for (int row = 0; row < 10; ++row)
        font.Draw(11, 105 + 20 * row, kAuthorRows[row]);
    for (int row = 0; row < 11; ++row) {
        // The row before may have left the font right-justified for its name, so each label starts
        // from a fresh state.
        resetAboutFont(font, 0);
        font.SetTextureDrawing(true);
        font.Draw(425, 105 + 20 * row, kCredits[row].label);
        if (kCredits[row].name) {
            font.SetJustification(1);
            font.Drawf(789, 105 + 20 * row, "^h%s", kCredits[row].name);
        }
    }
    // The same font draws the page number afterwards, so the texture is switched off again here.
    font.SetTextureDrawing(false);
}

void About::DrawTexts()
{
    GameFonts fonts = getGameFonts();
    resetAboutFont(fonts.font20, 2);
    fonts.font20.Drawf(400, 25, "%s (%s)", kGameName, kGameVersion);
    resetAboutFont(fonts.font13, 2);
    fonts.font13.Draw(400, 65, "\"Two Tanks. One Landscape. No Mercy.\"");
    cp_3d_setBlendMode(1);
    resetAboutFont(fonts.font11, 0);
    if (aboutPage == 1)
        readme.Draw();
    else
        DrawAuthorPage();
}

void About::Draw()
{
    if (!cp_3d_isReady())
        return;
    drawKVBackdrop();
    DrawBands();
    const SpriteSheet& sheet = getCommonNativeSheet();
    // The clip runs from the upper band to the lower, turned from design units into screen pixels.
    // Both bands start at 175, where its top and bottom meet, and the texts come into view as the
    // bands part. The bands are drawn before it is enabled, so it doesn't cut them.
    cp_3d_setClipRect(0, int(sheet.ToScreenY(bands.upperY)), cp_getScreenWidth() - 1, int(sheet.ToScreenY(bands.lowerY)));
    cp_3d_enableClipping(true);
    DrawTexts();
    buttons[NEXT_PAGE].Draw(0);
    buttons[PREVIOUS_PAGE].Draw(0);
    TTFont& font = getGameFonts().font11;
    resetAboutFont(font, 2);
    font.Draw(716, 41, "^1Page");
    font.Drawf(716, 59, "%d/2", aboutPage + 1);
    cp_3d_enableClipping(false);
    // These buttons are drawn with clipping off, so they show from the first frame, whatever the
    // bands have uncovered.
    for (ButtonIndex index : {BACK, FOLLOW, MAKER_LOGO, TERMS, PRIVACY, TECH_SUPPORT})
        buttons[index].Draw(0);
    resetAboutFont(font, 2);
    // The label takes its place from the button, so it follows wherever the button is laid out.
    const int x = buttons[TECH_SUPPORT].GetX(), y = buttons[TECH_SUPPORT].GetY();
    font.Draw(x, y + 38, "^gTech");
    font.Draw(x, y + 53, "^gSupport");
    cp_3d_beginFrame();
}
