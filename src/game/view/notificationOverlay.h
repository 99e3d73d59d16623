// The notification overlay: a console of centred text lines over the top of the screen that
// shows texts handed in by the platform (push alerts) or the game ("Snapshot taken!") and
// fades them out after nine seconds; and the game's answers to the application's activity
// changes and to push notifications.
//
// The platform calls showNotificationText and onPushReceived on its own thread; both only
// queue their data, which the game thread takes at its next tick, so the console and the
// scene manager are only ever touched by the game thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AFont;
class CommandConsole;

void loadOverlayAssets();
void freeOverlayAssets();
// Sets the console up across the safe area below the match screen's title line, with the
// font, and installs the platform's notification and push callbacks; again after a resize.
void setupNotificationOverlay(AFont* font);
// The same over a screen rectangle of the caller's.
void setupNotificationOverlayIn(AFont* font, int x, int y, int width, int height);
void showNotificationText(const char* text);
// Once a frame before the scene's update, with the frame's length in seconds: the sound
// cache's expiry, the queued texts and pushes, then one overlay tick per whole 4 ms.
void tickNotificationOverlay(double frameSeconds);
void updateNotificationOverlay();
void drawNotificationOverlay();
CommandConsole& getNotificationConsole();
bool notificationOverlayHasText();

void appActivityChanged(bool active);
// What coming back after a long absence starts: the bulletin's download, which the menus
// install (they stand above the match's view).
void setBulletinCheck(void (*check)());
void onPushReceived(const std::map<std::string, std::string>& payload);

// The lines a text is shown as on a console of that many columns: broken at the last blank
// that fits (or at the width when a word is longer), blanks at the line ends dropped.
std::vector<std::string> splitNotificationText(const char* text, int columns);
// Coming back after more than 15 minutes away checks the bulletin again.
bool isBulletinCheckDue(uint32_t inactiveSince, uint32_t now);
