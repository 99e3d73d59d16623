#include "cp_box.h"

#include "cp_app.h"
#include "cp_log.h"
#include "cp_ui.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace {

CP_BOX_PRESENTER g_presenter;
CP_BOX_PRESENTER g_fallback;
std::function<bool()> g_quitTest;
std::function<void()> g_framePass;
// Frames left to a game-drawn box of a run with no display; 0 when no such box shows.
int g_drawnFramesLeft = 0;
std::atomic<bool> g_messageBoxActive{false};
// Title and text of boxes that did not wait and that the desktop could not show.
std::mutex g_unshownLock;
std::deque<std::pair<std::string, std::string>> g_unshown;

CP_BOX continueOnly(const char* title, const char* text)
{
    return {title, text, {"Continue", nullptr, nullptr}, 1};
}

bool isButton(int answer, const CP_BOX& box)
{
    return answer >= 1 && answer <= 3 && box.buttons[answer - 1];
}

int firstButton(const CP_BOX& box)
{
    for (int i = 1; i <= 3; ++i)
        if (isButton(i, box))
            return i;
    return 1;
}

// The game's quit, or one the window or a signal asked for that the game has yet to take up.
bool quitting()
{
    return cp_quitAsked() || (g_quitTest && g_quitTest());
}

const char* label(const char* text)
{
    return text ? text : "";
}

// Nobody answered: the box could not be drawn, or the game quits while it waited.
int unanswered(const CP_BOX& box)
{
    const int answer = cp_boxCancelButton(box);
    cp_log("Box \"%s\": %s (answered %s, %s)\n", label(box.title), label(box.text), box.buttons[answer - 1],
           quitting() ? "as the game quits" : "as nobody could answer it");
    return answer;
}

int fallBack(const CP_BOX& box)
{
    const int answer = g_fallback ? g_fallback(box) : 0;
    return isButton(answer, box) ? answer : unanswered(box);
}

int scriptedAnswer(const CP_BOX& box)
{
    const char* env = std::getenv("KELVADOR_BOX_ANSWER");
    const int answer = env ? std::atoi(env) : 0;
    if (isButton(answer, box))
        return answer;
    return firstButton(box);
}

int present(const CP_BOX& box)
{
    // The game is on its way out: nothing is shown, and nothing is answered that would act.
    if (quitting())
        return unanswered(box);
    if (g_presenter) {
        int answer = 0;
        cp_runOnUiThread([&] { answer = g_presenter(box); }, true);
        return isButton(answer, box) ? answer : fallBack(box);
    }
    const char* frames = std::getenv("KELVADOR_BOX_FRAMES");
    g_drawnFramesLeft = frames ? std::max(std::atoi(frames), 0) : 0;
    // The game draws on its own thread only.
    int answer = 0;
    if (g_drawnFramesLeft > 0 && g_fallback && cp_isGameThread()) {
        cp_log("Box \"%s\" drawn by the game: %s\n", label(box.title), label(box.text));
        answer = g_fallback(box);
    }
    g_drawnFramesLeft = 0;
    if (!isButton(answer, box) && quitting())
        return unanswered(box);
    if (!isButton(answer, box))
        answer = scriptedAnswer(box);
    cp_log("Box \"%s\": %s (answered %s)\n", label(box.title), label(box.text), box.buttons[answer - 1]);
    return answer;
}

} // namespace

int cp_boxCancelButton(const CP_BOX& box)
{
    return isButton(box.cancel, box) ? box.cancel : firstButton(box);
}

void cp_setBoxPresenter(CP_BOX_PRESENTER presenter)
{
    g_presenter = std::move(presenter);
}

void cp_setBoxFallback(CP_BOX_PRESENTER fallback)
{
    g_fallback = std::move(fallback);
}

void cp_setBoxQuitTest(std::function<bool()> quitting)
{
    g_quitTest = std::move(quitting);
}

void cp_setBoxFramePass(std::function<void()> pass)
{
    g_framePass = std::move(pass);
}

bool cp_boxFrame()
{
    if (g_framePass)
        g_framePass();
    if (g_drawnFramesLeft <= 0)
        return true;
    return --g_drawnFramesLeft > 0;
}

void cp_showUnshownBoxes()
{
    for (;;) {
        std::pair<std::string, std::string> box;
        {
            std::lock_guard<std::mutex> lock(g_unshownLock);
            if (g_unshown.empty())
                return;
            box = std::move(g_unshown.front());
            g_unshown.pop_front();
        }
        g_messageBoxActive = true;
        fallBack(continueOnly(box.first.c_str(), box.second.c_str()));
        g_messageBoxActive = false;
    }
}

void cp_messageBox(const char* title, const char* text, bool wait)
{
    if (!wait && g_presenter) {
        g_messageBoxActive = true;
        std::string t = label(title), m = label(text);
        cp_runOnUiThread(
            [t, m] {
                if (g_presenter(continueOnly(t.c_str(), m.c_str())) <= 0) {
                    std::lock_guard<std::mutex> lock(g_unshownLock);
                    g_unshown.emplace_back(t, m);
                }
                g_messageBoxActive = false;
            },
            false);
        return;
    }
    g_messageBoxActive = true;
    present(continueOnly(title, text));
    g_messageBoxActive = false;
}

bool cp_messageBoxActive()
{
    return g_messageBoxActive;
}

int cp_questionBox(const CP_BOX& question)
{
    return present(question);
}
