/*
 * Holds the common console commands: their help texts, their functions and the handler that picks
 * one for a typed line. A line is split into words, and the first word is looked up without regard
 * to case in three command tables, with the debug tools and the scripted interface asked in
 * between. The lookup checks the number of arguments before a command runs, so the functions index
 * their arguments directly. Commands act on the common state, the translator, the GUI transformer
 * or the display, and answer through the console print functions.
 */
#include "commonConsole.h"

#include "commonDebugTools.h"
#include "commonInput.h"
#include "commonScreenshots.h"
#include "commonServices.h"
#include "common/sound/commonSound.h"
#include "commonState.h"
#include "commonTiming.h"
#include "commonTranslation.h"

#include "core/GuiTransformer.h"
#include "core/Translator.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

namespace {

bool (*g_zoomHandler)(const char* line) = nullptr;

// Help only. What a command does is listed in the Command tables further down, so a new command
// needs a row in both places.
struct CommandHelp {
    const char* name;
    const char* shortHelp;
    const char* longHelp;
};

const CommandHelp kScreenSize[] = {
    {"SETSCREENSIZE", "change the size of the screen, in either fullscreen/windowed mode",
     "change the size of the screen, in either fullscreen/windowed mode\n\nSETSCREENSIZE <width> <height>   sets "
     "screen to the width & height specified, if possible\n"},
};
const CommandHelp kFps[] = {
    {"SHOWFPS", "show or hide the FPS counter", "show or hide the FPS counter\n\nSHOWFPS <TRUE/FALSE>"},
};
const CommandHelp kGui[] = {
    {"GETGUIS", "shows list of all available GUI modes for various user interface types",
     "shows list of all available GUI modes for various user interface types\n\nGETGUIS\n"},
    {"GETGUI", "shows current GUI mode", "shows current GUI mode\n\nGETGUI\n"},
    {"SETGUI", "sets GUI mode for user interface, if available",
     "sets GUI mode for user interface, if available\n\nSETGUI [name]\n"},
};
const CommandHelp kLanguages[] = {
    {"GETLANGUAGES", "shows list of all available languages to localize text, images, etc...",
     "shows list of all available languages to localize text, images, etc...\n\nGETLANGUAGES\n"},
    {"GETLANGUAGE", "shows current language localization", "shows current language localization\n\nGETLANGUAGE\n"},
    {"SETLANGUAGE", "sets localization of text, images, etc... to named language, if available",
     "sets localization of text, images, etc... to named language, if available\n\nSETLANGUAGE [name]\n"},
};
const CommandHelp kLevels[] = {
    {"GETBRIGHTNESS", "shows current display brightness", "shows current display brightness\n\nGETBRIGHTNESS\n"},
    {"SETBRIGHTNESS", "sets the display brightness [-1.0 to 1.0 (0.0 is default)]",
     "sets the display brightness [-1.0 to 1.0 (0.0 is default)]\nSETBRIGHTNESS [value]\n"},
    {"GETWAVEVOLUME", "shows current wave volume", "shows current wave volume\n\nGETWAVEVOLUME\n"},
    {"SETWAVEVOLUME", "sets the wave volume [0 to 100 (100 is default)]",
     "sets the wave volume [0 to 100 (100 is default)]\nSETWAVEVOLUME [value]\n"},
    {"GETMUSICVOLUME", "shows current music volume", "shows current music volume\n\nGETMUSICVOLUME\n"},
    {"SETMUSICVOLUME", "sets the music volume [0 to 100 (100 is default)]",
     "sets the music volume [0 to 100 (100 is default)]\nSETMUSICVOLUME [value]\n"},
};
const CommandHelp kSafeArea[] = {
    {"SETSAFEAREAVIS", "shows the Safe Area with red tint",
     "shows the Safe Area with red overlay\n\nSETSAFEAREAVIS TRUE   Enables the Safe Area tint\nSETSAFEAREAVIS "
     "FALSE  Disables the Safe Area tint\n"},
    {"SETSAFEAREAEMU", "emulate the Safe Area of an iPhoneX, with overlay image",
     "emulate the Safe Area of an iPhoneX, with overlay image\n\nSETSAFEAREAEMU TRUE   Enables the Safe Area "
     "emulation\nSETSAFEAREAEMU FALSE  Disables the Safe Area emulation\n"},
};
const CommandHelp kExport[] = {
    {"EXPORTSCREENSHOTS", "exports resized screenshots to a new directory in current debug console path",
     "exports a set of screenshots to a directory\n\nEXPORTSCREENSHOTS [directory]\n"},
    {"FREEZE", "toggles freeze mode, which stops game time",
     "toggles freeze mode, which stops game time\n\nFREEZE [on/off] (to set) or FREEZE (to toggle)\n"},
    {"TIMECONTROL", "sets game speed multiplier", "sets game speed multiplier\n\nTIMECONTROL [number]\n"},
};

template <size_t N>
void addAll(const CommandHelp (&commands)[N])
{
    // Without a console there is nowhere to register the help, and the commands are not remembered
    // for a later one.
    const CommonConsoleLinks* links = getCommonConsoleLinks();
    if (!links)
        return;
    for (const CommandHelp& c : commands)
        links->addCommand(c.name, c.shortHelp, c.longHelp);
}

std::vector<std::string> splitWords(const char* line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line;; ++p) {
        // The terminator counts as a separator too, so the last word is stored before the loop
        // ends. Runs of blanks yield no empty words. There is no quoting: an argument cannot
        // contain a space or a tab.
        if (*p == '\0' || *p == ' ' || *p == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word += *p;
        }
    }
    return words;
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> choices)
{
    for (const char* c : choices)
        if (strcasecmp(word.c_str(), c) == 0)
            return true;
    return false;
}

// Each answers whether it handled the line; a wrong count is reported and left unhandled.
struct Command {
    const char* name;
    // These bounds protect the functions: one that reads a[0] needs a minimum of at least 1 here,
    // one that reads a[1] at least 2.
    int minArguments;
    int maxArguments;
    bool (*run)(const std::vector<std::string>& arguments);
};

bool setScreenSize(const std::vector<std::string>& a)
{
    // Both numbers are checked before the screen is asked, so a bad one is reported even where the
    // size cannot change. A bad number leaves the line unhandled, while a fixed screen counts as
    // handled.
    int width = 0, height = 0;
    if (!parseCommonInteger(a[0], &width)) {
        printfCommonConsole("WIDTH '%s' IS NOT VALID\n", a[0].c_str());
        return false;
    }
    if (!parseCommonInteger(a[1], &height)) {
        printfCommonConsole("HEIGHT '%s' IS NOT VALID\n", a[1].c_str());
        return false;
    }
    if (!cp_isResizable()) {
        printCommonConsole("SCREEN NOT RESIZABLE\n");
        return true;
    }
    // Asking for the present size changes nothing and sends no event.
    if (width != cp_getScreenWidth() || height != cp_getScreenHeight()) {
        pushCommonVideoModeEvent(width, height);
        cp_setVideoMode(width, height, commonState().config.colorDepth, -1);
    }
    return true;
}

void printGuiMode(int i)
{
    const GuiTransformer& gui = getCommonGuiTransformer();
    printfCommonConsole("%s   [nameUTF8: %s, abbreviationUTF8: %s, descriptionUTF8: %s]\n", gui.GetModeName(i),
                        gui.GetModeNameUTF8(i), gui.GetModeAbbreviation(i), gui.GetModeDescription(i));
}

bool getGuis(const std::vector<std::string>&)
{
    const GuiTransformer& gui = getCommonGuiTransformer();
    printfCommonConsole("Total GUI modes available: %d\n", gui.GetModeCount());
    for (int i = 0; i < gui.GetModeCount(); ++i)
        printGuiMode(i);
    return true;
}

bool getGui(const std::vector<std::string>&)
{
    printGuiMode(getCommonGuiTransformer().GetCurrentMode());
    return true;
}

bool setGui(const std::vector<std::string>& a)
{
    GuiTransformer& gui = getCommonGuiTransformer();
    // Names are compared without regard to case and the first match wins. An unknown name is
    // reported and still counts as handled.
    for (int i = 0; i < gui.GetModeCount(); ++i) {
        if (strcasecmp(gui.GetModeName(i), a[0].c_str()) == 0) {
            printfCommonConsole("Switching GUI mode to: %s\n", gui.GetModeName(i));
            gui.SetMode(i, true);
            return true;
        }
    }
    printCommonConsole("ERROR: UNKNOWN GUI\n");
    return true;
}

bool getLanguages(const std::vector<std::string>&)
{
    const Translator& t = getCommonTranslator();
    printfCommonConsole("Total languages available: %d\n", t.GetLanguageCount());
    for (int i = 0; i < t.GetLanguageCount(); ++i)
        printfCommonConsole("%s   [native name: %s]\n", t.GetLanguageEnglishName(i), t.GetLanguageNativeName(i));
    return true;
}

bool getLanguage(const std::vector<std::string>&)
{
    const Translator& t = getCommonTranslator();
    const int i = t.GetCurrentLanguage();
    printfCommonConsole("%s  [native name: %s]\n", t.GetLanguageEnglishName(i), t.GetLanguageNativeName(i));
    return true;
}

bool setLanguage(const std::vector<std::string>& a)
{
    Translator& t = getCommonTranslator();
    // Only the English name is compared; the native name that GETLANGUAGES prints is not accepted
    // unless the two are the same.
    for (int i = 0; i < t.GetLanguageCount(); ++i) {
        if (strcasecmp(t.GetLanguageEnglishName(i), a[0].c_str()) == 0) {
            printfCommonConsole("Switching language to: %s\n", t.GetLanguageEnglishName(i));
            t.LoadTable(i, true);
            return true;
        }
    }
    printCommonConsole("ERROR: UNKNOWN LANGUAGE\n");
    return true;
}

bool getBrightness(const std::vector<std::string>&)
{
    printfCommonConsole("DISPLAY BRIGHTNESS: %.2f\n", getCommonBrightness());
    return true;
}

bool setBrightness(const std::vector<std::string>& a)
{
    double value = 0;
    if (!parseCommonDecimal(a[0], &value)) {
        printfCommonConsole("INVALID BRIGHTNESS SETTING (\"%s\")\n", a[0].c_str());
        return true;
    }
    // Out of range values are pulled to the nearest limit, so 1.7 is stored as 1.0. Text that is
    // no number has returned above and leaves the level as it was.
    commonState().levels.brightness = std::clamp(value, -1.0, 1.0);
    return true;
}

bool getWaveVolume(const std::vector<std::string>&)
{
    printfCommonConsole("WAVE VOLUME: %d\n", getCommonWaveVolume());
    return true;
}

bool getMusicVolume(const std::vector<std::string>&)
{
    printfCommonConsole("MUSIC VOLUME: %d\n", getCommonMusicVolume());
    return true;
}

// Clamped before it becomes an integer, so an infinite value is a full volume.
bool setVolume(const std::string& text, const char* what, void (*set)(int))
{
    // Both volume commands come through here and differ in the word used in the message and in the
    // setter. The fraction is dropped after clamping: 99.9 sets 99, 250 sets 100 and -5 sets 0.
    double value = 0;
    if (!parseCommonDecimal(text, &value)) {
        printfCommonConsole("INVALID %s VOLUME SETTING (\"%s\")\n", what, text.c_str());
        return true;
    }
    set(int(std::trunc(std::clamp(value, 0.0, 100.0))));
    return true;
}

bool setWaveVolume(const std::vector<std::string>& a)
{
    return setVolume(a[0], "WAVE", setCommonWaveVolume);
}

bool setMusicVolume(const std::vector<std::string>& a)
{
    return setVolume(a[0], "MUSIC", setCommonMusicVolume);
}

// 1 for on, 0 for off, -1 for anything else.
int readSwitch(const std::string& word, std::initializer_list<const char*> on, std::initializer_list<const char*> off)
{
    // The accepted words come from the caller, since commands differ: SHOWFPS also takes YES and
    // NO, and FREEZE takes ON and OFF.
    if (isOneOf(word, on))
        return 1;
    if (isOneOf(word, off))
        return 0;
    return -1;
}

bool setSafeAreaVisualiser(const std::vector<std::string>& a)
{
    const int on = readSwitch(a[0], {"TRUE", "1"}, {"FALSE", "0"});
    // Any other word changes nothing and leaves the line unhandled, without a message of its own.
    if (on < 0)
        return false;
    printCommonConsole(on ? "SWITCHING TO SAFEAREAVIS TRUE\n" : "SWITCHING TO SAFEAREAVIS FALSE\n");
    commonState().pointer.safeAreaVisualiser = on == 1;
    return true;
}

bool setSafeAreaEmulation(const std::vector<std::string>& a)
{
    const int on = readSwitch(a[0], {"TRUE", "1"}, {"FALSE", "0"});
    if (on < 0)
        return false;
    bool& emulation = commonState().pointer.safeAreaEmulation;
    // The safe area decides how the sheets are fitted, so a real change is followed by a resize
    // event. Repeating the present setting sends none.
    if (emulation != (on == 1)) {
        emulation = on == 1;
        pushCommonResizeEvent();
    }
    return true;
}

bool exportScreenshots(const std::vector<std::string>& a)
{
    // The refusal counts as handled, so the line is not offered to anyone else.
    if (isCommonConsoleRemoteInput()) {
        printCommonConsole("EXPORTSCREENSHOTS IS NOT AVAILABLE TO REMOTE INPUT\n");
        return true;
    }
    startCommonExportScreenshots(a[0].c_str(), nullptr);
    return true;
}

bool freeze(const std::vector<std::string>& a)
{
    // Without an argument the present state is turned round; with one, the word alone decides and
    // this value is replaced.
    int on = isCommonFrozen() ? 0 : 1;
    if (!a.empty())
        on = readSwitch(a[0], {"TRUE", "1", "ON"}, {"FALSE", "0", "OFF"});
    if (on < 0)
        return false;
    setCommonFreeze(on == 1);
    printCommonConsole(on ? "FREEZE ON\n" : "FREEZE OFF\n");
    return true;
}

bool timeControlCommand(const std::vector<std::string>& a)
{
    double value = 0;
    if (!parseCommonDecimal(a[0], &value))
        return false;
    // Negative factors become 0, so -2 gives 0 while 3 stays 3. There is no upper limit here.
    setCommonTimeScale(std::max(value, 0.0));
    return true;
}

bool showFps(const std::vector<std::string>& a)
{
    const int on = readSwitch(a[0], {"TRUE", "YES", "1"}, {"FALSE", "NO", "0"});
    if (on < 0)
        return false;
    printCommonConsole(on ? "SHOWING FPS COUNTER\n" : "HIDING FPS COUNTER\n");
    commonState().pointer.showFps = on == 1;
    return true;
}

// In the order the handler tries them: the debug tools' command comes right after the screen
// size, the scripted interface's commands between the languages and the levels.
const Command kScreenSizeCommand[] = {
    {"SETSCREENSIZE", 2, 2, setScreenSize},
};
// These names are matched before the scripted interface sees the line, so it cannot take them
// over.
const Command kBeforeInterface[] = {
    {"GETGUIS", 0, 0, getGuis},         {"GETGUI", 0, 0, getGui},           {"SETGUI", 1, 1, setGui},
    {"GETLANGUAGES", 0, 0, getLanguages}, {"GETLANGUAGE", 0, 0, getLanguage}, {"SETLANGUAGE", 1, 1, setLanguage},
};
// The scripted interface is asked before this table, so it can answer one of these names itself.
const Command kAfterInterface[] = {
    {"GETBRIGHTNESS", 0, 0, getBrightness},
    {"SETBRIGHTNESS", 1, 1, setBrightness},
    {"GETWAVEVOLUME", 0, 0, getWaveVolume},
    {"SETWAVEVOLUME", 1, 1, setWaveVolume},
    {"GETMUSICVOLUME", 0, 0, getMusicVolume},
    {"SETMUSICVOLUME", 1, 1, setMusicVolume},
    {"SETSAFEAREAVIS", 1, 1, setSafeAreaVisualiser},
    {"SETSAFEAREAEMU", 1, 1, setSafeAreaEmulation},
    {"EXPORTSCREENSHOTS", 1, 1, exportScreenshots},
    {"FREEZE", 0, 1, freeze},
    {"TIMECONTROL", 1, 1, timeControlCommand},
    {"SHOWFPS", 1, 1, showFps},
};

// -1 when no command of the list has the name, else whether it handled the line.
template <size_t N>
int runFrom(const Command (&commands)[N], const std::vector<std::string>& words)
{
    for (const Command& c : commands) {
        // The caller makes sure that there is at least one word.
        if (strcasecmp(words[0].c_str(), c.name) != 0)
            continue;
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        const int count = int(arguments.size());
        if (count < c.minArguments || count > c.maxArguments) {
            printCommonConsole("WRONG NUMBER OF PARAMETERS\n");
            // The name was found, so the answer is 0 and not -1: the search must end here even
            // though nothing ran.
            return 0;
        }
        return c.run(arguments) ? 1 : 0;
    }
    return -1;
}

} // namespace

void addCommonConsoleCommands(CommonCommandGroup group)
{
    // This registers help texts only. The handler runs a command whether or not its group was
    // added.
    switch (group) {
    case CommonCommandGroup::ScreenSize:
        addAll(kScreenSize);
        break;
    case CommonCommandGroup::Fps:
        addAll(kFps);
        break;
    case CommonCommandGroup::Gui:
        addAll(kGui);
        break;
    case CommonCommandGroup::Languages:
        addAll(kLanguages);
        break;
    case CommonCommandGroup::Levels:
        addAll(kLevels);
        break;
    case CommonCommandGroup::SafeArea:
        addAll(kSafeArea);
        break;
    case CommonCommandGroup::Export:
        addAll(kExport);
        break;
    }
}

void registerCommonConsoleCommands(bool assumeClosed)
{
    if (const CommonConsoleLinks* links = getCommonConsoleLinks())
        links->rebuild(assumeClosed);
}

void setCommonZoomConsoleHandler(bool (*handler)(const char* line))
{
    g_zoomHandler = handler;
}

CommonZoomConsoleHandler getCommonZoomConsoleHandler()
{
    return g_zoomHandler;
}

bool executeCommonConsoleCommand(const char* line)
{
    // A null line is treated as an empty one, and a line of blanks alone is left unhandled as
    // well.
    const std::vector<std::string> words = splitWords(line ? line : "");
    if (words.empty())
        return false;
    int result = runFrom(kScreenSizeCommand, words);
    // Any answer but -1 ends the search. SETSCREENSIZE with one argument gives 0: the wrong count
    // has been reported, and false is returned without asking the later handlers.
    if (result >= 0)
        return result == 1;
    const CommonDebugToolHooks* tools = getCommonDebugToolHooks();
    // The tools get the whole line and not the words, so they do their own splitting. When they
    // decline, the search goes on.
    if (tools && tools->consoleCommand(line))
        return true;
    result = runFrom(kBeforeInterface, words);
    if (result >= 0)
        return result == 1;
    if (g_zoomHandler && g_zoomHandler(line))
        return true;
    result = runFrom(kAfterInterface, words);
    // Both an unknown name (-1) and a command that declined (0) come out as false here.
    return result == 1;
}
