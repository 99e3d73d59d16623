#include "cp_box.h"

#include "cp_log.h"
#include "cp_ui.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

CP_BOX_PRESENTER g_presenter;
std::atomic<bool> g_messageBoxActive{false};

int scriptedAnswer(const char* const buttons[3])
{
    const char* env = std::getenv("KELVADOR_BOX_ANSWER");
    int answer = env ? std::atoi(env) : 0;
    if (answer >= 1 && answer <= 3 && buttons[answer - 1])
        return answer;
    for (int i = 0; i < 3; ++i)
        if (buttons[i])
            return i + 1;
    return 1;
}

int present(const char* title, const char* text, const char* const buttons[3])
{
    if (g_presenter) {
        int answer = 1;
        cp_runOnUiThread([&] { answer = g_presenter(title, text, buttons); }, true);
        return answer;
    }
    const int answer = scriptedAnswer(buttons);
    cp_log("Box \"%s\": %s (answered %s)\n", title ? title : "", text ? text : "", buttons[answer - 1]);
    return answer;
}

} // namespace

void cp_setBoxPresenter(CP_BOX_PRESENTER presenter)
{
    g_presenter = std::move(presenter);
}

void cp_messageBox(const char* title, const char* text, bool wait)
{
    static const char* const buttons[3] = {"Continue", nullptr, nullptr};
    if (!wait && g_presenter) {
        g_messageBoxActive = true;
        std::string t = title ? title : "", m = text ? text : "";
        cp_runOnUiThread(
            [t, m] {
                g_presenter(t.c_str(), m.c_str(), buttons);
                g_messageBoxActive = false;
            },
            false);
        return;
    }
    g_messageBoxActive = true;
    present(title, text, buttons);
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
