/*
 * Connects one static CommandConsole to the common services through a table of function pointers.
 * installCommonConsole hands over the table, and the links then set the console up with rebuild,
 * pass it events, time and drawing, and release it with freeConsole. They all share g_console,
 * which has no overlay area or font until rebuild has run.
 */
#include "commonConsoleOverlay.h"

#include "text/fonts/BitFont.h"
#include "CommandConsole.h"
#include "text/fonts/commonFontSet.h"

#include "common/commonConsole.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_event.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

CommandConsole g_console;

// The overlay's settings. The title line reads " Debug Console" with the empty title.
constexpr const char* kTitle = "";
// Given to InitOverlay as both the open and the close key. HandleOverlayEvent toggles only when
// Control is held as well.
constexpr int kToggleKey = CP_KEY_TAB;
// Added to the visible rows: a window of 30 rows gets a buffer of 230.
constexpr int kScrollBackRows = 200;
constexpr bool kDimWhenClosed = false;
// Dark enough to read the text over any scene.
constexpr double kBackground[4] = {0, 0, 0, 0.6};

void rebuild(bool assumeClosed)
{
    // Everything to be kept is read before FreeOverlay, and the text and history are held in local
    // copies.
    const bool open = !assumeClosed && g_console.IsOpen();
    // A console made again (for a new screen size) goes on showing what it showed, as if it
    // had been at that size from the start.
    const std::string shown = g_console.GetTranscript();
    const std::vector<std::string> entered = g_console.GetHistory();
    g_console.FreeOverlay();
    SpriteSheet& sheet = getCommonNativeSheet();
    BitFont& font = getCommonConsoleFont();
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    const int x = int(visible.x1);
    const int y = int(visible.y1);
    const int width = int(visible.x2 - visible.x1);
    const int height = int((visible.y2 - visible.y1) * 0.75);
    // At least one pixel, so that a font without glyphs doesn't cause a division by zero below.
    const double characterWidth = std::max(font.MaxCharacterWidth(true), 1.0);
    const int columns = int(sheet.ScaleX(width) / characterWidth);
    g_console.InitOverlay(sheet, x, y, width, height, &font, executeCommonConsoleCommand, 1.0, kScrollBackRows,
                          columns, kToggleKey, kToggleKey, kTitle);
    // InitOverlay leaves the console hidden and closed, so the open state and the other settings
    // are applied again after it.
    g_console.SetOpen(open);
    g_console.SetDimWhenClosed(kDimWhenClosed);
    g_console.SetColorCodes(false);
    g_console.SetHelpCommand(true);
    g_console.SetSystemCommands(true);
    g_console.SetFileCommands(true);
    g_console.SetRemoteInput(isCommonConsoleRemoteInput());
    // Restored text takes the place of the greeting, which would otherwise be added again at every
    // rebuild.
    if (!shown.empty()) {
        g_console.Restore(shown, entered);
        return;
    }
    // No TrueType fallback: the common services name no font file for it.
    g_console.Print("------------------------------\n");
    g_console.Print("Hit TAB key to hide/show console\n");
    g_console.Print("Type: HELP or ? to see available commands\n");
    g_console.Print("------------------------------\n");
    g_console.Print("\n");
}

void freeConsole()
{
    g_console.FreeOverlay();
}

void print(const char* text)
{
    g_console.Print(text);
}

void addCommand(const char* name, const char* shortHelp, const char* longHelp)
{
    g_console.AddCommand(name, shortHelp, longHelp);
}

bool isOpen()
{
    return g_console.IsOpen();
}

void setOpen(bool open)
{
    g_console.SetOpen(open);
}

void update(double seconds)
{
    g_console.UpdateOverlay(seconds);
}

void draw()
{
    g_console.DrawOverlay(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
}

bool handleEvent(const CP_EVENT& event)
{
    return g_console.HandleOverlayEvent(event);
}

void setRemoteInput(bool on)
{
    g_console.SetRemoteInput(on);
}

std::string currentDirectory()
{
    return g_console.GetCurrentDir();
}

int pathKind()
{
    return g_console.GetPathKind();
}

// The entries are matched by position, so their order must follow the declaration of
// CommonConsoleLinks.
const CommonConsoleLinks kConsoleLinks = {rebuild, freeConsole, print,          addCommand,       isOpen,
                                   setOpen, update,      draw,           handleEvent,      setRemoteInput,
                                   currentDirectory,     pathKind};

} // namespace

void installCommonConsole()
{
    setCommonConsoleLinks(&kConsoleLinks);
}

CommandConsole& getCommonConsole()
{
    return g_console;
}
