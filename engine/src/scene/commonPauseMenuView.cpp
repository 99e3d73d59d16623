/*
 * Draws the pause menu and reacts to its two buttons through a table of functions that
 * installCommonPauseMenu hands to the common services. init places both buttons but leaves them
 * disabled, and show switches them together. update polls them and closes the menu on a click,
 * while draw dims the screen and paints title, texts and frames. The buttons are shared by all
 * these functions, so init has to run before the others and again after freeButtons.
 */
#include "commonPauseMenuView.h"

#include "SceneManager.h"
#include "ViewButton.h"

#include "common/commonPauseMenu.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/commonFontSet.h"

#include <algorithm>

namespace {

// The buttons have no pictures: each is a rectangle of 600 x 80 design units around its text.
constexpr int kHalfWidth = 300;
constexpr int kHalfHeight = 40;

// x and y are the button's centre, and frameWidth the line thickness, all in design units.
struct Button {
    ViewButton view;
    int x = 0;
    int y = 0;
    double frameWidth = 1;
};

Button g_quit;
Button g_resume;

void initButton(Button& button, int x, int y, double frameWidth)
{
    button.x = x;
    button.y = y;
    button.frameWidth = frameWidth;
    button.view.InitRect(nullptr, nullptr, &getCommonNativeSheet(), x, y, x - kHalfWidth, y - kHalfHeight,
                         x + kHalfWidth, y + kHalfHeight);
    button.view.SetEnabled(0);
}

void init()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const int width = sheet.GetDesignWidth();
    const int height = sheet.GetDesignHeight();
    // On a design height of 1080 the centres are at 540 and 810, so the 80-unit rectangles stay
    // well apart.
    initButton(g_quit, width / 2, height / 2, 3.0);
    initButton(g_resume, width / 2, int(height * 0.75), 1.5);
}

void show(bool shown)
{
    g_quit.view.SetEnabled(shown ? 1 : 0);
    g_resume.view.SetEnabled(shown ? 1 : 0);
}

void playButtonSound()
{
    cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), -101);
}

void update(double)
{
    g_quit.view.Update();
    g_resume.view.Update();
    // Quit is tested first, so if both buttons were clicked in one update, only Quit acts.
    if (g_quit.view.WasClicked()) {
        showCommonPauseMenu(false);
        getSceneManager().SwitchTo(getCommonPauseMenuConfig().quitScene);
        playButtonSound();
    } else if (g_resume.view.WasClicked()) {
        showCommonPauseMenu(false);
        playButtonSound();
    }
}

// The button's frame: white at half opacity, brighter while pressed.
void drawFrame(const Button& button)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const Point2d first = sheet.ToScreenPoint({double(button.x - kHalfWidth), double(button.y - kHalfHeight)});
    const Point2d last = sheet.ToScreenPoint({double(button.x + kHalfWidth), double(button.y + kHalfHeight)});
    const IntPoint topLeft = {int(first.x), int(first.y)};
    const IntPoint bottomRight = {int(last.x), int(last.y)};
    // A thin frame on a small screen would scale to 0 pixels, so at least one is kept: 1.5 units
    // at a scale of 0.5 give 0.75, cut to 0 and raised to 1.
    const int thickness = std::max(1, int(sheet.ScaleX(button.frameWidth)));
    const double alpha = button.view.IsPressed() ? 1.0 : 0.5;
    // The sides grow inwards from inclusive corners: with thickness 3 the top covers y to y + 2
    // and the bottom y - 2 to y.
    cp_3d_fillRect(topLeft.x, topLeft.y, bottomRight.x, topLeft.y + thickness - 1, 1, 1, 1, alpha);
    cp_3d_fillRect(topLeft.x, bottomRight.y - thickness + 1, bottomRight.x, bottomRight.y, 1, 1, 1, alpha);
    cp_3d_fillRect(topLeft.x, topLeft.y, topLeft.x + thickness - 1, bottomRight.y, 1, 1, 1, alpha);
    cp_3d_fillRect(bottomRight.x - thickness + 1, topLeft.y, bottomRight.x, bottomRight.y, 1, 1, 1, alpha);
}

void drawButton(BitFont& font, const Button& button, const char* text)
{
    font.SetTransform(0, 5, 5, 1);
    // The factor 5 is the text scale set just above; the two must change together or the text
    // leaves the middle of its frame.
    const int lineHeight = int(font.MaxCharacterHeight(true) * 5);
    font.Draw(button.x, button.y - lineHeight / 2, text);
    drawFrame(button);
    button.view.Draw(0);
}

void draw()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const CommonPauseMenuConfig config = getCommonPauseMenuConfig();
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(0, 0, cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 0, 0, 0, 0.5);
    BitFont& font = getCommonConsoleFont();
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    font.SetTransform(0, 15, 15, 1);
    const int lineHeight = int(font.MaxCharacterHeight(true) * 15);
    font.Draw(sheet.GetDesignWidth() / 2, sheet.GetDesignHeight() / 4 - lineHeight / 2, config.title);
    drawButton(font, g_quit, config.quitText);
    drawButton(font, g_resume, config.resumeText);
    // The common font is shared, so the large scale is taken back for whoever draws with it next.
    font.SetTransform(0, 1, 1, 1);
}

void freeButtons()
{
    g_quit.view = ViewButton{};
    g_resume.view = ViewButton{};
}

// The entries are matched by position, and init, draw and freeButtons have the same signature, so
// swapping them would still compile.
const CommonPauseMenuLinks kLinks = {init, show, update, draw, freeButtons};

} // namespace

void installCommonPauseMenu()
{
    // Only the table's address is passed, which works because the table has static lifetime.
    setCommonPauseMenuLinks(&kLinks);
}
