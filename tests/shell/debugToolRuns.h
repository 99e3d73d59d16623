// Runs of the real game with scripted input for the tool windows' tests: the input script,
// a comparison of two pictures and a fixture that runs the game in folders of the test's own.
#pragma once

#include "gameRuns.h"

#include "support/TempFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace debug_tool_runs {

// Scripted input, built frame by frame.
class Script {
public:
    Script& Key(int frame, const char* key, const char* mods = "0")
    {
        out << frame << " KEYDOWN " << key << " " << mods << " 0 0 0 0\n";
        out << frame + 1 << " KEYUP " << key << " " << mods << " 0 0 0 0\n";
        return *this;
    }
    // As the window sends a typed text: a space is also a key, every character a character.
    Script& Type(int frame, const std::string& text)
    {
        for (const char c : text) {
            if (c == ' ')
                out << frame << " KEYDOWN SPACE 0 0 0 0 0\n";
            out << frame << " CHAR 0 0 " << int(c) << " 0 0 0\n";
        }
        return *this;
    }
    // The pointer there, the button down two frames later and up two frames after that.
    Script& Click(int frame, int x, int y)
    {
        out << frame << " POINTERMOVE 0 0 " << x << " " << y << " 0 0\n";
        out << frame + 2 << " BUTTONDOWN 0 1 " << x << " " << y << " 0 0\n";
        out << frame + 4 << " BUTTONUP 0 1 " << x << " " << y << " 0 0\n";
        return *this;
    }
    Script& Line(const std::string& line)
    {
        out << line << "\n";
        return *this;
    }
    // The debug console overlay opens and closes with Control-TAB.
    Script& ConsoleKey(int frame)
    {
        out << frame << " KEYDOWN TAB LCONTROL 0 0 0 0\n" << frame << " CHAR 9 0 9 0 0 0\n";
        out << frame + 1 << " KEYUP TAB LCONTROL 0 0 0 0\n";
        return *this;
    }
    // A console command: the console opens, takes the line and closes again (six frames).
    Script& Command(int frame, const std::string& line)
    {
        return ConsoleKey(frame).Type(frame + 2, line).Key(frame + 3, "RETURN").ConsoleKey(frame + 5);
    }
    std::string Text() const { return out.str(); }

private:
    std::ostringstream out;
};

struct Changed {
    int inside = 0;
    int outside = 0;
};

// Pixels that differ between two pictures, inside and outside a rectangle.
inline Changed countChanged(const Picture& shot, const Picture& baseline, int x1, int y1, int x2, int y2)
{
    Changed count;
    if (shot.pixels.empty() || shot.width != baseline.width || shot.height != baseline.height) {
        count.inside = count.outside = -1;
        return count;
    }
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (std::equal(shot.At(x, y), shot.At(x, y) + 3, baseline.At(x, y)))
                continue;
            (x >= x1 && x <= x2 && y >= y1 && y <= y2 ? count.inside : count.outside)++;
        }
    return count;
}

// Runs of the game in the test's folders, with the build's resource folder. The standard
// folders of the file dialog exist, so that its row of folder buttons is the same everywhere.
class DebugToolsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KELVADOR_DATA");
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DATA_HOME"}) {
            const char* value = getenv(name);
            saved.push_back({name, value ? value : "", value != nullptr});
        }
        const std::string home = folders.Temp("home");
        for (const char* sub : {"Documents", "Desktop", ".local/share"})
            std::filesystem::create_directories(home + "/" + sub);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& s : saved) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }

    // A run of the frames with the script in a match; its last frame as a picture.
    Picture run(const Script& script, int frames, bool debug, const std::string& name)
    {
        const std::string events = folders.Temp(name + ".events");
        const std::string shot = folders.Temp(name + ".png");
        writeTextFile(events, script.Text());
        EXPECT_EQ(runGame("--headless --size 1280x720 --seed 3 --frames " + std::to_string(frames) +
                          localMatchOptions(folders.Temp(name + ".json")) +
                          " --events " + events + " --screenshot " + shot + (debug ? " --debug" : "")),
                  0)
            << name;
        return loadPicture(shot);
    }

    struct SavedVariable {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<SavedVariable> saved;
    TempFolders folders;
};

} // namespace debug_tool_runs
