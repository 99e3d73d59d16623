#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "notificationOverlay.h"

#include "common/art/commonSheets.h"
#include "common/sound/SoundCache.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/cp_push.h"
#include "platform/display/cp_display.h"
#include "platform/cp_time.h"
#include "scene/SceneManager.h"
#include "text/fonts/AFont.h"
#include "text/console/CommandConsole.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr double kTickSeconds = 0.004;
constexpr double kFadeSeconds = 9;
// Where the match screen's title line begins (the top of the screen's design rectangle + 5).
constexpr double kTitleDesignRow = 5;
constexpr uint32_t kBulletinRecheckMs = 900000;

struct Overlay {
    CommandConsole console;
    bool enabled = false;
    int columns = 0;
    bool hasText = false;
    double tickAccumulator = 0;
    int sound = -1;
};

Overlay& overlay()
{
    static Overlay instance;
    return instance;
}

uint32_t g_inactiveSince = 0;
void (*g_bulletinCheck)() = nullptr;

// What the platform's thread hands over.
std::mutex g_queueLock;
std::vector<std::string> g_queuedTexts;
std::vector<std::map<std::string, std::string>> g_queuedPushes;

void printCentred(const char* text)
{
    Overlay& o = overlay();
    if (!o.enabled)
        return;
    if (o.sound >= 0)
        cp_playWave(o.sound, -101);
    for (const std::string& line : splitNotificationText(text, o.columns)) {
        o.console.SetCursor((o.columns - int(line.size())) / 2, o.console.GetCursorRow());
        o.console.SetTextColor(1);
        o.console.SetBackground(true, 0);
        o.console.Printf("%s\n", line.c_str());
    }
    o.hasText = true;
}

// A notification that started or woke the application leads to the online menu, unless a
// match, the shop or an online screen is up.
void showOnlineMenuFor(const std::map<std::string, std::string>& payload)
{
    const auto state = payload.find("applicationState");
    if (state == payload.end() || (state->second != "launched" && state->second != "inactive"))
        return;
    SceneManager& scenes = getSceneManager();
    const char* current = scenes.GetCurrentSceneName();
    for (const char* busy : {"GAME", "SHOP", "ONLINEMENU", "LAN", "DEPOT"})
        if (current && std::strcmp(current, busy) == 0)
            return;
    scenes.SwitchTo("ONLINEMENU");
}

void handlePush(const std::map<std::string, std::string>& payload)
{
    showOnlineMenuFor(payload);
    if (const std::shared_ptr<ParseOnlineService> service = getParseOnlineService())
        service->pushReceived(payload);
}

void takeQueued()
{
    std::vector<std::string> texts;
    std::vector<std::map<std::string, std::string>> pushes;
    {
        std::lock_guard<std::mutex> lock(g_queueLock);
        texts.swap(g_queuedTexts);
        pushes.swap(g_queuedPushes);
    }
    for (const std::string& text : texts)
        printCentred(text.c_str());
    for (const auto& payload : pushes)
        handlePush(payload);
    // Broken content would otherwise only show as something that does not happen.
    for (const std::string& file : cp_takeContentFaultFiles()) {
        cp_log("Notice: broken content: %s\n", file.c_str());
        printCentred(("BROKEN CONTENT: " + file).c_str());
    }
}

} // namespace

std::vector<std::string> splitNotificationText(const char* text, int columns)
{
    std::vector<std::string> lines;
    if (!text || columns <= 0)
        return lines;
    const std::string rest(text);
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.size();
        size_t next = end;
        if (end - start > size_t(columns)) {
            end = start + size_t(columns);
            // The last blank within the width; a word longer than a line breaks at the width.
            size_t blank = rest.rfind(' ', end);
            if (blank != std::string::npos && blank > start) {
                end = blank;
                next = blank + 1;
            } else {
                next = end;
            }
        }
        size_t lineEnd = end;
        while (lineEnd > start && rest[lineEnd - 1] == ' ')
            --lineEnd;
        lines.push_back(rest.substr(start, lineEnd - start));
        while (next < rest.size() && rest[next] == ' ')
            ++next;
        start = next;
    }
    return lines;
}

bool isBulletinCheckDue(uint32_t inactiveSince, uint32_t now)
{
    return uint32_t(now - inactiveSince) > kBulletinRecheckMs;
}

CommandConsole& getNotificationConsole()
{
    return overlay().console;
}

bool notificationOverlayHasText()
{
    return overlay().hasText;
}

void loadOverlayAssets()
{
    Overlay& o = overlay();
    o.tickAccumulator = 0;
    if (o.sound == -1)
        o.sound = cp_loadWave("sfx\\notification.wav");
}

void freeOverlayAssets() {}

void setupNotificationOverlay(AFont* font)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cp_getSafeArea(&x0, &y0, &x1, &y1);
    // The match's title line ("Game Over", "Target Practice", the volley) is drawn in this font a
    // few design rows below the screen's top, and the end of a match asks its question not far
    // under it: a notification begins on the row right under the title, so that its first line
    // covers neither, whatever the screen's scale.
    int top = y0;
    if (font) {
        font->SetVirtualCoordinates(0);
        const double titleBottom = getCommonNativeSheet().ScaleY(kTitleDesignRow) + font->MaxCharacterHeight(false);
        top = std::max(y0, int(std::ceil(titleBottom)) + 1);
    }
    setupNotificationOverlayIn(font, x0, top, x1 - x0, y1 - top);
}

void setupNotificationOverlayIn(AFont* font, int x, int y, int width, int height)
{
    Overlay& o = overlay();
    if (!font)
        return;
    font->SetVirtualCoordinates(0);
    const int w = int(font->StringWidth("W"));
    const int h = int(font->MaxCharacterHeight(false) + 1);
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) {
        cp_log("Notifications: no room for the overlay (%d x %d pixels)\n", width, height);
        return;
    }
    o.columns = width / w;
    o.enabled = true;
    o.console.Init(x, y, width, height, w, h, o.columns, 1.0, height / h, font, false);
    o.console.SetCursorVisible(false);
    o.console.SetWrap(false);
    o.console.SetFading(true);
    o.console.SetFadeTime(kFadeSeconds);
    cp_setNotifyCallback(showNotificationText);
    cp_setPushReceivedCallback(onPushReceived);
    o.hasText = false;
}

void showNotificationText(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(g_queueLock);
    g_queuedTexts.emplace_back(text);
}

void onPushReceived(const std::map<std::string, std::string>& payload)
{
    std::lock_guard<std::mutex> lock(g_queueLock);
    g_queuedPushes.push_back(payload);
}

void tickNotificationOverlay(double frameSeconds)
{
    getSoundCache().CacheExpire(frameSeconds);
    takeQueued();
    Overlay& o = overlay();
    o.tickAccumulator += frameSeconds;
    while (o.tickAccumulator >= kTickSeconds) {
        o.tickAccumulator -= kTickSeconds;
        updateNotificationOverlay();
    }
}

void updateNotificationOverlay()
{
    Overlay& o = overlay();
    if (!o.enabled)
        return;
    o.console.Update(kTickSeconds);
    if (o.console.IsFadedOut() && o.hasText) {
        o.console.Clear();
        o.console.SetCursor(0, 0);
        o.hasText = false;
    }
}

void drawNotificationOverlay()
{
    if (overlay().enabled)
        overlay().console.Draw();
}

void setBulletinCheck(void (*check)())
{
    g_bulletinCheck = check;
}

void appActivityChanged(bool active)
{
    if (active) {
        // The matches may have moved on while the game was away: the list is asked again.
        resetSharedInternetMatchList();
        if (isBulletinCheckDue(g_inactiveSince, cp_getMilliseconds())) {
            cp_log("On resume checking bulletin\n");
            if (g_bulletinCheck)
                g_bulletinCheck();
        }
    } else {
        g_inactiveSince = cp_getMilliseconds();
        // A peer link does not outlive the window's focus; a match's service logs in again and
        // offers or seeks the match anew when the shutdown is reported.
        const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
        if (service && service->isRealtime())
            service->shutdown();
    }
}
