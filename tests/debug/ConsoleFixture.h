// A real debug console of 60 columns and 30 rows without a sheet, whose printed text is kept as
// a transcript, for the tools that print to the console and type into it.
#pragma once

#include "FakeFont.h"

#include "text/console/CommandConsole.h"

#include <gtest/gtest.h>
#include <string>

class ConsoleFixture : public ::testing::Test {
protected:
    static inline std::string transcript;
    static void listen(const char* text) { transcript += text; }

    void SetUp() override
    {
        console.Init(0, 0, 60 * 8, 30 * 16, 8, 16, 60, 1.0, 30, &font, false);
        console.SetWrap(true);
        console.SetLineInput(true);
        console.SetHelpCommand(true);
        console.AddPrintListener(listen);
        transcript.clear();
    }

    // Runs the lines the console took since the last frame; what they printed.
    std::string frame()
    {
        transcript.clear();
        console.Update(0.016);
        return transcript;
    }

    FakeFont font;
    CommandConsole console;
};
