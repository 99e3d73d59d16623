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
std::function<void()> g_framePass;
// Frames left to a game-drawn box of a run with no display; 0 when no such box shows.
int g_drawnFramesLeft = 0;
std::atomic<bool> g_messageBoxActive{false};
// Title and text of boxes that did not wait and that the desktop could not show.
std::mutex g_unshownLock;
std::deque<std::pair<std::string, std::string>> g_unshown;
const char* const kContinueOnly[3] = {"Continue", nullptr, nullptr};

int firstButton(const char* const buttons[3])
{
    for (int i = 0; i < 3; ++i)
        if (buttons[i])
            return i + 1;
    return 1;
}

bool isButton(int answer, const char* const buttons[3])
{
    return answer >= 1 && answer <= 3 && buttons[answer - 1];
}

int fallBack(const char* title, const char* text, const char* const buttons[3])
{
    const int answer = g_fallback ? g_fallback(title, text, buttons) : 0;
    return isButton(answer, buttons) ? answer : firstButton(buttons);
}

int scriptedAnswer(const char* const buttons[3])
{
    const char* env = std::getenv("KELVADOR_BOX_ANSWER");
    const int answer = env ? std::atoi(env) : 0;
    if (isButton(answer, buttons))
        return answer;
    return firstButton(buttons);
}

int present(const char* title, const char* text, const char* const buttons[3])
{
    if (g_presenter) {
        int answer = 1;
        cp_runOnUiThread([&] { answer = g_presenter(title, text, buttons); }, true);
        return answer > 0 ? answer : fallBack(title, text, buttons);
    }
    const char* frames = std::getenv("KELVADOR_BOX_FRAMES");
    g_drawnFramesLeft = frames ? std::max(std::atoi(frames), 0) : 0;
    // The game draws on its own thread only.
    int answer = g_drawnFramesLeft > 0 && g_fallback && cp_isGameThread() ? g_fallback(title, text, buttons) : 0;
    g_drawnFramesLeft = 0;
    if (!isButton(answer, buttons))
        answer = scriptedAnswer(buttons);
    cp_log("Box \"%s\": %s (answered %s)\n", title ? title : "", text ? text : "", buttons[answer - 1]);
    return answer;
}

} // namespace

void cp_setBoxPresenter(CP_BOX_PRESENTER presenter)
{
    g_presenter = std::move(presenter);
}

void cp_setBoxFallback(CP_BOX_PRESENTER fallback)
{
    g_fallback = std::move(fallback);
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
        fallBack(box.first.c_str(), box.second.c_str(), kContinueOnly);
        g_messageBoxActive = false;
    }
}

void cp_messageBox(const char* title, const char* text, bool wait)
{
    if (!wait && g_presenter) {
        g_messageBoxActive = true;
        std::string t = title ? title : "", m = text ? text : "";
        cp_runOnUiThread(
            [t, m] {
                if (g_presenter(t.c_str(), m.c_str(), kContinueOnly) <= 0) {
                    std::lock_guard<std::mutex> lock(g_unshownLock);
                    g_unshown.emplace_back(t, m);
                }
                g_messageBoxActive = false;
            },
            false);
        return;
    }
    g_messageBoxActive = true;
    present(title, text, kContinueOnly);
    g_messageBoxActive = false;
}

bool cp_messageBoxActive()
{
    return g_messageBoxActive;
}

int cp_questionBox(const char* title, const char* text, const char* button1, const char* button2,
                   const char* button3)
{
    const char* const buttons[3] = {button1, button2, button3};
    return present(title, text, buttons);
}
