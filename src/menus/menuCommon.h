// What every menu scene shares: the fixed step of their animations, the click and the click
// that outlives a scene switch, the one-word alarms and the scene objects of the scripted
// layouts, and the edges of the menu sheet's visible and safe areas. (The menu art and its sizes come from
// game/gameViewArt.h.) Game thread only.
#pragma once

#include <string>
#include <vector>

class ZObject;
struct CP_EVENT;

// Every menu scene steps its animations in steps of this many seconds.
constexpr double kMenuStep = 0.004;

// A click that hands over to another program waits this many milliseconds to be heard.
constexpr int kClickPause = 200;

// The button click, unless the player silenced button clicks.
void playClick();
// The button click (unless silenced) as the sound that survives the coming scene switch.
void playTransitionClick();
void playWarning();
void playTick();

// The alarm's one word, or the empty text when the alarm holds no word or more than one
// (runs of blanks separate words, so a leading or trailing blank leaves an empty word).
std::string singleAlarmWord(const char* alarm);

// The bottom of the visible design area of the menu sheet, and the top and bottom of the safe
// area in it.
int visibleDesignBottom();
int safeAreaTop();
int safeAreaBottom();

// A scripted screen's layout is loaded once per process: the first time its scene object is
// missing from the interface tree, the file (in the current GUI mode's variant) is loaded. Then
// the scene object is started, made active and marked for an update. Null when the scene object
// is missing even after the load.
ZObject* startSceneLayout(const char* sceneId, const char* file);
// Ends the scene object's scripted part and makes it inactive.
void stopSceneLayout(const char* sceneId);
// Leaving a scripted screen: its scene object stopped and hidden, the sound effects stopped
// (unless a transition sound is pending), and the music too when the next scene is the match.
void leaveScriptedScreen(const char* sceneId);
// The frame under a scripted screen, which the common drawing step draws over: opaque black,
// the automatic texture filter, the model-view transform reset.
void clearScriptedScreenFrame();
// Escape (a key-down of key 27) switches to the title: 1 when it did, else 0.
int leaveForTitleOnEscape(const CP_EVENT& event);
// A viewer scrolls over its content by the size in its own attributes: the size given to the
// viewer that holds the content object (nothing when its parent is no viewer).
void setViewerContentSize(ZObject* content, double width, double height);
// An object of the interface tree by its id; null when there is none.
ZObject* layoutObject(const char* id);

// The alarm split at every single space: adjacent spaces give empty parts, so "a  b" has
// three parts.
std::vector<std::string> splitAlarmAtSpaces(const char* alarm);
