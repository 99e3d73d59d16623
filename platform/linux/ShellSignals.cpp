#include "ShellSignals.h"

#include "platform/cp_app.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "written from a signal handler");
std::atomic<int> g_focus{int(FocusSignal::None)};
static_assert(std::atomic<int>::is_always_lock_free, "written from a signal handler");

void noteSignal(int)
{
    g_signalled.store(true);
    // Work in progress on the game thread hears of it before the frame ends.
    cp_noteQuitAsked();
}

void noteFocus(int signal)
{
    g_focus.store(int(signal == SIGUSR1 ? FocusSignal::Lost : FocusSignal::Back));
}

} // namespace

void catchQuitSignals()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // The handler runs once; the next signal finds the default action.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction focus = {};
    focus.sa_handler = noteFocus;
    sigemptyset(&focus.sa_mask);
    focus.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &focus, nullptr);
    sigaction(SIGUSR2, &focus, nullptr);
}

FocusSignal takeFocusSignal()
{
    return FocusSignal(g_focus.exchange(int(FocusSignal::None)));
}

bool quitSignalled()
{
    return g_signalled.load();
}
