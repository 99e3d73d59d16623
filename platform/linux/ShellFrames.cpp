#include "ShellFrames.h"

#include "platform/cp_app.h"
#include "platform/display/cp_glview.h"
#include "platform/input/cp_input.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_png.h"
#include "platform/net/cp_http.h"
#include "platform/cp_time.h"

#include <algorithm>
#include <chrono>
#include <thread>

ShellFrames::ShellFrames(const AppEntryPoints& app, const ShellOptions& options) : app(app), options(options)
{
    if (!options.eventsFile.empty())
        events = loadEventScript(options.eventsFile);
    std::stable_sort(events.begin(), events.end(),
                     [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.frame < b.frame; });
    if (options.headless)
        cp_startSimulatedClock();
}

ShellFrames::~ShellFrames()
{
    if (options.headless)
        cp_stopSimulatedClock();
}

namespace {

// The longest a pass waits for running requests before game time goes on without them.
constexpr auto kLongestRequestWait = std::chrono::seconds(20);

bool awaitingOutsideWork()
{
    return cp_httpRunningRequests() > 0 || cp_awaitedWork() > 0;
}

// A run with no display counts its time in frames, and frames go as fast as the machine runs
// them: a server's answer would come after more frames on a busy machine than on a quiet one,
// and a scripted run would meet it at another point. So game time stands still while a request
// or an online command runs, and the answer arrives between the same two frames whatever the
// speed of the machine and the server.
void waitForRunningRequests()
{
    if (!awaitingOutsideWork())
        return;
    const auto start = std::chrono::steady_clock::now();
    while (awaitingOutsideWork()) {
        if (std::chrono::steady_clock::now() - start > kLongestRequestWait) {
            cp_log("Shell: a request is still running after %d s; game time goes on\n",
                   int(std::chrono::duration_cast<std::chrono::seconds>(kLongestRequestWait).count()));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

void ShellFrames::holdToPace()
{
    if (options.pace <= 0)
        return;
    // Game time counts from the first pass; a pass whose game time is ahead of the wall clock
    // times the pace waits until the wall clock catches up.
    const auto now = std::chrono::steady_clock::now();
    if (pacedGameMs == 0)
        paceStart = now;
    const auto due = paceStart + std::chrono::milliseconds(pacedGameMs / uint64_t(options.pace));
    if (due > now)
        std::this_thread::sleep_until(due);
    pacedGameMs += uint64_t(options.frameMs);
}

void ShellFrames::BeforePass(uint64_t frame)
{
    lastFrame = frame;
    if (options.headless) {
        waitForRunningRequests();
        holdToPace();
        cp_advanceSimulatedClock(uint32_t(options.frameMs));
    }
    while (nextEvent < events.size() && events[nextEvent].frame <= frame) {
        const ScheduledEvent& scheduled = events[nextEvent++];
        if (scheduled.push) {
            cp_receivePush(*scheduled.push, true);
            continue;
        }
        const CP_EVENT& event = scheduled.event;
        mirrorTouch(event);
        mirrorKey(event);
        cp_mirrorMouseEvent(event);
        cp_pushEvent(&event);
    }
    if (!quitRequested && options.frames >= 0 && frame + 1 >= uint64_t(options.frames)) {
        // The last frame: quitting through the game's own path ends the thread after it.
        quitRequested = true;
        quitAtLimit = !(app.quitRequested && app.quitRequested());
        if (app.requestQuit)
            app.requestQuit();
    }
}

void ShellFrames::mirrorKey(const CP_EVENT& event)
{
    // A window's keys also set the raw key table, which tells how long a key is held.
    if (event.type == CP_EVENT_KEYDOWN)
        cp_markRawKeyHit(event.code & 0xFF);
    else if (event.type == CP_EVENT_KEYUP)
        cp_setRawKeyState(event.code & 0xFF, CP_KEYSTATE_UP);
}

void ShellFrames::mirrorTouch(const CP_EVENT& event)
{
    if (event.type != CP_EVENT_TOUCHDOWN && event.type != CP_EVENT_TOUCHMOVE && event.type != CP_EVENT_TOUCHUP)
        return;
    auto held = std::find_if(heldTouches.begin(), heldTouches.end(),
                             [&](const HeldTouch& t) { return t.id == event.code; });
    if (event.type == CP_EVENT_TOUCHUP) {
        if (held != heldTouches.end())
            heldTouches.erase(held);
    } else if (held != heldTouches.end()) {
        held->position = {event.x, event.y};
    } else if (event.type == CP_EVENT_TOUCHDOWN) {
        heldTouches.push_back({event.code, {event.x, event.y}});
    }
    CP_POINT positions[CP_MAX_TOUCHES];
    int n = 0;
    for (; n < int(heldTouches.size()) && n < CP_MAX_TOUCHES; ++n)
        positions[n] = heldTouches[size_t(n)].position;
    cp_setTouchPositions(positions, n);
    cp_AppDelegate& d = cp_getAppDelegate();
    d.touchCount = heldTouches.size();
    d.buttonHit = !heldTouches.empty();
}

bool ShellFrames::LastFrameDrawing() const
{
    return !options.screenshotFile.empty() && (quitRequested || (app.quitRequested && app.quitRequested()));
}

bool ShellFrames::EndsOnAQuitBeforeTheLimit() const
{
    return !options.screenshotFile.empty() && !quitAtLimit && app.quitRequested && app.quitRequested();
}

void ShellFrames::OnGameThreadEnded()
{
    if (options.screenshotFile.empty())
        return;
    if (lastPictureDrawn && !lastPictureDrawn()) {
        // The picture the run ends on was never drawn (it reached its frame limit before the
        // frames it draws): there is nothing to save.
        cp_log("ERROR: the last frame (%llu) was not drawn (--draw-from %d); no screenshot\n",
               (unsigned long long)lastFrame, options.drawFrom);
        status = 1;
        return;
    }
    ScreenPicture picture;
    if (readLastFrame) {
        readLastFrame(picture);
    } else if (CP_GLVIEW* view = cp_getGLView()) {
        picture.Read(view->backingWidth(), view->backingHeight());
    }
    const int w = picture.width, h = picture.height;
    const PixelFormat format = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (picture.Empty() || picture.rgba.size() != size_t(w) * size_t(h) * 4 ||
        !cp_savePNG(options.screenshotFile.c_str(), w, h, w * 4, format, picture.rgba.data(), nullptr)) {
        cp_log("ERROR: Unable to write the screenshot %s\n", options.screenshotFile.c_str());
        status = 1;
    }
}

int ShellFrames::ExitStatus() const
{
    const int game = cp_getExitStatus();
    if (game != 0)
        return game;
    if (status != 0)
        return status;
    // A test run (headless, or with a frame limit) that met broken content fails, so that a
    // broken file cannot pass unseen; a player's run goes on with the notice.
    const bool testRun = options.headless || options.frames >= 0;
    return testRun && cp_getContentFaultCount() > 0 ? kBrokenContentStatus : 0;
}
