// The debug console as the common services see it. The console belongs to the text layer,
// above the common services; the text layer hands them the operations below when it is
// installed. Until then console lines go to the log and the console's steps do nothing.
//
// executeCommonConsoleCommand is the common services' line handler on the console: it runs the
// common commands (screen size, GUI modes, languages, levels, safe area, screenshots, freeze,
// time control, the FPS display) and passes other lines to the scripted interface.
#pragma once

#include "platform/input/cp_event.h"

#include <string>

struct CommonConsoleLinks {
    // Builds the overlay again over the native sheet (all text is lost), keeping its open
    // state unless assumeClosed; then the banner.
    void (*rebuild)(bool assumeClosed);
    void (*free)();
    void (*print)(const char* text);
    void (*addCommand)(const char* name, const char* shortHelp, const char* longHelp);
    bool (*isOpen)();
    void (*setOpen)(bool open);
    void (*update)(double seconds);
    void (*draw)();
    bool (*handleEvent)(const CP_EVENT& event);
    // While on, the console keeps its file and script commands away from the lines typed.
    void (*setRemoteInput)(bool on);
    // The console's current directory and the kind of system folder it lies in.
    std::string (*currentDirectory)();
    int (*pathKind)();
};

// Installed by the text layer (null removes them).
void setCommonConsoleLinks(const CommonConsoleLinks* links);
const CommonConsoleLinks* getCommonConsoleLinks();

// Console input: the console gets events and updates and is drawn (off at start).
void setCommonConsoleInput(bool on);
bool isCommonConsoleInput();
// The switch for input forwarded from another machine: while it is on, no console command
// touches files or runs scripts.
void setCommonConsoleRemoteInput(bool on);
bool isCommonConsoleRemoteInput();

// Printed as data; to the log while there is no console.
void printCommonConsole(const char* text);
void printfCommonConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void freeCommonConsole();
bool isCommonConsoleOpen();
void setCommonConsoleOpen(bool open);

// The commands of the common services, by group, with their help texts.
enum class CommonCommandGroup { ScreenSize, Fps, Gui, Languages, Levels, SafeArea, Export };
void addCommonConsoleCommands(CommonCommandGroup group);
// Rebuilds the overlay (closed with assumeClosed) with the console's own command groups on.
void registerCommonConsoleCommands(bool assumeClosed);
bool executeCommonConsoleCommand(const char* line);

// The scripted interface's console commands, installed by the interface (null: none).
void setCommonZoomConsoleHandler(bool (*handler)(const char* line));
// The handler installed, so that a scene with an interface of its own can stand in for a while.
using CommonZoomConsoleHandler = bool (*)(const char* line);
CommonZoomConsoleHandler getCommonZoomConsoleHandler();
