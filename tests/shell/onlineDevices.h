// The players' devices of the whole-flow tests against the real backend server (the test run's
// "backend" fixture): each a save folder of its own, kept across the runs of the game, which
// reach the server through the keys of the fixture's env file.
#pragma once

#include "../online/BackendEnv.h"
#include "gameRuns.h"

#include "support/BackgroundProgram.h"
#include "support/ProcessorLimit.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

// The server's address and keys (KELVADOR_BACKEND_DIR/env), put into this process's
// environment for the runs of the game; false when the fixture wrote none.
inline bool useBackendEnv()
{
    std::map<std::string, std::string> values = readBackendEnv();
    if (!values.count("KELVADOR_BACKEND_URL"))
        return false;
    for (const char* key : {"KELVADOR_BACKEND_URL", "KELVADOR_BACKEND_STATUS_URL", "KELVADOR_BACKEND_APP_ID",
                            "KELVADOR_BACKEND_REST_KEY", "KELVADOR_BACKEND_ACCOUNT_URL"})
        setenv(key, values[key].c_str(), 1);
    return true;
}

// A user name no other test of the run takes.
inline std::string uniqueName(const char* prefix)
{
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = prefix;
    while (name.size() < 12)
        name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    return name;
}

// The online step that signs a player up, with an e-mail address of their own.
inline std::string signUp(const std::string& name, const std::string& password)
{
    return "signup " + name + " " + password + " " + name + "@example.org\n";
}

class Device {
public:
    Device(const TempFolders& folders, const std::string& name) : save(folders.Root() + "/" + name)
    {
        ::mkdir(save.c_str(), 0700);
    }

    // One run of the game with these online steps; answers the run's log.
    std::string run(const std::string& steps)
    {
        const std::string script = save + "/steps.txt";
        writeTextFile(script, steps);
        return play("--headless --frames 100000 --frame-ms 16 --online " + script);
    }

    // One run of the game with these options, on the build's resource folder; answers the
    // run's log.
    std::string play(const std::string& options)
    {
        unsetenv("KELVADOR_DATA");
        const std::string log = save + "/log.txt";
        std::remove(log.c_str());
        setenv("KELVADOR_SAVE_DIR", save.c_str(), 1);
        const int status = runGame(options);
        const std::string text = readTextFile(log);
        EXPECT_EQ(status, 0) << options << "\n" << text;
        return text;
    }

    // A run of the game beside the test with these options (split at blanks), on the build's
    // resource folder; ended when the program object goes, also when the test fails.
    std::unique_ptr<BackgroundProgram> start(const std::string& options)
    {
        unsetenv("KELVADOR_DATA");
        std::remove(path("log.txt").c_str());
        setenv("KELVADOR_SAVE_DIR", save.c_str(), 1);
        return std::make_unique<BackgroundProgram>(KELVADOR_EXE, gameArguments(options));
    }
    // The log of a run beside the test (`game`) once it holds the piece at `from` or after, or
    // once the run has ended without it: its frames bound the wait, and the wall clock only
    // guards against a hang.
    std::string waitForLog(BackgroundProgram& game, const std::string& piece, size_t from = 0) const
    {
        return waitForTextAfter(game, path("log.txt"), piece, from, kRunTimeoutSeconds * kHangGuardFactor * 1000);
    }

    std::string file(const std::string& name) const { return readTextFile(save + "/" + name); }
    std::string path(const std::string& name) const { return save + "/" + name; }

private:
    std::string save;
};

inline bool has(const std::string& log, const std::string& line)
{
    return log.find(line) != std::string::npos;
}

// An event file for the menus, built step by step: taps, keys and typed text, each at the
// next free frame. Typed text goes key by key as a US keyboard gives it (Shift for capitals
// and the shifted signs), one character every few frames, since a field takes one a frame.
class MenuEvents {
public:
    explicit MenuEvents(int firstFrame = 30) : frame(firstFrame) {}

    MenuEvents& wait(int frames)
    {
        frame += frames;
        return *this;
    }
    MenuEvents& tap(int x, int y, int after = 20)
    {
        text += tapEvents(frame, x, y);
        frame += after;
        return *this;
    }
    MenuEvents& key(int code)
    {
        press(code);
        return *this;
    }
    MenuEvents& type(const std::string& typed)
    {
        static const std::string shifted = "!@#$%^&*()_+{}|:\"<>?~", unshifted = "1234567890-=[]\\;',./`";
        for (const char c : typed) {
            const size_t sign = shifted.find(c);
            const bool shift = (c >= 'A' && c <= 'Z') || sign != std::string::npos;
            int code = sign != std::string::npos ? unshifted[sign] : c;
            if (code >= 'a' && code <= 'z')
                code -= 'a' - 'A';
            if (shift)
                line("KEYDOWN", 16, 1);
            press(code);
            if (shift)
                line("KEYUP", 16, 1);
        }
        return *this;
    }
    // A push notification (key=value fields, as an event file writes them) at the next frame.
    MenuEvents& push(const std::string& fields, int after = 1)
    {
        text += std::to_string(frame) + " PUSH " + fields + "\n";
        frame += after;
        return *this;
    }
    int at() const { return frame; }
    const std::string& str() const { return text; }

private:
    void line(const char* type, int code, int after)
    {
        text += std::to_string(frame) + " " + type + " " + std::to_string(code) + " 0 0 0 0 0\n";
        frame += after;
    }
    void press(int code)
    {
        line("KEYDOWN", code, 1);
        line("KEYUP", code, 2);
    }

    int frame;
    std::string text;
};

// A run of the online menu on an 800 x 480 screen (the menu sheet's design units are pixels)
// with these events; answers the run's log.
inline std::string menuRun(Device& device, const std::string& events, int frames, const std::string& shot = "",
                           const char* scene = "ONLINEMENU")
{
    const std::string file = device.path("events.txt");
    writeTextFile(file, events);
    std::string options = std::string("--headless --size 800x480 --scene ") + scene + " --frames " +
                          std::to_string(frames) + " --events " + file;
    if (!shot.empty())
        options += " --screenshot " + shot;
    return device.play(options);
}

// The game list's details panel: the play button of a match, the accept button of an
// invitation; the shop's QUICK PICK.
constexpr int kMatchPlayX = 507, kMatchAcceptX = 611, kMatchDetailsY = 145;
constexpr int kMatchQuickPickX = 400, kMatchQuickPickY = 440;
constexpr int kSpaceKey = 32;
// The game list's toolbar.
constexpr int kToolY = 410, kFriendsToolX = 515, kAccountToolX = 620, kLogoutToolX = 728;
// The game list's new game button; the new game screen's invite friend, under its friends.
constexpr int kNewGameX = 229, kNewGameY = 397, kInviteX = 310, kInviteY = 405;

// One turn: the game list, the match's button, QUICK PICK in case the shop comes, then in the
// match the space key now and then, which leaves the overview and fires once the turn is this
// player's and does nothing before (a replay) or after (the opponent's turn).
// Each device keeps the round terrains of its replays in a temporary folder of its own.
// Only a player's first run shops; the taps would fall on the match's screen in the others.
inline std::string playOneTurn(Device& device, int button, const std::string& tempFolder, bool shops)
{
    const int frames = 3000;
    MenuEvents events(300);
    events.tap(button, kMatchDetailsY).wait(380);
    // QUICK PICK is tapped until the offer is there, which waits for the server, but never
    // later than the twenty fast picks after the first tap that counted take.
    for (int tap = 0; shops && tap < 4; ++tap)
        events.tap(kMatchQuickPickX, kMatchQuickPickY, 70);
    while (events.at() < frames - 400)
        events.wait(150).key(kSpaceKey);
    setenv("KELVADOR_TEMP_DIR", tempFolder.c_str(), 1);
    const std::string log = menuRun(device, events.str(), frames);
    unsetenv("KELVADOR_TEMP_DIR");
    return log;
}
