// Fresh folders for a test of the online services, the engine settings store opened on an
// empty "engine.cfg", and the log of the run.
#pragma once

#include "common/commonServices.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

class OnlineFixture : public ::testing::Test {
protected:
    TempFolders folders;

    void SetUp() override
    {
        writeTextFile(folders.Save("engine.cfg"), "{}\n");
        openCommonPreferences("engine.cfg", 32);
    }

    std::string logText() const { return readTextFile(folders.Save("log.txt")); }
    bool logHas(const std::string& line) const { return logText().find(line) != std::string::npos; }
};
