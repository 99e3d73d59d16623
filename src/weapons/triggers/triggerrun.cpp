// Running Triggers: launching, the per-step pass and the execution of commands.
#include "triggers.h"

#include "weapons/script/WeapScript.h"
#include "weapons/script/objectenv.h"
#include "operatorline.h"

#include "common/sound/SoundCache.h"
#include "core/StateHash.h"
#include "core/pathnames.h"
#include "core/containers/poollinked_list.h"
#include "lua/LuaStack.h"
#include "platform/cp_log.h"

#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int SOUND_EXPIRY = 60;

// The match's Triggers, or null outside a game.
LiveTriggers* bound = nullptr;

LiveTriggers& running()
{
    // The weapon tools and their tests play no match: their triggers run here.
    static LiveTriggers own;
    return bound ? *bound : own;
}

poollinked_list<Trigger>& liveList()
{
    return running().list;
}

// Takes the current Trigger off the list; its environment goes with it.
void removeCurrent()
{
    poollinked_list<Trigger>& live = liveList();
    Trigger* t = live.CI;
    if (t->m_serialNumber)
        Lua_DeleteObjectENV(&getWeapScript(), t->m_serialNumber);
    t->m_serialNumber = 0;
    // Scripts that kept this Trigger must not reach its next life.
    t->scriptHandle.Renew();
    t->currentCommand = nullptr;
    t->definition = nullptr;
    live.remove_current();
}

// Delays come out of pack arithmetic and may be infinite, NaN or far out of range: they are
// truncated towards zero and held to about eleven days either way, so the per-step
// subtraction can never overflow and a huge delay waits instead of wrapping round to "now".
int toTimeLeft(double milliseconds)
{
    constexpr double LIMIT = 1e9;
    if (std::isnan(milliseconds))
        return 0;
    return int(std::clamp(milliseconds, -LIMIT, LIMIT));
}

bool isFlow(int kind)
{
    return kind >= ACTION_LOOP && kind <= ACTION_ENDIF;
}

// A Lua call or a launch (a script environment made or copied) costs some ten plain
// commands.
int commandWork(const TRIGGER_COMMAND* c)
{
    const bool launches = c->kind >= ACTION_TRIGGER && c->kind <= ACTION_DEBRIS && c->actionRecord;
    return launches || !c->luaFunction.empty() ? HEAVY_TRIGGER_COMMAND_WORK : 1;
}

int programLength(const TRIGGER_COMMAND* c)
{
    return int(c->program.size());
}

const float* programOf(const TRIGGER_COMMAND* c)
{
    return c->program.empty() ? nullptr : c->program.data();
}

// The first line of a command, evaluated from the start of its program into a value that
// starts at 0 (LOOP counts, IF conditions).
double evaluateFirstLine(Trigger* t, const TRIGGER_COMMAND* c)
{
    double value = 0;
    int cursor = 0;
    ProcessOperatorLine(t, &value, programOf(c), programLength(c), &cursor, 0, 0);
    return value;
}

void finish(Trigger* t)
{
    t->m_mode = 1;
    t->currentCommand = nullptr;
    if (t->m_serialNumber)
        Lua_DeleteObjectENV(&getWeapScript(), t->m_serialNumber);
    t->m_serialNumber = 0;
}

// The command that closes the block opened by from (LOOP ... ENDLOOP, IF ... ELSE/ENDIF), or
// null when the block is never closed.
TRIGGER_COMMAND* matching(TRIGGER_COMMAND* from, int open, int close, int alternative)
{
    int depth = 0;
    for (TRIGGER_COMMAND* c = from->next; c; c = c->next) {
        if (c->kind == open) {
            ++depth;
        } else if (c->kind == close) {
            if (depth == 0)
                return c;
            --depth;
        } else if (c->kind == alternative && depth == 0) {
            return c;
        }
    }
    return nullptr;
}

// Moves a Trigger over a skipped block. A block that is never closed skips the rest of the
// trigger: the last command becomes current but is skipped too, so false is returned and
// nothing of it is performed.
bool skipBlock(Trigger* t, TRIGGER_COMMAND* closing)
{
    if (closing) {
        t->currentCommand = closing;
        return true;
    }
    while (t->currentCommand->next)
        t->currentCommand = t->currentCommand->next;
    return false;
}

void runLuaFunction(Trigger* t, const TRIGGER_COMMAND* c)
{
    WeapScript& host = getWeapScript();
    lua_State* L = host.GetState();
    if (c->luaFunction.empty() || !L || host.IsSuspended())
        return;
    kvlua::Stack<Trigger*>::Push(L, t);
    lua_setglobal(L, "thisExport");
    RunObjectFunction(&host, WEAPSCRIPT_SUSPENDING, t->m_serialNumber, "thisExport", c->luaFunction.c_str(),
                      c->label.c_str(), nullptr);
}

void evaluateActionLines(Trigger* t, const TRIGGER_COMMAND* c)
{
    const float* program = programOf(c);
    if (!program)
        return;
    int length = programLength(c);
    int* cursor = &t->programCursor;
    // ENDIF takes no time delay, so its first sequence is still ahead: skip it, or every
    // line would land on the target before its own.
    if (c->kind == ACTION_ENDIF && *cursor == 0) {
        double unused = 0;
        ProcessOperatorLine(t, &unused, program, length, cursor, 0, 0);
    }
    ProcessOperatorLine(t, &t->m_ax, program, length, cursor, t->m_originalAX, 0);
    ProcessOperatorLine(t, &t->m_bx, program, length, cursor, t->m_originalBX, 0);
    ProcessOperatorLine(t, &t->m_cx, program, length, cursor, t->m_originalCX, 0);
    ProcessOperatorLine(t, &t->m_dx, program, length, cursor, t->m_originalDX, 0);
    ProcessOperatorLine(t, &t->m_x, program, length, cursor, t->m_originalX, t->m_x2);
    ProcessOperatorLine(t, &t->m_y, program, length, cursor, t->m_originalY, t->m_y2);
    ProcessOperatorLine(t, &t->m_x2, program, length, cursor, t->m_originalX2, t->m_x);
    ProcessOperatorLine(t, &t->m_y2, program, length, cursor, t->m_originalY2, t->m_y);
    ProcessOperatorLine(t, &t->m_angle, program, length, cursor, t->m_originalAngle, 0);
    ProcessOperatorLine(t, &t->m_power, program, length, cursor, t->m_originalPower, 0);
}

void performAction(Trigger* t, const TRIGGER_COMMAND* c)
{
    if (c->kind < ACTION_TRIGGER || c->kind > ACTION_DEBRIS)
        return;
    if (!c->actionRecord) {
        if (!c->actionName.empty() && c->actionName != "NONE")
            cp_log("ERROR: Unable to launch %s in %s:%d\n", c->actionName.c_str(), getFileName(__FILE__).c_str(), __LINE__);
        return;
    }
    if (c->kind == ACTION_TRIGGER) {
        REGISTERS registers{t->m_ax, t->m_bx, t->m_cx, t->m_dx};
        launchTrigger(c->actionName.c_str(), t->m_x, t->m_y, t->m_angle, t->m_power, t->m_tankNumber, registers,
                      t->m_serialNumber);
        return;
    }
    if (ActionCreator create = getActionCreator(c->kind))
        create(t->m_tankNumber, c->actionRecord, t->m_serialNumber, t->m_x, t->m_y, t->m_x2, t->m_y2, t->m_angle,
               t->m_power, t->m_ax, t->m_bx, t->m_cx, t->m_dx);
    else
        cp_log("ERROR: Unable to launch %s in %s:%d\n", c->actionName.c_str(), getFileName(__FILE__).c_str(), __LINE__);
}

} // namespace

void launchTrigger(const char* name, double x, double y, double angle, double power, int tankNumber,
                   REGISTERS registers, uint32_t parentSerial)
{
    TRIGGER_STRUCT* definition = findTrigger(name);
    if (!definition) {
        if (name && std::strcmp(name, "NONE") != 0)
            cp_log("Unable to launch trigger %s in %s:%d\n", name, getFileName(__FILE__).c_str(), __LINE__);
        return;
    }
    Trigger* t = liveList().add_last();
    t->loopStack.clear();
    t->loopCount = 0;

    t->definition = definition;
    t->currentCommand = definition->First();
    t->m_timeDelay = 0;
    t->m_x = t->m_x2 = t->m_originalX = t->m_originalX2 = x;
    t->m_y = t->m_y2 = t->m_originalY = t->m_originalY2 = y;
    t->m_angle = t->m_originalAngle = angle;
    t->m_power = t->m_originalPower = power;
    t->m_ax = t->m_originalAX = registers.ax;
    t->m_bx = t->m_originalBX = registers.bx;
    t->m_cx = t->m_originalCX = registers.cx;
    t->m_dx = t->m_originalDX = registers.dx;
    t->m_tankNumber = tankNumber;
    t->programCursor = 0;
    t->m_serialNumber = 0;
    t->m_mode = 0;
    t->m_timeLeft = 0;

    const TRIGGER_COMMAND* first = t->currentCommand;
    if (first && !isFlow(first->kind)) {
        ProcessOperatorLine(t, &t->m_timeDelay, programOf(first), programLength(first), &t->programCursor, 0, 0);
        t->m_timeLeft = toTimeLeft(t->m_timeDelay);
    }
    WeapScript& host = getWeapScript();
    t->m_serialNumber = parentSerial ? Lua_CopyObjectENV(&host, parentSerial) : Lua_CreateObjectENV(&host);
    if (!first)
        finish(t);
}

void DoTrigger(Trigger* t, int elapsed)
{
    if (t->m_mode == 1)
        return;
    if (t->m_timeLeft <= 0) {
        int commandsRun = 0;
        do {
            if (!t->currentCommand) {
                finish(t);
                break;
            }
            if (++commandsRun > MAX_TRIGGER_COMMANDS_PER_STEP) {
                cp_log("ERROR: Trigger %s ran %d commands in one step and was ended\n", t->definition->name.c_str(),
                       MAX_TRIGGER_COMMANDS_PER_STEP);
                finish(t);
                break;
            }
            int& workLeft = running().stepWorkLeft;
            workLeft -= commandWork(t->currentCommand);
            if (workLeft < 0) {
                finish(t);
                break;
            }
            LaunchAction(t);
            if (t->m_mode == 1)
                break;
            TRIGGER_COMMAND* next = t->currentCommand ? t->currentCommand->next : nullptr;
            t->currentCommand = next;
            if (!next) {
                finish(t);
                break;
            }
            t->programCursor = 0;
            if (!isFlow(next->kind) && !next->program.empty())
                ProcessOperatorLine(t, &t->m_timeDelay, programOf(next), programLength(next), &t->programCursor, 0, 0);
            else
                t->m_timeDelay = 0;
            t->m_timeLeft = toTimeLeft(t->m_timeDelay + t->m_timeLeft);
        } while (t->m_timeLeft <= 0 && t->m_mode != 1);
    }
    t->m_timeLeft -= elapsed;
}

void visitLiveTriggers(const std::function<void(const Trigger&)>& visit)
{
    for (const Trigger* t = running().list.first; t; t = t->next)
        visit(*t);
}

bool removeLiveTrigger(const Trigger* trigger)
{
    poollinked_list<Trigger>& live = running().list;
    Trigger* saved = live.CI;
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        if (live.CI == trigger) {
            removeCurrent();
            if (saved != trigger)
                live.CI = saved;
            return true;
        }
    live.CI = saved;
    return false;
}

void DoTriggers(int elapsed)
{
    LiveTriggers& triggers = running();
    poollinked_list<Trigger>& live = triggers.list;
    int runs = 0;
    triggers.stepWorkLeft = MAX_TRIGGER_WORK_PER_STEP;
    for (Trigger* t = live.first; t; t = t->next) {
        if (++runs > MAX_TRIGGER_RUNS_PER_STEP) {
            cp_log("ERROR: more than %d Triggers ran in one step; the rest launched in it were ended\n",
                   MAX_TRIGGER_RUNS_PER_STEP);
            for (; t; t = t->next)
                finish(t);
            break;
        }
        DoTrigger(t, elapsed);
        if (triggers.stepWorkLeft < 0) {
            cp_log("ERROR: Triggers ran more than %d commands' work in one step; the Triggers still running were "
                   "ended\n",
                   MAX_TRIGGER_WORK_PER_STEP);
            for (; t; t = t->next)
                finish(t);
            break;
        }
    }
    live.CI = live.first;
    while (live.CI) {
        if (live.CI->m_mode == 1)
            removeCurrent();
        else
            live.CI = live.CI->next;
    }
    live.CI = live.first;
}

void LaunchAction(Trigger* t)
{
    TRIGGER_COMMAND* c = t->currentCommand;
    // The count is set before the command's function runs, so the function sees the pass it
    // runs in (0, 1, 2, ...) as the command's own lines do.
    t->loopCount = t->loopStack.empty() ? 0 : t->loopStack.back().passes;
    runLuaFunction(t, c);

    switch (c->kind) {
    case ACTION_LOOP: {
        int count = c->hasLoopConstant ? c->loopConstant : kvlua::fromNumber<int>(evaluateFirstLine(t, c));
        t->loopStack.push_back({c, count, 0});
        if (count == 0) {
            t->loopStack.pop_back();
            if (!skipBlock(t, matching(c, ACTION_LOOP, ACTION_ENDLOOP, -1)))
                return;
        }
        break;
    }
    case ACTION_ENDLOOP:
        // An ENDLOOP without a running loop closes nothing.
        if (!t->loopStack.empty()) {
            TriggerLoop& loop = t->loopStack.back();
            if (++loop.passes < loop.count)
                t->currentCommand = loop.loop;
            else
                t->loopStack.pop_back();
        }
        break;
    case ACTION_IF:
        if (evaluateFirstLine(t, c) == 0 && !skipBlock(t, matching(c, ACTION_IF, ACTION_ENDIF, ACTION_ELSE)))
            return;
        break;
    case ACTION_ELSE:
        if (!skipBlock(t, matching(c, ACTION_IF, ACTION_ENDIF, -1)))
            return;
        break;
    default:
        evaluateActionLines(t, c);
    }

    const TRIGGER_COMMAND* current = t->currentCommand;
    performAction(t, current);
    if (current->hasSound)
        getSoundCache().CachePlay(current->sound, SOUND_EXPIRY);
}

void bindLiveTriggers(LiveTriggers* triggers)
{
    bound = triggers;
}

void ResetTriggers()
{
    // The environments go with the Triggers; left behind they would only fill the state.
    poollinked_list<Trigger>& live = liveList();
    live.CI = live.first;
    while (live.CI)
        removeCurrent();
}

void ClearTriggers()
{
    ResetTriggers();
}

bool triggersActive()
{
    return !liveList().empty();
}

void hashTriggers(StateHash& hash)
{
    for (const Trigger* t = liveList().first; t; t = t->next) {
        hash.AddU32(t->m_serialNumber);
        hash.AddI32(t->m_mode);
        hash.AddText(t->definition ? t->definition->name.c_str() : "");
        for (double v : {t->m_timeDelay, t->m_ax, t->m_bx, t->m_cx, t->m_dx, t->m_x, t->m_y, t->m_x2, t->m_y2,
                         t->m_angle, t->m_power})
            hash.AddDouble(v);
        hash.AddI32(t->m_tankNumber);
        hash.AddI32(t->m_timeLeft);
        hash.AddI32(t->loopCount);
        hash.AddI32(t->programCursor);
    }
}
