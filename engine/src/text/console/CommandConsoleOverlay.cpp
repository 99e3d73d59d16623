// The command console as the debug overlay: open, it is fully opaque and takes every key;
// closed, it lets events pass and fades out in a quarter of a second, and text printed while
// it is closed can flash up dimly.
#include "CommandConsole.h"

#include "text/fonts/AFont.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"

#include <algorithm>

namespace {

constexpr double kFadeSeconds = 0.25;
constexpr double kDimAlpha = 0.5;

bool hasModifier(const CP_EVENT& event)
{
    return (event.mods & CP_MOD_CONTROL) != 0;
}

// A character event of the key: the platform sends the key's code as the character.
bool isCharacterOf(const CP_EVENT& event, int key)
{
    return event.type == CP_EVENT_CHAR && key != 0 && (event.code == key || cp_eventChar(event) == uint32_t(key));
}

} // namespace

void CommandConsole::InitOverlay(const SpriteSheet& designSheet, int designX, int designY, int designWidth,
                                 int designHeight, AFont* newFont, LineHandler lineHandler, double scale,
                                 int extraRows, int minimumColumns, int newOpenKey, int newCloseKey,
                                 const char* title)
{
    Free();
    const int characterWidth = newFont ? int(newFont->MaxCharacterWidth(true)) : 0;
    const int characterHeight = newFont ? int(newFont->MaxCharacterHeight(true)) : 0;
    // A font without glyphs still gets cells of one pixel, so the grid stays defined.
    const int cellW = std::max(int(characterWidth * scale), 1);
    const int cellH = std::max(int(characterHeight * scale), 1);
    const int visibleColumns = int(designSheet.ScaleX(designWidth) / cellW);
    const int visibleRows = int(designSheet.ScaleY(designHeight) / cellH);
    Init(int(designSheet.ToScreenX(designX)), int(designSheet.ToScreenY(designY)),
         int(designSheet.ScaleX(designWidth)), visibleRows * cellH, cellW, cellH,
         std::max(visibleColumns, minimumColumns), scale, visibleRows + std::max(extraRows, 0), newFont, false);
    SetWrap(true);
    SetKeyInput(false);
    SetPointerInput(false);
    SetLineInput(true);
    AddLineHandler(lineHandler, false);
    SetFadeTime(kFadeSeconds);
    SetFading(true);
    SetAlpha(0);
    SetCursorVisible(true);
    Clear();
    SetCursor(0, 0);
    Printf("%s Debug Console\n", title ? title : "");
    Hide();
    dimWhenClosed = true;
    fullAlpha = kDimAlpha;
    openKey = newOpenKey;
    closeKey = newCloseKey;
}

void CommandConsole::SetDimWhenClosed(bool on)
{
    dimWhenClosed = on;
    if (!IsOpen())
        fullAlpha = on ? kDimAlpha : 0.0;
}

bool CommandConsole::IsOpen() const
{
    return !fading && window.GetAlpha() == 1.0;
}

void CommandConsole::SetOpen(bool open)
{
    if (open) {
        SetKeyInput(true);
        fading = false;
        SetAlpha(1.0);
        fadeAlpha = 1.0;
        fullAlpha = 1.0;
        return;
    }
    SetKeyInput(false);
    fading = true;
    Show();
    fullAlpha = dimWhenClosed ? kDimAlpha : 0.0;
}

bool CommandConsole::HandleOverlayEvent(const CP_EVENT& event)
{
    const int key = event.code;
    // The toggle key never types.
    if (isCharacterOf(event, openKey) || isCharacterOf(event, closeKey))
        return true;
    if (IsOpen()) {
        if (event.type == CP_EVENT_KEYDOWN && key == closeKey && hasModifier(event)) {
            SetOpen(false);
            return true;
        }
        if (event.type == CP_EVENT_KEYUP && key == openKey && hasModifier(event))
            return true;
        HandleEvent(event);
        // Nothing typed while the console is open reaches the game.
        return event.type == CP_EVENT_KEYDOWN || event.type == CP_EVENT_KEYUP || event.type == CP_EVENT_CHAR;
    }
    if (event.type == CP_EVENT_KEYDOWN && key == openKey && hasModifier(event)) {
        SetOpen(true);
        return true;
    }
    return event.type == CP_EVENT_KEYUP && key == closeKey && hasModifier(event);
}

void CommandConsole::DrawOverlay(double r, double g, double b, double a)
{
    const double windowAlpha = window.GetAlpha();
    if (windowAlpha <= 0)
        return;
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(screenX1, screenY1, screenX2, screenY2, r, g, b, a * windowAlpha);
    Draw();
}

void CommandConsole::FreeOverlay()
{
    Free();
    dimWhenClosed = false;
    openKey = closeKey = 0;
}
