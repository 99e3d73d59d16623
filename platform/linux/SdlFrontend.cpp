#include "SdlFrontend.h"

#include "AppShell.h"
#include "CPViewController.h"
#include "DisplayLoss.h"
#include "KeyboardField.h"
#include "SdlBox.h"
#include "SdlGlView.h"
#include "SdlText.h"
#include "ShellFrames.h"
#include "ShellOptions.h"
#include "ShellSignals.h"

#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/input/cp_input.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/cp_ui.h"

#include <SDL.h>
#include <algorithm>

namespace {

constexpr int64_t kMouseTouch = -1;

KeyboardField* g_keyboard = nullptr;

void presentKeyboard(bool show)
{
    if (!g_keyboard)
        return;
    if (show)
        g_keyboard->setKeyboardVisible();
    else
        g_keyboard->setKeyboardHidden();
}

bool isEditing()
{
    cp_AppDelegate& d = cp_getAppDelegate();
    std::lock_guard<std::recursive_mutex> lock(d.keyboardMonitor);
    return d.keyboardIsEditing;
}

bool isSpecialKey(SDL_Scancode sc)
{
    switch (sc) {
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_ESCAPE: case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END: case SDL_SCANCODE_DELETE:
        return true;
    default:
        return sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12;
    }
}

class WindowInput {
public:
    WindowInput(SdlGlView& view, KeyboardField& keyboard, AppShell& shell)
        : view(view), window(view.Window()), keyboard(keyboard), shell(shell)
    {
        // Window events come in points; the game works in drawable pixels (more on a
        // high-density screen), as the view controller's scale factor says.
        int points = 0, pixels = 0, h = 0;
        SDL_GetWindowSize(window, &points, &h);
        SDL_GL_GetDrawableSize(window, &pixels, &h);
        const double scale = points > 0 && pixels > 0 ? double(pixels) / points : 1.0;
        controller.SetTouchScaleFactor(scale);
        cp_setScreenScale(scale);
    }

    void Handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT:
            shell.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                cp_applicationWillResignActive();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                cp_applicationDidBecomeActive();
                if (isEditing())
                    keyboard.forceKeyboardToResignOnAppForeground();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                resizePending = true;
                resizedAt = SDL_GetTicks64();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID)
                mouseButton(e.button);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            if (e.motion.state & SDL_BUTTON_LMASK)
                touch(kMouseTouch, e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel, Phase::Moved);
            else
                controller.mouseMoved(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel, heldButtons(e.motion.state));
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                mouseWheel(e.wheel);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            const Phase phase = e.type == SDL_FINGERDOWN ? Phase::Began
                                : e.type == SDL_FINGERUP ? Phase::Ended
                                                         : Phase::Moved;
            touch(int64_t(e.tfinger.fingerId), e.tfinger.x * w, e.tfinger.y * h, e.tfinger.dx * w, e.tfinger.dy * h,
                  phase);
            break;
        }
        case SDL_KEYDOWN:
            keyDown(e.key);
            break;
        case SDL_KEYUP:
            if (!keyboard.IsFirstResponder())
                controller.pressEnded(e.key.keysym.scancode);
            break;
        case SDL_TEXTINPUT:
            if (keyboard.IsFirstResponder())
                keyboard.insertText(decodeUtf8(e.text.text));
            break;
        default:
            break;
        }
    }

    // A size the game did not ask for reaches it as the video-mode change of any other size:
    // the game thread makes its display of that size and lays its screens out again. A window
    // being dragged changes size many times a second and stops for a moment now and then: only
    // a size the window kept for a second is passed on, so that a drag makes its pictures and
    // letters again once, for the size it ends at. A size passed on while the game still makes
    // another takes that one's place in the queue (cp_pushEvent).
    // UI thread, between batches of window events.
    void PassOnRestingSize()
    {
        constexpr uint64_t kRestMs = 1000;
        if (!resizePending || SDL_GetTicks64() - resizedAt < kRestMs)
            return;
        resizePending = false;
        int w = 0, h = 0;
        if (!view.TakeOutsideResize(&w, &h))
            return;
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        CP_EVENT e = {};
        e.type = CP_EVENT_SYSTEM;
        e.code = CP_SYSTEM_VIDEO_MODE_CHANGED;
        cp_setEventWindowPos(e, int16_t(std::clamp(x, -32768, 32767)), int16_t(std::clamp(y, -32768, 32767)));
        e.x = int16_t(std::min(w, 32767));
        e.y = int16_t(std::min(h, 32767));
        cp_pushEvent(&e);
    }

private:
    enum class Phase { Began, Moved, Ended };

    void touch(int64_t id, double x, double y, double dx, double dy, Phase phase)
    {
        ShellTouch t = {id, x, y, x - dx, y - dy};
        auto it = std::find_if(down.begin(), down.end(), [&](const ShellTouch& d) { return d.platformId == id; });
        if (phase == Phase::Began) {
            if (it != down.end())
                return;
            down.push_back(t);
            controller.touchesBegan({t}, down);
        } else if (it != down.end()) {
            *it = t;
            if (phase == Phase::Moved) {
                controller.touchesMoved({t}, down);
            } else {
                controller.touchesEnded({t}, down);
                down.erase(std::find_if(down.begin(), down.end(),
                                        [&](const ShellTouch& d) { return d.platformId == id; }));
            }
        }
    }

    // The left button is the emulated touch; the others are the mouse's own buttons.
    void mouseButton(const SDL_MouseButtonEvent& b)
    {
        const bool down = b.type == SDL_MOUSEBUTTONDOWN;
        if (b.button == SDL_BUTTON_LEFT)
            touch(kMouseTouch, b.x, b.y, 0, 0, down ? Phase::Began : Phase::Ended);
        else if (b.button == SDL_BUTTON_RIGHT)
            controller.mouseButton(CP_MOUSE_RIGHT, down, b.x, b.y);
        else if (b.button == SDL_BUTTON_MIDDLE)
            controller.mouseButton(CP_MOUSE_MIDDLE, down, b.x, b.y);
    }

    static int heldButtons(uint32_t state)
    {
        return (state & SDL_BUTTON_RMASK ? CP_MOUSE_RIGHT : 0) | (state & SDL_BUTTON_MMASK ? CP_MOUSE_MIDDLE : 0);
    }

    void mouseWheel(const SDL_MouseWheelEvent& w)
    {
        const int flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        controller.mouseWheel(w.y * flip, w.x * flip, x, y);
    }

    void keyDown(const SDL_KeyboardEvent& key)
    {
        const SDL_Scancode sc = key.keysym.scancode;
        if (sc == SDL_SCANCODE_Q && (key.keysym.mod & KMOD_CTRL)) {
            shell.RequestQuit();
            return;
        }
        if (keyboard.IsFirstResponder()) {
            // While the text field edits, keys act as the on-screen keyboard's keys.
            if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)
                keyboard.returnPressed();
            else if (sc == SDL_SCANCODE_BACKSPACE)
                keyboard.deleteBackward();
            return;
        }
        if (key.repeat)
            return;
        const bool special = isSpecialKey(sc);
        controller.pressBegan(sc, special ? U"" : takeTypedText(), special);
    }

    SdlGlView& view;
    bool resizePending = false;
    uint64_t resizedAt = 0;
    SDL_Window* window;
    KeyboardField& keyboard;
    AppShell& shell;
    CPViewController controller;
    std::vector<ShellTouch> down;
};

void setScreenSleep(bool allowed)
{
    // Allowing sleep first enables the screen saver; forbidding it switches it off again.
    SDL_EnableScreenSaver();
    if (!allowed)
        SDL_DisableScreenSaver();
}

} // namespace

int runWindowed(const AppEntryPoints& app, const ShellOptions& options)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        cp_log("ERROR: Unable to start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    endOnLostDisplay();
    SdlGlView view;
    if (!view.Create("Kelvador", options.width, options.height)) {
        SDL_Quit();
        return 1;
    }
    KeyboardField keyboard;
    g_keyboard = &keyboard;
    cp_setKeyboardPresenter(presentKeyboard);
    // Text input stays on for the whole run: hardware presses carry their characters
    // through it, and the emulated on-screen keyboard takes it while editing.
    SDL_StartTextInput();
    // The screen may sleep until the game asks otherwise.
    SDL_EnableScreenSaver();
    cp_setScreenSleepSwitch(setScreenSleep);
    cp_setBoxPresenter([&view](const CP_BOX& box) { return presentSdlBox(view.Window(), box); });

    AppShell shell(app, &view);
    WindowInput input(view, keyboard, shell);
    ShellFrames frames(app, options);
    shell.beforePass = [&](uint64_t frame) { frames.BeforePass(frame); };
    // The window's close button, Ctrl+Q and a quit signal are taken between two frames; a run
    // that keeps its last picture keeps every frame it presents from then on.
    shell.presentedFrames = [&view] { return view.PresentedFrames(); };
    shell.keepsLastPicture = !options.screenshotFile.empty();
    view.KeepPresentedFramesWhile([&] { return frames.LastFrameDrawing() || shell.DrawingForTheQuit(); });
    frames.readLastFrame = [&view](ScreenPicture& picture) { view.TakePresentedFrame(picture); };
    shell.onGameThreadEnded = [&] {
        frames.OnGameThreadEnded();
        SDL_Event wake = {};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    };

    cp_setUiLoopRunning(true);
    shell.Launch();
    bool launched = false;
    while (!shell.GameThreadEnded()) {
        if (!launched) {
            shell.FinishLaunching();
            launched = true;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 10)) {
            do
                input.Handle(e);
            while (SDL_PollEvent(&e));
        }
        input.PassOnRestingSize();
        if (quitSignalled())
            shell.RequestQuit();
        cp_serviceUiQueue();
    }
    cp_setUiLoopRunning(false);
    shell.JoinGameThread();
    cp_setBoxPresenter(nullptr);
    cp_setKeyboardPresenter(nullptr);
    cp_setScreenSleepSwitch(nullptr);
    g_keyboard = nullptr;
    view.Destroy();
    SDL_Quit();
    return frames.ExitStatus();
}
