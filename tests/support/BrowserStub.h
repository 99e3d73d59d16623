// A stand-in for the desktop's xdg-open on the PATH while it lives: it writes each address it
// is given on a line of its own instead of opening a browser.
#pragma once

#include "TempFolders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

class BrowserStub {
public:
    explicit BrowserStub(const TempFolders& folders) : record(folders.Root() + "/opened")
    {
        previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        const std::string bin = folders.Root() + "/browser-stub";
        ::mkdir(bin.c_str(), 0700);
        writeTextFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record + "\"\n");
        ::chmod((bin + "/xdg-open").c_str(), 0755);
        setenv("PATH", (bin + ":" + previousPath).c_str(), 1);
    }
    ~BrowserStub() { setenv("PATH", previousPath.c_str(), 1); }
    BrowserStub(const BrowserStub&) = delete;
    BrowserStub& operator=(const BrowserStub&) = delete;

    // Every address opened so far, one a line; forgets them.
    std::string Take()
    {
        const std::string opened = readTextFile(record);
        std::remove(record.c_str());
        return opened;
    }

private:
    std::string record;
    std::string previousPath;
};
