// Triggers: the TRIGGER: sections of the weapon packs (named command lists with operator
// lines), the action map through which command names find their parameter records, and the
// running of Triggers over game time.
#pragma once

#include "Trigger.h"

class CameraInterest;
class StateHash;
struct lua_State;

#include "core/containers/poollinked_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TriggerActionKind {
    ACTION_UNKNOWN = 0,
    ACTION_TRIGGER = 1,
    ACTION_BULLET = 2,
    ACTION_EXPLOSION = 3,
    ACTION_SHRAPNEL = 4,
    ACTION_DIRTBALL = 5,
    ACTION_FIRE = 6,
    ACTION_SUPERBALL = 7,
    ACTION_CRUISER = 8,
    ACTION_ZAPPER = 9,
    ACTION_DIRTSLINGER = 10,
    ACTION_MAGICWALL = 11,
    ACTION_DIRTMOVER = 12,
    ACTION_TRACER = 13,
    ACTION_JUMPJETS = 14,
    ACTION_LIGHTNING = 15,
    ACTION_FOG = 16,
    ACTION_DEBRIS = 17,
    ACTION_LOOP = 18,
    ACTION_ENDLOOP = 19,
    ACTION_IF = 20,
    ACTION_ELSE = 21,
    ACTION_ENDIF = 22,
};

struct TRIGGER_ACTION {
    char name[56];
    void* record;
    int kind;
};

struct TRIGGER_COMMAND {
    TRIGGER_COMMAND* next = nullptr;
    TRIGGER_COMMAND* previous = nullptr;
    std::string actionName;   // empty: none
    void* actionRecord = nullptr;
    int kind = ACTION_UNKNOWN;
    bool hasLoopConstant = false; // a LOOP whose count is a plain integer
    int loopConstant = 0;
    uint8_t hasSound = 0;
    int sound = -1;
    std::string luaFunction;  // empty: none
    std::string label;
    std::vector<float> program; // empty: no operator program
};

struct TRIGGER_STRUCT {
    std::string name;
    std::vector<std::unique_ptr<TRIGGER_COMMAND>> commands; // in file order, linked both ways
    TRIGGER_COMMAND* First() const { return commands.empty() ? nullptr : commands.front().get(); }
};

// The weapon-object classes hand the weapon scripting and the game what they call on them:
// the create function of their kind, the walk that loads the sounds of one of their records,
// the reader of their pack sections (which enters each record with addAction and returns the
// position after the section), the freeing of every record read, the test that live objects
// of the class remain; the class step of the game's fixed step, its reset before a shot and
// its clear; its drawing (one pass of the match screen; bullets draw by their z-order, the
// other classes in pass 0); its Lua classes and its global functions, registered each time
// the weapon state is built; the hash of its live objects; the points its live objects offer
// the game camera; and its stamp into plasma layer 0..4, run before each of that layer's
// steps. A kind whose class has not been handed in has
// none of these: its sections are skipped with a log line and it never has live objects.
using ActionCreator = void (*)(int tank, void* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                               double angle, double power, double ax, double bx, double cx, double dx);
struct ActionClass {
    ActionCreator create = nullptr;
    void (*cacheSounds)(void* record, int depth) = nullptr;
    const char* (*loadConfig)(const char* text, const char* sectionName) = nullptr;
    void (*freeConfigs)() = nullptr;
    bool (*active)() = nullptr;
    void (*step)(double deltaTime) = nullptr;
    void (*reset)() = nullptr;
    void (*clear)() = nullptr;
    void (*draw)(int pass) = nullptr;
    void (*exportScripting)(lua_State* L) = nullptr;
    void (*registerGlobals)(lua_State* L) = nullptr;
    void (*hashState)(StateHash& hash) = nullptr;
    void (*cameraPoints)(CameraInterest& interest) = nullptr;
    void (*stampPlasma)(int layer) = nullptr;
};
void setActionClass(int kind, const ActionClass& actionClass);
// The class handed in for a weapon-object kind (2 to 17); an empty one for any other kind.
const ActionClass& getActionClass(int kind);
ActionCreator getActionCreator(int kind);

const char* loadTriggerConfig(const char* text, const char* triggerName);
void addAction(const char* name, void* record, int kind);
void* findAction(const char* name, int* kind);
TRIGGER_STRUCT* findTrigger(const char* name);
// Gives every command the record and kind of its action name (after all packs are read).
void resolveTriggerCommands();
// Ends every live Trigger, then frees every definition and action.
void freeTriggers();

void cacheWeaponSounds(const char* triggerName);
void cacheTriggerSounds(const char* triggerName, int depth);

void launchTrigger(const char* name, double x, double y, double angle, double power, int tankNumber,
                   REGISTERS registers, uint32_t parentSerial);
void DoTriggers(int elapsed);
void DoTrigger(Trigger* trigger, int elapsed);
// The running Triggers in list order, for the developers' object viewer; and one of them taken
// off the list at once, its environment with it, without running anything more (false when it
// is not running).
void visitLiveTriggers(const std::function<void(const Trigger&)>& visit);
bool removeLiveTrigger(const Trigger* trigger);
void LaunchAction(Trigger* trigger);
void ResetTriggers();
void ClearTriggers();
bool triggersActive();
// The live Triggers, in list order, for the match's state hash.
void hashTriggers(StateHash& hash);

// Bounds on one step: commands run by one Trigger, Triggers run by one pass, and the work of
// all commands of the pass together, counted in plain commands; a command that runs a Lua
// function or launches an action (which makes a script environment) counts as several.
// Past a bound the Trigger, or every Trigger still running in the pass, ends with a log
// line; the work bound holds a step to a few milliseconds.
constexpr int MAX_TRIGGER_COMMANDS_PER_STEP = 10000;
constexpr int MAX_TRIGGER_RUNS_PER_STEP = 4000;
constexpr int MAX_TRIGGER_WORK_PER_STEP = 10000;
constexpr int HEAVY_TRIGGER_COMMAND_WORK = 10;

// The running Triggers of a match, from blocks of 400 records that go back for reuse (a launch
// allocates nothing while the pool has a free record), and what is left of the current step's
// work. The match owns them and binds them for the triggers to run in; with none bound (the
// weapon tools and their tests, which play no match) the triggers run in a set of their own.
struct LiveTriggers {
    poollinked_list<Trigger> list{400};
    int stepWorkLeft = MAX_TRIGGER_WORK_PER_STEP;
};
// Null returns the triggers to their own set.
void bindLiveTriggers(LiveTriggers* triggers);
