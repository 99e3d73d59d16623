// The built-in interpreter of the command console: CLS, the platform commands, HELP and the
// directory commands.
#include "CommandConsole.h"

#include "core/pathnames.h"
#include "core/tokens.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/display/PixelFormat.h"
#include "platform/display/cp_display.h"
#include "platform/files/cp_file.h"
#include "platform/cp_net.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// The size counts the terminator, and it is given to getNextToken with each buffer declared at
// this size in Execute.
constexpr int kTokenSize = 255; // a token keeps 254 bytes
constexpr const char* kWrongCount = "WRONG NUMBER OF PARAMETERS\n";
constexpr const char* kNoPath = "The system cannot find the path specified.\n";

// One row of the tables below. The short help is a single line to which printHelp adds the line
// break; the long help must end with its own line break, because printHelp adds none.
struct Command {
    const char* name;
    const char* shortHelp;
    const char* longHelp;
};

// These rows only register names and help texts. What a command does is decided in systemCommand,
// which compares the name again, so a new row here needs a branch or a kSwitches row there as
// well.
const Command kSystemCommands[] = {
    {"GETIP", "Display the network IP address for this device", "Get the network IP address for this device\n"},
    {"GETSCREENSIZE", "Display the native screen width and height for this device's primary screen",
     "Display the native screen width and height for this device's primary screen\n"},
    {"GETOS", "Display the type of operating system running on this device",
     "Display the type of operating system running on this device\n"},
    {"GETDRIVERS", "Display list of all available graphics drivers on this device",
     "Display list of all available graphics drivers on this device\n"},
    {"GETDRIVER", "Display current graphics driver in use", "Display current graphics driver in use\n"},
    {"SETDRIVER", "Set the current graphics driver, if possible",
     "Set the current graphics driver, if possible\n\nSETDRIVER name   Switches to named graphics driver\n"},
    {"GETVSYNC", "Display the current VSync setting", "Display the current VSync setting\n"},
    {"SETVSYNC", "Set the current VSync setting, if possible",
     "Set the current VSync setting, if possible\n\nSETVSYNC ON   Enables VSync\nSETVSYNC OFF  Disables VSync\n"},
    {"SETFULLSCREEN", "Set the screen to fullscreen or windowed mode, if possible",
     "Set the screen to fullscreen or windowed mode, if possible\n\nSETFULLSCREEN TRUE   Switches to fullscreen "
     "graphics mode\nSETFULLSCREEN FALSE  Switches to windowed graphics mode\n"},
    {"SETDESKTOPRES", "Set fullscreen mode to native desktop resolution or stretched, if possible",
     "Set fullscreen mode to native desktop resolution or stretched, if possible\n\nSETDESKTOPRES TRUE   Switches "
     "fullscreen mode to native desktop resolution\nSETDESKTOPRES FALSE  Switches fullscreen mode to stretched\n"},
    {"SETMUSIC", "Turns music on/off",
     "Turns music on//off\n\nSETMUSIC TRUE   Turns on music playback\nSETMUSIC FALSE  Turns off music playback\n"},
    {"SETWAVE", "Turns sound effects on/off",
     "\nSETWAVE TRUE   Turns on sound effects playback\nSETWAVE FALSE  Turns off sound effects playback\n"},
    {"ECHO", "display a line of text to the debug console",
     "display a line of text to the debug console\n\nECHO [line of text]\n"},
};

// Execute also accepts "?" for this command, but only HELP is registered, so the listing shows
// just the one name.
const Command kHelpCommand = {"HELP", "provides help information for debug console commands",
                              "provides help information for debug commands\n\nHELP [command]\n\ncommand - displays "
                              "help information on that command\n"};

// Execute matches these names itself. A new row needs a test in isFileCommand and a branch after
// it, or the command is listed by HELP and still returns false.
const Command kFileCommands[] = {
    {"CD", "Change the directory path",
     "Change the directory path\n\nCD path\n\n  .. Specifies that you want to change to the parent "
     "directory\n\nExample: CD ..\\..\\..\\mystuff\n(takes you up 3 directories and then into the mystuff "
     "<dir>)\n\nSpecial commands:\nCD             Takes you to the root of your system directory\nCD .         "
     "  Does nothing because it indicates this path\nCD ..          Change to the parent directory\nCD -default  "
     "  Switch system directory and path to application's default start-up location\nCD -save       Switch "
     "system directory to where save files are stored\nCD -data       Switch system directory to EXE's root data "
     "location\nCD -desktop    Switch system directory to User's desktop\nCD -docs       Switch system directory "
     "to User's Documents folder\nCD -home       Switch system directory to User's home directory\nCD -root       "
     "Switch system directory to computer's primary drive root location\n"},
    {"DIR", "Lists the files in the current directory path", "Lists the files in the current directory path\n\nDIR\n"},
    {"LS", "Lists the files in the current directory path", "Lists the files in the current directory path\n\nLS\n"},
    {"MKDIR", "Makes a new directory in the current directory path",
     "Makes a new directory in the current dirrectory path\n\nMKDIR name\n\nCreates a directory called 'name' in "
     "the current directory path\n"},
};

// Compares without regard to case, so "cls" and "CLS" are the same command. Neither argument may
// be null.
bool same(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// TRUE or "1" (and ON where allowed) is 1, FALSE or "0" (and OFF) is 0, anything else -1.
int readSwitch(const char* value, bool onOff)
{
    if (same(value, "TRUE") || std::strcmp(value, "1") == 0 || (onOff && same(value, "ON")))
        return 1;
    if (same(value, "FALSE") || std::strcmp(value, "0") == 0 || (onOff && same(value, "OFF")))
        return 0;
    return -1;
}

// Works on a copy, so the caller's buffer keeps its case. The cast is needed because toupper is
// undefined for negative char values, which bytes above 127 can be.
std::string upperCase(const char* text)
{
    std::string out = text;
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// The flag lets Execute run the command, while AddCommand and RemoveCommand keep the help listing
// in step with it. Both must change together.
void CommandConsole::SetHelpCommand(bool on)
{
    helpCommand = on;
    if (on)
        AddCommand(kHelpCommand.name, kHelpCommand.shortHelp, kHelpCommand.longHelp);
    else
        RemoveCommand(kHelpCommand.name);
}

// Switches the whole group at once. With the flag off, Execute skips systemCommand entirely, so
// even ECHO is no longer recognised here.
void CommandConsole::SetSystemCommands(bool on)
{
    systemCommands = on;
    for (const Command& c : kSystemCommands) {
        if (on)
            AddCommand(c.name, c.shortHelp, c.longHelp);
        else
            RemoveCommand(c.name);
    }
}

// With the flag off, Execute returns false for these names before it looks at their parameters or
// at remote input.
void CommandConsole::SetFileCommands(bool on)
{
    fileCommands = on;
    for (const Command& c : kFileCommands) {
        if (on)
            AddCommand(c.name, c.shortHelp, c.longHelp);
        else
            RemoveCommand(c.name);
    }
}

// Tries CLS first, which no flag controls, then the platform commands, HELP and the directory
// commands. False covers null and empty lines, unknown names, and known commands with a wrong
// parameter count, even though the last case has already printed a message.
bool CommandConsole::Execute(const char* line)
{
    cp_assertGameThread("CommandConsole::Execute");
    if (!line)
        return false;
    char command[kTokenSize];
    char parameter[kTokenSize] = {};
    char token[kTokenSize];
    const char* afterCommand = getNextToken(line, command, -1, nullptr, kTokenSize);
    int parameterCount = 0;
    // Counts every parameter but keeps only the first. "SETDRIVER a b" leaves a count of 2 and "a"
    // in parameter. An empty token marks the end of the line.
    for (const char* p = afterCommand;;) {
        p = getNextToken(p, token, -1, nullptr, kTokenSize);
        if (!token[0])
            break;
        // The copy fits because both buffers have the same size. Without parameters the buffer
        // stays the empty string it was initialised to.
        if (parameterCount++ == 0)
            std::strcpy(parameter, token);
    }
    // The raw remainder of the line, with its inner spaces kept. ECHO, MKDIR and CD use it instead
    // of the split tokens.
    const char* rest = skipSpaces(afterCommand);
    if (!command[0])
        return false;

    if (same(command, "CLS")) {
        if (parameterCount != 0) {
            Print(kWrongCount);
            return false;
        }
        buffer.ClearAll();
        buffer.SetCursor(0, 0);
        // The buffer was changed directly and not through Print, so the change is flagged here.
        dirty = true;
        return true;
    }
    bool handled = false;
    // Two answers come back: the return value says the name was recognised, handled says the
    // command ran. A recognised command with bad parameters therefore ends here with false and is
    // not tried as HELP or a directory command.
    if (systemCommands && systemCommand(command, parameterCount, parameter, rest, &handled))
        return handled;
    if (helpCommand && (same(command, "HELP") || std::strcmp(command, "?") == 0)) {
        printHelp(parameterCount, parameter, &handled);
        return handled;
    }
    if (!fileCommands)
        return false;
    const bool listing = same(command, "LS") || same(command, "DIR");
    const bool isFileCommand = listing || same(command, "MKDIR") || same(command, "CD");
    if (!isFileCommand)
        return false;
    // Tested before parameters are checked and before any folder is touched, so remote input can
    // neither list, create nor change directories. The result is true because the line has been
    // answered with a message.
    if (remoteInput) {
        Print("DIRECTORY COMMANDS ARE NOT AVAILABLE TO REMOTE INPUT\n");
        cp_log("Console: %s refused: this game takes remote input\n", command);
        return true;
    }
    if (same(command, "MKDIR")) {
        if (parameterCount != 1) {
            Print(kWrongCount);
            return false;
        }
        // Execute reports true from here on, even if makeDirectory prints that it could not create
        // the folder.
        makeDirectory(rest);
        return true;
    }
    if (listing) {
        if (parameterCount != 0) {
            Print(kWrongCount);
            return false;
        }
        listDirectory();
        return true;
    }
    // CD has no count check because a path may contain spaces: "CD my folder" counts 2 parameters,
    // yet the path is "my folder". An empty remainder is passed on too and left to
    // parseSystemPath.
    changeDirectory(rest);
    return true;
}

// True when the command is one of the platform commands; *handled tells whether it ran.
bool CommandConsole::systemCommand(const char* command, int n, const char* parameter, const char* rest,
                                   bool* handled)
{
    *handled = false;
    // Returns true after printing the message, so a caller that sees true must leave without
    // setting *handled.
    auto wrongCount = [&](int expected) {
        if (n == expected)
            return false;
        Print(kWrongCount);
        return true;
    };
    if (same(command, "GETIP")) {
        if (!wrongCount(0)) {
            Printf("IP ADDRESS: %s\n", cp_getLocalIP());
            *handled = true;
        }
        return true;
    }
    if (same(command, "GETSCREENSIZE")) {
        if (!wrongCount(0)) {
            Printf("SCREEN WIDTH: %d\n", cp_getScreenWidth());
            Printf("SCREEN HEIGHT: %d\n", cp_getScreenHeight());
            *handled = true;
        }
        return true;
    }
    if (same(command, "GETOS")) {
        if (!wrongCount(0)) {
            Print("OS: LINUX\n");
            *handled = true;
        }
        return true;
    }
    // Shared by the driver commands below. The renderer name calls are given no size, so a name
    // has to fit in 255 bytes and a terminator.
    char name[256];
    if (same(command, "GETDRIVERS")) {
        if (!wrongCount(0)) {
            const int count = cp_3d_getNumRenderers();
            Printf("GRAPHICS DRIVERS FOUND: %d\n", count);
            // An index whose name can't be read is skipped, so fewer lines than the printed count
            // may follow.
            for (int i = 0; i < count; ++i)
                if (cp_3d_getRendererName(i, name))
                    Printf("%s\n", upperCase(name).c_str());
            *handled = true;
        }
        return true;
    }
    if (same(command, "GETDRIVER")) {
        if (!wrongCount(0)) {
            // Emptied first so that a failed name lookup prints a blank line and not leftover
            // stack contents.
            name[0] = 0;
            cp_3d_getRendererName(cp_3d_getRenderer(), name);
            Printf("%s\n", upperCase(name).c_str());
            *handled = true;
        }
        return true;
    }
    // Once the count is right the command counts as handled, so an unknown driver name prints an
    // error but Execute still returns true.
    if (same(command, "SETDRIVER")) {
        if (wrongCount(1))
            return true;
        *handled = true;
        for (int i = 0; i < cp_3d_getNumRenderers(); ++i) {
            if (!cp_3d_getRendererName(i, name) || !same(name, parameter))
                continue;
            Printf("SWITCHING GRAPHICS DRIVER TO: %s\n", upperCase(name).c_str());
            // Uses the name from the renderer list and not the typed one, which may differ in
            // case.
            cp_3d_selectRenderer(name);
            const PixelFormat* format = cp_getPixelFormat();
            // Carries the current display state over to the new driver: 4 is added for desktop
            // resolution and 1 for fullscreen, while 2 is set in either case. Fullscreen at
            // desktop resolution gives 2 + 4 + 1 = 7, a plain window gives 2. The depth falls back
            // to 32 when there is no pixel format.
            const int flags = 2 | (cp_isDesktopRes() ? 4 : 0) | (cp_isFullscreen() ? 1 : 0);
            cp_setVideoMode(cp_getScreenWidth(), cp_getScreenHeight(), format ? format->bitsPerPixel : 32, flags);
            return true;
        }
        Print("ERROR: UNKNOWN GRAPHICS DRIVER\n");
        return true;
    }
    if (same(command, "GETVSYNC")) {
        if (!wrongCount(0)) {
            Printf("%s\n", cp_getVsync() ? "ON" : "OFF");
            *handled = true;
        }
        return true;
    }
    // The switches: a value that is none of the command's words matches nothing at all.
    struct Switch {
        const char* name;
        // Whether ON and OFF are accepted besides TRUE, FALSE, 1 and 0.
        bool onOff;
        const char* onText;
        const char* offText;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*apply)(int);
    };
    static const Switch kSwitches[] = {
        {"SETVSYNC", true, "VSYNC ON\n", "VSYNC OFF\n", [](int on) { cp_setVsync(on); }},
        {"SETFULLSCREEN", false, "SWITCHING TO FULLSCREEN\n", "SWITCHING TO WINDOWED\n",
         [](int on) { cp_setFullscreen(on); }},
        {"SETDESKTOPRES", false, "SWITCHING FULLSCREEN MODE TO NATIVE DESKTOP RESOLUTION\n",
         "SWITCHING FULLSCREEN MODE TO STRETCHED\n", [](int on) { cp_setDesktopRes(on); }},
        {"SETMUSIC", true, "MUSIC ON\n", "MUSIC OFF\n", [](int on) { cp_setMusicFlag(on != 0); }},
        {"SETWAVE", true, "WAVE ON\n", "WAVE OFF\n", [](int on) { cp_setWaveFlag(on != 0); }},
    };
    // Each row follows the same path: check the count, read the value, print the text, apply. A
    // new on/off command needs only a row here and one in kSystemCommands.
    for (const Switch& s : kSwitches) {
        if (!same(command, s.name))
            continue;
        if (wrongCount(1))
            return true;
        const int value = readSwitch(parameter, s.onOff);
        // "SETFULLSCREEN ON" ends here, since that row doesn't allow ON: readSwitch gives -1,
        // nothing is printed or applied, and Execute returns false.
        if (value < 0)
            return false;
        Print(value ? s.onText : s.offText);
        s.apply(value);
        *handled = true;
        return true;
    }
    if (same(command, "ECHO")) {
        // Prints the raw remainder with no count check, so "ECHO a  b" keeps both spaces.
        Print(rest);
        *handled = true;
        return true;
    }
    // Reached only when no name matched, which lets Execute go on to HELP and the directory
    // commands.
    return false;
}

// Works from the registered commands and not from the tables above, so commands added through
// AddCommand elsewhere are listed as well and disabled groups are not.
void CommandConsole::printHelp(int n, const char* parameter, bool* handled)
{
    *handled = false;
    if (n == 0) {
        Print("For more information on a specific command, type HELP command-name\n");
        size_t longest = 0;
        for (const auto& entry : commands)
            longest = std::max(longest, entry.first.size());
        for (const auto& entry : commands) {
            Printf("%s", entry.first.c_str());
            // Pads the names to one column, two spaces past the longest. With a longest name of 13
            // letters, CD gets 13 + 2 - 2 = 13 spaces, so its help starts at column 15. The
            // subtraction can't wrap, because no name is longer than longest.
            Print(std::string(longest + 2 - entry.first.size(), ' ').c_str());
            Printf("%s\n", entry.second.shortHelp.c_str());
        }
        *handled = true;
        return;
    }
    if (n != 1) {
        Print(kWrongCount);
        return;
    }
    for (const auto& entry : commands) {
        if (same(entry.first.c_str(), parameter)) {
            // Printed through "%s" so that a percent sign in a help text is not read as a format.
            Printf("%s", entry.second.longHelp.c_str());
            *handled = true;
            return;
        }
    }
    Print("UNKNOWN HELP COMMAND\n");
}

// The directory commands reach only the save and resource folders.
bool CommandConsole::reachable(int kind) const
{
    // Listing, changing and creating all ask this one test, so allowing another kind of folder
    // here opens it to all three commands.
    return kind == CP_PATH_SAVE || kind == CP_PATH_DATA;
}

// Reads the folder twice to list directories before files. The heading is printed first, so it
// appears even when the folder is unreachable or can't be opened.
void CommandConsole::listDirectory()
{
    const std::string shown = currentDirectory.empty() ? "." : cp_path(currentDirectory.c_str());
    Printf("\nDirectory: [%s]:\\%s\n\n", getSystemPathKindName(pathKind, false), cp_path(shown.c_str()).c_str());
    if (!reachable(pathKind)) {
        Print(kNoPath);
        return;
    }
    const std::string resolved = cp_getSystemPath(pathKind, currentDirectory.c_str());
    const std::string folder = cp_path(resolved.empty() ? "." : resolved.c_str());
    CP_DIR* dir = cp_opendir(folder.c_str());
    if (!dir)
        return;
    // At the top folder the "." and ".." entries are left out; in a subfolder they are shown
    // without the <DIR> mark.
    const bool atTop = shown == ".";
    while (CP_DIRENT* entry = cp_readdir(dir)) {
        // The entry holds a bare name, so the folder is put in front before asking whether it is a
        // directory.
        const std::string path = cp_path((folder + "\\" + entry->name).c_str());
        if (!cp_isDirectory(path.c_str()))
            continue;
        const bool dots = std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0;
        if (!dots)
            Printf("%s <DIR>\n", entry->name);
        else if (!atTop)
            Printf("%s\n", entry->name);
    }
    // The first pass has read to the end, so without this the loop for files would find nothing.
    cp_rewinddir(dir);
    while (CP_DIRENT* entry = cp_readdir(dir)) {
        const std::string path = cp_path((folder + "\\" + entry->name).c_str());
        if (!cp_isDirectory(path.c_str()))
            Printf("%s\n", entry->name);
    }
    cp_closedir(dir);
}

// Parses into local variables, so a path that is malformed or not reachable leaves the current
// folder and kind as they were.
void CommandConsole::changeDirectory(const char* argument)
{
    int kind = pathKind;
    std::string directory;
    if (!parseSystemPath(&kind, &directory, argument, pathKind, currentDirectory, defaultPathKind,
                         defaultDirectory) ||
        !reachable(kind)) {
        Print(kNoPath);
        return;
    }
    // The top folder is stored as the empty string, the form listDirectory tests for.
    if (directory == ".")
        directory.clear();
    Printf("Directory: [%s]:\\%s\n", getSystemPathKindName(kind, false), cp_path(directory.c_str()).c_str());
    currentDirectory = directory;
    pathKind = kind;
}

void CommandConsole::makeDirectory(const char* name)
{
    // The new folder must stay inside the current one.
    if (reachable(pathKind) && isContainedPath(name) &&
        makeSystemDirectory(name, pathKind, cp_path(currentDirectory.c_str()).c_str()))
        Print("Created directory.\n");
    else
        Print("Can not create directory.\n");
}
