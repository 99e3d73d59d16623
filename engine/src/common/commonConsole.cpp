/*
 * Forwards console operations to a table of functions that can be installed or removed at run
 * time. The two input switches are kept here, so they can be set and read without a console. The
 * table is stored by pointer and must stay alive while installed.
 */
#include "commonConsole.h"

#include "platform/cp_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

const CommonConsoleLinks* g_consoleLinks = nullptr;
bool g_input = false;
bool g_remoteInput = false;

} // namespace

void setCommonConsoleLinks(const CommonConsoleLinks* links)
{
    g_consoleLinks = links;
    // The switch may have been set before the console arrived, so a new console is told its
    // present value.
    if (g_consoleLinks)
        g_consoleLinks->setRemoteInput(g_remoteInput);
}

const CommonConsoleLinks* getCommonConsoleLinks()
{
    return g_consoleLinks;
}

void setCommonConsoleInput(bool on)
{
    g_input = on;
}

bool isCommonConsoleInput()
{
    return g_input;
}

void setCommonConsoleRemoteInput(bool on)
{
    g_remoteInput = on;
    if (g_consoleLinks)
        g_consoleLinks->setRemoteInput(on);
}

bool isCommonConsoleRemoteInput()
{
    return g_remoteInput;
}

void printCommonConsole(const char* text)
{
    if (g_consoleLinks)
        g_consoleLinks->print(text);
    else
        cp_log("%s", text);
}

void printfCommonConsole(const char* format, ...)
{
    // Longer output is cut to 1023 characters and the terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printCommonConsole(text);
}

void freeCommonConsole()
{
    if (g_consoleLinks)
        g_consoleLinks->free();
}

bool isCommonConsoleOpen()
{
    return g_consoleLinks && g_consoleLinks->isOpen();
}

void setCommonConsoleOpen(bool open)
{
    if (g_consoleLinks)
        g_consoleLinks->setOpen(open);
}
