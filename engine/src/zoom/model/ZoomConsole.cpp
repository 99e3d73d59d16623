// The interface's commands on the debug console: loading, adding, reloading, saving and
// serialising documents, reset, pause and resume, the Lua command line, the visual-debug
// switches and the id table.
#include "Zoom.h"

#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "text/console/CommandConsole.h"

#include <cstring>
#include <sstream>
#include <strings.h>
#include <vector>

namespace {

// One row of the command table. The table serves registration and help only; ExecuteConsoleCommand
// recognises commands by its own comparisons, so a new command needs a row here and a branch
// there.
struct ConsoleCommand {
    const char* name;
    const char* shortHelp;
    // May be null: SetConsoleCommands then registers the text built by visualDebugHelp() instead,
    // as the VDEBUG row needs.
    const char* longHelp;
};

const ConsoleCommand kCommands[] = {
    {"ADD", "Adds a ZML file to the Zoom system, on top of current objects",
     "Adds a ZML file to the Zoom system, on top of current objects\n\nADD filename\n"},
    {"LOAD", "Loads a ZML file into Zoom",
     "Loads a ZML file into Zoom\n\nLOAD filename\n\nfilename - input name for a ZML file that is in XML format\n\n"
     "If file is found, LOAD resets the Zoom system, loads the file into memory, and automatically begins the "
     "running of associated scripts.\n"},
    {"ZOOMLUA", "Enter Zoom's Lua command-line mode: type-in scripting code to access objects",
     "Enter Zoom's Lua command-line mode: type-in scripting code to access objects\n\nLUA\n\nOpens up a "
     "command-line shell for accessing the Zoom system using Lua commands that are available during scripting.  A "
     "REPL (read-evaluate-print loop) is a very handy rapid prototyping tool for tweaking values while the "
     "game/system is running.  Type quit() to exit REPL mode.\n"},
    {"PAUSE", "Pauses the Zoom system, temporarily stopping both objects and scripting",
     "Pauses the Zoom system, temporarily stopping both objects and scripting\n\nPAUSE\n\nStops all the object "
     "movement/logic and all scripts from running, putting the Zoom system into a suspended state.  Use the "
     "RESUME command to unpause the system and return it to normal operation.\n"},
    {"RELOAD", "Reloads the most recent ZML file back into Zoom",
     "Reloads the most recent ZML file back into Zoom\n\nRELOAD\n\nThis is a convenient command, to help when "
     "editing .xml and .lua files and want to quickly see the results of your changes.  Zoom Viewer remembers the "
     "name and location of the last ZML file loaded, even after exiting and re-entering the application.  RELOAD "
     "simply calls LOAD with all the parameters used last time.\n"},
    {"RESET", "Clear all objects and scripting from the Zoom system",
     "Clear all objects and scripting from the Zoom system\n\nRESET\n"},
    {"RESUME", "Unpauses the Zoom system, returning objects and scripting to normal operation",
     "Unpauses the Zoom system, returning objects and scripting to normal operation\n\nRESUME\n\nRestarts the "
     "object movement/logic and script processing after a PAUSE command.  Pausing is only a temporary system "
     "state, and this command gets things moving again.\n"},
    {"SAVE", "Saves simplified state of Zoom to ZML file - limited to first ZML data loaded",
     "Saves simplified state of Zoom to ZML file - limited to first ZML data loaded\n\nSAVE filename\n\nfilename - "
     "output name for a ZML file that is in XML format\n\nTakes simplified state of the Zoom Viewer and saves it "
     "out as a ZML file in XML format.  Output includes only the 'primary' objects that were loaded into the "
     "system.  Scripting persistence and any objects ADD'ed on top of the first file loaded are NOT included.  "
     "This format is very flexible and resembles what users create by hand, making it compatible with the ADD "
     "command and easier to read by humans.\n"},
    {"SERIALIZE", "Saves full state of Zoom to ZML file - objects + scripting (output not ADD'able)",
     "Saves full state of Zoom to ZML file - objects + scripting (output not ADD'able)\n\nSERIALIZE "
     "filename\n\nfilename - output name for a ZML file that is in XML format\n\nTakes the 'complete' state of the "
     "Zoom Viewer and saves it out as a ZML file in XML format.  Output includes all objects plus a real-time "
     "capture of the scripting environment.  Loading in a ZML output in this way will restore the system with full "
     "object and scripting persistence.  Look at the <VariableDump> in each object in the ZML output to see the "
     "variables created and used by scripting.  This output is 'very' handy for debugging, but it's more complex "
     "to read and is NOT compatible with the ADD command.\n"},
    {"VDEBUG", "Display visual debugging information for objects in Zoom system", nullptr},
    {"IDLOOKUP", "Prints the object id look-up table with a visual of total entries per bucket",
     "Print out the object id look-up table with serial numbers per entry in bucket\n\nIDLOOKUP\n\nPrints to the "
     "console the entire id look-up table in memory.  Each Asterisk number after a given id represents the serial "
     "number of each entry in that id's bucket of registered objects.\n"},
};

// One word that VDEBUG accepts. A plus sign is part of the name and has to be typed. The same rows
// feed the generated help, so a new row is accepted and documented at once.
struct VisualDebugWord {
    const char* name;
    uint32_t value;
    // When true, value is ORed into the current flags; when false, value replaces them, so "none"
    // with value 0 clears every bit.
    bool adds;
    const char* help;
};

const VisualDebugWord kVisualDebugWords[] = {
    {"none", 0, false, "Turns off all debug visuals"},
    {"default", 1, false, "Shows only the setting used at start-up"},
    {"design", VDEBUG_DESIGN, false, "Shows the most useful visuals for when laying out objects"},
    {"all", 0xFFFFFFFFu, false, "Shows ALL the possible debug settings"},
    {"+mouseInfo", VDEBUG_MOUSE_INFO, true, "Adds the information of the object that mouse it pointing to"},
    {"+name", VDEBUG_NAME, true, "Adds ID of the object in upper-left corner of object"},
    {"+dimensions", VDEBUG_DIMENSIONS, true, "Adds the original dimensions of object in parent"},
    {"+transformedCoords", VDEBUG_TRANSFORMED_COORDS, true,
     "Adds bounding box of object after dimensions are transformed"},
    {"+childrenRect", VDEBUG_CHILDREN_RECT, true, "Adds the bounding box of the object's children, when pointed to "},
    {"+childrenWorldRect", VDEBUG_CHILDREN_WORLD_RECT, true,
     "Adds the world AABB of the object's children, when pointed to "},
    {"+worldCenter", VDEBUG_WORLD_CENTER, true, "Adds a plus sign at the center of the object as a point of reference"},
    {"+transformOrigin", VDEBUG_TRANSFORM_ORIGIN, true,
     "Adds the transform origin of the object, attached to original dimensions"},
    {"+collider", VDEBUG_COLLIDER, true, "Adds the collider of an object, including the convex partition, blinking"},
    {"+translates", VDEBUG_TRANSLATES, true,
     "Adds horizontal and vertical line showing X and Y translations of transform origin"},
    {"+mousearea", VDEBUG_MOUSEAREA, true, "Adds box to visualize the normally invisible MOUSEAREA objects"},
    {"+viewer", VDEBUG_VIEWER, true, "Adds sliding grid and guides to visualize content area of the VIEWER objects"},
    {"+scrollbar", VDEBUG_SCROLLBAR, true, "Adds arrows and slider to visualize SCROLLBAR objects"},
    {"+layout", VDEBUG_LAYOUT, true, "Adds cells and boxes to visualize children inside LAYOUT objects"},
    {"+clipRect", VDEBUG_CLIP_RECT, true, "Adds box to show clipping rects for objects that enable render clipping"},
};

// Builds the long help of VDEBUG from kVisualDebugWords, one line per word, so the list can't
// drift from what the command accepts.
std::string visualDebugHelp()
{
    std::string text = "Display visual debugging information for objects in Zoom system\n\nVDEBUG [command]\n\n"
                       "Commands:\n";
    for (const VisualDebugWord& word : kVisualDebugWords) {
        std::string name = word.name;
        // Pads names to a 21-character column and keeps at least one space after a longer one.
        // "none" gets 17 spaces, "+transformedCoords" (18 characters) gets 3, and a 25-character
        // name would grow to 26.
        name.resize(std::max<size_t>(name.size() + 1, 21), ' ');
        text += name + word.help + "\n";
    }
    return text;
}

// Compares without regard to case, so the mixed spellings in the code below ("zoomlua", "LOAD")
// all match whatever case the user types.
bool same(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

void Zoom::SetVisualDebugFlags(uint32_t flags)
{
    // Unchanged flags return early, which spares root a SetVisualDebug() call when nothing is
    // different.
    if (flags == visualDebugFlags)
        return;
    visualDebugFlags = flags;
    root.SetVisualDebug();
}

void Zoom::SetConsoleCommands(uint8_t flags)
{
    // Kept even when there is no console, because ExecuteConsoleCommand tests this value for
    // non-zero before it takes any line.
    consoleCommandsOn = flags;
    if (!console)
        return;
    // Static, so the text is built once and the pointer handed to AddCommand stays valid after
    // this call returns. It is built only after the console check.
    static const std::string vdebugHelp = visualDebugHelp();
    for (const ConsoleCommand& command : kCommands) {
        // Only the lowest bit decides between registering and removing the table's commands.
        // ExecuteConsoleCommand accepts lines for any non-zero value, so flags of 2 remove the
        // names here but still let lines through there.
        if (flags & 1)
            console->AddCommand(command.name, command.shortHelp,
                                command.longHelp ? command.longHelp : vdebugHelp.c_str());
        else
            console->RemoveCommand(command.name);
    }
}

// Turns a name typed on the console into a system path by putting the console directory in front
// and resolving the result under the console's path kind. It does not check that the name stays
// inside the directory; callers do that first with isContainedPath().
std::string Zoom::ConsolePath(const std::string& fileName)
{
    std::string directory = ReadConsoleDir();
    // The empty test must come first, since back() needs a character, and it also keeps a bare
    // name from gaining a leading separator. "levels" with "a.xml" gives "levels\a.xml", while
    // "levels/" is used as it stands.
    if (!directory.empty() && !std::strchr("/:\\", directory.back()))
        directory += "\\";
    return cp_getSystemPath(ReadConsolePathKind(), (directory + fileName).c_str());
}

// Shared by LOAD, RELOAD and ADD; only ADD passes false for resetFirst, so its objects join those
// already present.
void Zoom::LoadFromConsole(const std::string& fileName, bool resetFirst)
{
    // The reset happens before the file is opened, so a LOAD that fails still leaves the previous
    // document cleared.
    if (resetFirst)
        Reset();
    // On success the name is stored as typed, without the console directory, for ADD as well as
    // LOAD. A failed load leaves the stored name alone.
    if (Load(ConsolePath(fileName).c_str(), true, true))
        SetConfigValue("reload", fileName.c_str());
    else
        Print("load command failed.\n");
    reloadRequested = true;
}

// Writes the document and reports the outcome with the fully resolved path, so the user sees where
// the file went. The argument done is the verb that opens the success message, such as "Saved".
void Zoom::SaveFromConsole(const std::string& fileName, uint32_t flags, const char* done)
{
    const std::string path = ConsolePath(fileName);
    if (SaveToFile(path.c_str(), flags))
        Print("%s to file: %s.\n", done, path.c_str());
    else
        Print("Error: could not write file: %s.\n", path.c_str());
}

void Zoom::PrintIdTable()
{
    Print("==================================\n");
    Print("Current id look-up table in memory\n");
    Print("==================================\n");
    // Prints one line per id with the serial numbers of its objects; an id "hud" shared by objects
    // 4 and 9 prints as "hud": 4 9. More than one number means the id is shared.
    for (const auto& [id, objects] : idTable) {
        std::string line = "\"" + id + "\": ";
        for (const ZObject* object : objects)
            line += std::to_string(object->GetSerialNumber()) + " ";
        // The line goes in as an argument, not as the format, so a percent sign inside an id is
        // printed literally.
        Print("%s\n", line.c_str());
    }
}

// Runs one console line and returns 1 when it was consumed here. It returns 0 for an unknown
// command, a wrong parameter count, an unknown VDEBUG word or a remote file command. A file name
// refused for leaving the folder still counts as consumed.
int Zoom::ExecuteConsoleCommand(const char* lineText)
{
    if (!consoleCommandsOn || !lineText)
        return 0;
    const std::string line = lineText;
    std::istringstream words(line);
    std::string command;
    words >> command;
    command = command.substr(0, 255);
    std::vector<std::string> parameters;
    for (std::string word; words >> word;)
        parameters.push_back(word);
    // Keeps the rest of the line with its inner spaces, which the word list loses. For "cd  my
    // dir" the search starts at index 2, finds "m" at 4 and yields "my dir", where parameters
    // would hold "my" and "dir".
    const size_t start = line.find_first_not_of(' ', line.find(command) + command.size());
    const std::string parameterText = start == std::string::npos ? "" : line.substr(start);
    // Lines forwarded from another machine never touch files or run scripts.
    const bool remote = console && console->IsRemoteInput();

    // This test stands before all command matching, so while the REPL is open words such as PAUSE
    // or LOAD are Lua input, and each line is reported as consumed.
    if (replMode) {
        // Only a bare quit() leaves the REPL; with further words on the line it is passed on as
        // Lua. The test precedes the remote check, so a forwarded quit() also closes the mode.
        if (same(command, "quit()") && parameters.empty()) {
            replMode = false;
            if (console) {
                console->SetPrompt("\nREADY.\n");
                console->SetCursorColor(1);
            }
            // An unfinished Lua chunk leaves the system paused, so quitting lifts that pause,
            // unless the system was already paused on entering the REPL.
            if (!replPausedBefore)
                paused = false;
            replPausedBefore = false;
        } else if (!remote) {
            RunConsoleLuaReplCommand(line.c_str());
        } else {
            cp_log("Console: a Lua line refused: this game takes remote input\n");
        }
        return 1;
    }

    // Checks the exact number of words after the command and prints the complaint itself, so
    // callers just return 0.
    auto expect = [&](size_t count) {
        if (parameters.size() == count)
            return true;
        Print("WRONG NUMBER OF PARAMETERS\n");
        return false;
    };
    // A command that reads or writes files, runs scripts or changes the console folder belongs in
    // this list, otherwise a remote line reaches its branch. PAUSE, RESUME, RESET, VDEBUG and
    // IDLOOKUP stay open to remote input.
    const bool touchesFiles = same(command, "zoomlua") || same(command, "LOAD") || same(command, "ADD") ||
                              same(command, "RELOAD") || same(command, "SAVE") || same(command, "serialize") ||
                              same(command, "cd");
    if (remote && touchesFiles) {
        cp_log("Console: %s refused: this game takes remote input\n", command.c_str());
        return 0;
    }
    if (same(command, "zoomlua")) {
        if (!expect(0))
            return 0;
        Print("Welcome to the Lua REPL command-line shell\n");
        Print("Type: quit() to return to console\n\n");
        replMode = true;
        if (console)
            console->SetPrompt("");
        // Remembered for quit(), since running Lua lines changes paused in the meantime.
        replPausedBefore = paused;
        return 1;
    }
    if (same(command, "vdebug")) {
        if (!expect(1))
            return 0;
        for (const VisualDebugWord& word : kVisualDebugWords)
            if (same(parameters[0], word.name)) {
                // After "vdebug design", "vdebug +name" keeps the design bits and adds one more,
                // whereas "vdebug none" discards them all.
                SetVisualDebugFlags(word.adds ? visualDebugFlags | word.value : word.value);
                return 1;
            }
        Print("UNKNOWN VDEBUG PARAMETER\n");
        return 0;
    }
    if (same(command, "PAUSE") || same(command, "RESET") || same(command, "RESUME")) {
        if (!expect(0))
            return 0;
        if (same(command, "RESET"))
            Reset();
        else
            paused = same(command, "PAUSE");
        return 1;
    }
    if (same(command, "LOAD") || same(command, "ADD") || same(command, "RELOAD")) {
        const bool reload = same(command, "RELOAD");
        if (!expect(reload ? 0 : 1))
            return 0;
        // parameters[0] is read only for LOAD and ADD, where expect(1) has proved it exists. The
        // remembered name goes through the same folder check as a typed one.
        const std::string fileName = reload ? GetReloadFileName() : parameters[0];
        // The console's names stay inside the console's folder.
        if (!isContainedPath(fileName.c_str())) {
            Print("Error: the file name \"%s\" leaves the console folder\n", fileName.c_str());
            return 1;
        }
        LoadFromConsole(fileName, !same(command, "ADD"));
        return 1;
    }
    if (same(command, "SAVE") || same(command, "serialize")) {
        if (!expect(1))
            return 0;
        if (!isContainedPath(parameters[0].c_str())) {
            Print("Error: the file name \"%s\" leaves the console folder\n", parameters[0].c_str());
            return 1;
        }
        // The two commands share everything but the flags given to SaveToFile and the verb in the
        // message.
        const bool save = same(command, "SAVE");
        SaveFromConsole(parameters[0], save ? 1023 : 0, save ? "Saved" : "Serialized");
        return 1;
    }
    if (same(command, "cd")) {
        int kind = 0;
        std::string directory;
        // Takes the raw text rather than the word list so that folder names may contain spaces.
        // Both settings are written only if parsing succeeds, so a bad path leaves the current
        // folder in force.
        if (parseSystemPath(&kind, &directory, parameterText.c_str(), ReadConsolePathKind(), ReadConsoleDir(),
                            defaultPathKind, defaultConsoleDir)) {
            SetConfigValue("cwdir", directory.c_str());
            SetConfigValue("cspath", getSystemPathKindName(kind, true));
        }
        return 0; // the console's own CD takes the line as well
    }
    if (same(command, "IDLOOKUP")) {
        if (!expect(0))
            return 0;
        PrintIdTable();
        return 1;
    }
    return 0;
}

// Runs a line of Lua together with any unfinished lines before it. "for i=1,2 do" alone is
// incomplete and stays in replBuffer; a following "print(i) end" is joined to it by a newline and
// the whole loop runs.
int Zoom::RunConsoleLuaReplCommand(const char* line)
{
    if (!replBuffer.empty())
        replBuffer += "\n";
    replBuffer += line ? line : "";
    // The cursor position is noted before the run; if it has moved afterwards, the script printed
    // something and a newline separates that output from the next input.
    const int row = console ? console->GetCursorRow() : 0;
    const int column = console ? console->GetCursorColumn() : 0;
    const int result = Lua_RunBuffer(ZOOM_RUN_HOST, replBuffer.data(), replBuffer.size(), "stdin", "ZReplENV");
    if (console && (console->GetCursorRow() != row || console->GetCursorColumn() != column))
        Print("\n");
    const bool incomplete = result == ZOOM_RUN_INCOMPLETE;
    // Cleared after an error as well as after success, so a faulty chunk is not put in front of
    // the next line.
    if (!incomplete)
        replBuffer.clear();
    // The system stands still while the user is still typing a multi-line chunk and runs again
    // once the chunk is complete or has failed. The cursor colour marks the same two states.
    paused = incomplete;
    if (console)
        console->SetCursorColor(incomplete ? 13 : 1);
    return result;
}
