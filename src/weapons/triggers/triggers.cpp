// Trigger definitions: reading TRIGGER: sections, the action map and the sound walk.
#include "triggers.h"

#include "operatorline.h"
#include "triggergame.h"
#include "weapons/packs/weaponpacks.h"

#include "common/sound/SoundCache.h"
#include "core/pathnames.h"
#include "core/tokens.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

// The packed program of one command holds at most this many words.
constexpr int MAX_COMMAND_PROGRAM_WORDS = 256;
constexpr int OPERATOR_LINES = 11; // first line, AX, BX, CX, DX, XOFFSET, YOFFSET, XOFFSET2, YOFFSET2, ANGLE, POWER
constexpr int SOUND_WALK_DEPTH = 64;

// One name space serves triggers and weapon objects alike, so a later entry with the same name
// replaces the earlier one whatever its kind. The records are pointed to, not owned.
std::map<std::string, TRIGGER_ACTION> actions;
// Owns the triggers. Each sits behind a unique_ptr, so the address stored in the action map and in
// commands holds while the map grows.
std::map<std::string, std::unique_ptr<TRIGGER_STRUCT>> definitions;
// Indexed directly by kind, 0 to 17. Slots 0 and 1 stay empty because setActionClass refuses kinds
// below ACTION_BULLET.
ActionClass actionClasses[ACTION_DEBRIS + 1];

// The operator words of the command being read, one row per line, kept until the next command or
// the end of the section packs them.
struct Gathering {
    float words[OPERATOR_LINES][MAX_TRIGGER_OPERATORS];
    int counts[OPERATOR_LINES];
    // Resetting the counts is enough, since words beyond a row's count are not read when packing.
    void Clear() { std::memset(counts, 0, sizeof counts); }
};

const struct {
    const char* key;
    int line;
} kLineKeys[] = {{"AX:", 1}, {"BX:", 2}, {"CX:", 3}, {"DX:", 4}, {"XOFFSET:", 5}, {"YOFFSET:", 6},
                 {"XOFFSET2:", 7}, {"YOFFSET2:", 8}, {"ANGLE:", 9}, {"POWER:", 10}};

// The words of "TYPE:"; LIGHTNING is not among them.
const struct {
    const char* word;
    int kind;
} kTypeWords[] = {{"UNKNOWN", ACTION_UNKNOWN}, {"TRIGGER", ACTION_TRIGGER}, {"BULLET", ACTION_BULLET},
                  {"EXPLOSION", ACTION_EXPLOSION}, {"SHRAPNEL", ACTION_SHRAPNEL}, {"DIRTBALL", ACTION_DIRTBALL},
                  {"FIRE", ACTION_FIRE}, {"SUPERBALL", ACTION_SUPERBALL}, {"CRUISER", ACTION_CRUISER},
                  {"ZAPPER", ACTION_ZAPPER}, {"DIRTSLINGER", ACTION_DIRTSLINGER}, {"MAGICWALL", ACTION_MAGICWALL},
                  {"DIRTMOVER", ACTION_DIRTMOVER}, {"TRACER", ACTION_TRACER}, {"JUMPJETS", ACTION_JUMPJETS},
                  {"FOG", ACTION_FOG}, {"DEBRIS", ACTION_DEBRIS}};

// Packs the gathered rows back to back, each closed by a 0. An empty row still gets its 0, because
// evaluateActionLines steps through the sequences in this fixed order and would otherwise apply a
// line to the wrong target. With 3 words in the first line and 2 in AX, the program has 5 + 11 =
// 16 words.
void finishTriggerCommand(const TRIGGER_STRUCT& trigger, TRIGGER_COMMAND* command, Gathering& g, const char* at)
{
    if (!command)
        return;
    int total = 0;
    bool any = false;
    for (int i = 0; i < OPERATOR_LINES; ++i) {
        total += g.counts[i] + 1;
        any = any || g.counts[i] > 0;
    }
    // Without any words the program stays empty, which programOf turns into null, so nothing is
    // evaluated and the delay is 0.
    if (!any)
        return;
    // Rows that fit one by one can still be too long together: ten rows of 25 words need 250 + 11
    // = 261. The command then stays in the list without a program.
    if (total > MAX_COMMAND_PROGRAM_WORDS) {
        reportPackFault(at, "the operator lines of command %s of the trigger %s are too long",
                        command->actionName.c_str(), trigger.name.c_str());
        return;
    }
    command->program.reserve(size_t(total));
    for (int i = 0; i < OPERATOR_LINES; ++i) {
        command->program.insert(command->program.end(), g.words[i], g.words[i] + g.counts[i]);
        command->program.push_back(0);
    }
}

// Adds a command at the end and links it both ways. The raw links survive growth of the vector
// because only the unique_ptrs move, not the commands. DoTrigger and the block search follow next,
// so it has to match file order.
TRIGGER_COMMAND* appendCommand(TRIGGER_STRUCT& trigger, int kind)
{
    auto command = std::make_unique<TRIGGER_COMMAND>();
    command->kind = kind;
    if (!trigger.commands.empty()) {
        command->previous = trigger.commands.back().get();
        command->previous->next = command.get();
    }
    trigger.commands.push_back(std::move(command));
    return trigger.commands.back().get();
}

// Accepts an optional sign followed by digits and nothing else, so "3" passes while "3+1" is
// refused at the plus. On failure *value is untouched.
bool parseInteger(const char* text, int* value)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    if (!*p)
        return false;
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9')
            return false;
    // strtol sets errno only on failure, so an old ERANGE must be cleared first. The comparison
    // with the int limits covers platforms where long is wider than int.
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

void reportScriptError(const char* text)
{
    cp_log("%s", text);
    cp_messageBox("Script Error", text, true);
}

// Triggers already seen in the current sound walk. Triggers may launch each other in a circle, and
// this set ends such a circle at its second visit.
std::set<const TRIGGER_STRUCT*> visitedTriggers;
bool soundWalkInProgress = false;

// Loads the sounds of a trigger and of what its commands launch, one depth level lower each time.
// A depth below 2 stops the walk, so a chain started at 64 covers 63 triggers.
void walkTriggerSounds(const TRIGGER_STRUCT* trigger, int depth)
{
    if (depth < 2 || !trigger || visitedTriggers.count(trigger))
        return;
    visitedTriggers.insert(trigger);
    for (const auto& command : trigger->commands) {
        if (command->hasSound)
            getSoundCache().CacheLoad(command->sound);
        // Records are filled in by resolveTriggerCommands, so before that call a walk finds only
        // the commands' own sounds.
        if (!command->actionRecord)
            continue;
        if (command->kind == ACTION_TRIGGER)
            walkTriggerSounds(findTrigger(command->actionName.c_str()), depth - 1);
        else if (command->kind >= ACTION_BULLET && command->kind <= ACTION_DEBRIS &&
                 actionClasses[command->kind].cacheSounds)
            actionClasses[command->kind].cacheSounds(command->actionRecord, depth - 1);
    }
}

// Reads the commands of a TRIGGER: section whose body begins at text into t; returns the
// position after the section.
const char* readTriggerBody(TRIGGER_STRUCT& trigger, const char* text)
{
    const char* triggerName = trigger.name.c_str();
    TRIGGER_STRUCT* t = &trigger;
    Gathering g;
    g.Clear();

    char token[1024];
    char line[1024];
    // The first token is consumed without being interpreted unless it is a closing brace, which
    // ends an empty section. Commands are read from the token after it.
    const char* p = getNextToken(text, token, -1, nullptr, sizeof token);
    if (token[0] == '}')
        return p;

    TRIGGER_COMMAND* current = nullptr;
    // The previous command must be packed before the rows are cleared, since its words exist only
    // in g until then.
    auto startCommand = [&](int kind) {
        finishTriggerCommand(*t, current, g, p);
        g.Clear();
        current = appendCommand(*t, kind);
    };
    auto firstLine = [&](const char* source) { parseOperatorLine(source, g.words[0], &g.counts[0], true); };

    for (;;) {
        p = getNextToken(p, token, -1, nullptr, sizeof token);
        // An empty token means the text ran out. The fault is reported, but the commands read so
        // far are still packed and kept.
        if (!token[0]) {
            reportPackFault(text, "the TRIGGER: section \"%s\" has no closing brace", triggerName);
            break;
        }
        if (token[0] == '}')
            break;
        if (std::strcmp(token, "TIMEDELAY:") == 0) {
            p = getRestOfLine(p, line, -1, nullptr, sizeof line);
            // The kind is provisional: a TYPE: line or the record found for the action name
            // replaces it.
            startCommand(ACTION_UNKNOWN);
            firstLine(line);
        } else if (std::strcmp(token, "LOOP") == 0) {
            p = getRestOfLine(p, line, -1, nullptr, sizeof line);
            startCommand(ACTION_LOOP);
            // A plain count such as "3" is stored and needs no program. Anything else, such as
            // "1+2", becomes an expression that LaunchAction evaluates each time the LOOP is
            // reached.
            if (parseInteger(line, &current->loopConstant))
                current->hasLoopConstant = true;
            else
                firstLine(line);
        } else if (std::strcmp(token, "IF") == 0) {
            p = getRestOfLine(p, line, -1, nullptr, sizeof line);
            startCommand(ACTION_IF);
            firstLine(line);
        } else if (std::strcmp(token, "ENDLOOP") == 0) {
            startCommand(ACTION_ENDLOOP);
        } else if (std::strcmp(token, "ELSE") == 0) {
            startCommand(ACTION_ELSE);
        } else if (std::strcmp(token, "ENDIF") == 0) {
            startCommand(ACTION_ENDIF);
        } else if (std::strcmp(token, "COMMAND:") == 0) {
            p = getRestOfLine(p, line, -1, nullptr, sizeof line);
            // Subcommands ahead of the first command have nothing to attach to; their text is
            // consumed and dropped.
            if (current)
                current->actionName = line;
        } else if (std::strcmp(token, "TYPE:") == 0) {
            p = getNextToken(p, line, -1, nullptr, sizeof line);
            // An unlisted word leaves the kind as it was.
            for (const auto& w : kTypeWords)
                if (current && std::strcmp(line, w.word) == 0)
                    current->kind = w.kind;
        } else if (std::strcmp(token, "SOUND_EFFECT:") == 0) {
            p = getNextToken(p, line, -1, nullptr, sizeof line);
            std::string path = current && std::strcmp(line, "NONE") != 0 ? weaponDataPath(line) : "";
            // A sound the cache refuses is no sound: its failure index would play the
            // cache's first sound instead.
            const int sound = path.empty() ? -1 : getSoundCache().CacheAdd(resolveDataPath(path.c_str()).c_str());
            // Without a current command the path is empty and sound is -1, so current is not null
            // in here.
            if (sound >= 0) {
                current->hasSound = 1;
                current->sound = sound;
            }
        } else if (std::strcmp(token, "LUA:") == 0) {
            p = getRestOfLine(p, line, -1, nullptr, sizeof line);
            if (current) {
                current->luaFunction = line;
                char label[1200];
                std::snprintf(label, sizeof label, "TRIGGER \"%s\" (commandIndex=%d function=\"%s\")", triggerName,
                              int(t->commands.size()) - 1, line);
                current->label = label;
            }
        } else {
            int lineIndex = -1;
            for (const auto& k : kLineKeys)
                if (std::strcmp(token, k.key) == 0)
                    lineIndex = k.line;
            // Only the unknown word itself is skipped; reading goes on with the token after it.
            if (lineIndex < 0) {
                std::string message = std::string("ERROR: ") + triggerName + ": Unknown trigger subcommand \"" + token +
                                      "\"\n";
                reportScriptError(message.substr(0, 1023).c_str());
                continue;
            }
            p = getRestOfLine(p, line, -1, nullptr, sizeof line);
            // A key repeated within one command appends to the same row, so its lines are applied
            // in file order.
            if (current)
                parseOperatorLine(line, g.words[lineIndex], &g.counts[lineIndex], false);
        }
    }
    // No further command follows to pack the last one, so it is done here.
    finishTriggerCommand(*t, current, g, p);
    return p;
}

} // namespace

TriggerGameLinks& triggerGameLinks()
{
    static TriggerGameLinks links;
    return links;
}

void setActionClass(int kind, const ActionClass& actionClass)
{
    if (kind >= ACTION_BULLET && kind <= ACTION_DEBRIS)
        actionClasses[kind] = actionClass;
}

// Kinds outside 2 to 17 get a shared empty class, so callers can test an entry for null without
// checking the kind first.
const ActionClass& getActionClass(int kind)
{
    static const ActionClass none;
    return kind >= ACTION_BULLET && kind <= ACTION_DEBRIS ? actionClasses[kind] : none;
}

ActionCreator getActionCreator(int kind)
{
    return getActionClass(kind).create;
}

// The body is read before the name is checked, so even a refused trigger returns the position
// after its section and loading can go on. Names of up to 55 characters fit the 56-byte field with
// its terminator.
const char* loadTriggerConfig(const char* text, const char* triggerName)
{
    auto trigger = std::make_unique<TRIGGER_STRUCT>();
    trigger->name = triggerName;
    TRIGGER_STRUCT* t = trigger.get();
    const char* end = readTriggerBody(*t, text);
    // A name that does not fit an action's field could never be found by its full name.
    if (trigger->name.size() >= sizeof(TRIGGER_ACTION::name)) {
        reportPackFault(text, "the trigger name \"%s\" is longer than %d characters", triggerName,
                        int(sizeof(TRIGGER_ACTION::name)) - 1);
        return end;
    }
    // Assigning over an existing name frees the older trigger, so the addAction that follows is
    // needed to point the action entry at the new one.
    definitions[triggerName] = std::move(trigger);
    addAction(triggerName, t, ACTION_TRIGGER);
    return end;
}

void addAction(const char* name, void* record, int kind)
{
    TRIGGER_ACTION action{};
    std::snprintf(action.name, sizeof action.name, "%s", name);
    action.record = record;
    action.kind = kind;
    actions[name] = action;
}

// Returns null for an unknown name and logs it, except for "NONE". *kind is written only when the
// name is found.
void* findAction(const char* name, int* kind)
{
    if (!name)
        return nullptr;
    auto it = actions.find(name);
    if (it == actions.end()) {
        if (std::strcmp(name, "NONE") != 0)
            cp_log("ERROR: Unable to find action %s in %s:%d\n", name, getFileName(__FILE__).c_str(), __LINE__);
        return nullptr;
    }
    if (kind)
        *kind = it->second.kind;
    return it->second.record;
}

TRIGGER_STRUCT* findTrigger(const char* name)
{
    auto it = definitions.find(name ? name : "");
    return it == definitions.end() ? nullptr : it->second.get();
}

// Names are looked up in a separate pass because a command may name a record that is read after
// it.
void resolveTriggerCommands()
{
    for (auto& [name, trigger] : definitions)
        for (auto& command : trigger->commands) {
            // Flow commands must keep their kind, as LaunchAction branches on it.
            if (command->actionName.empty() || command->kind >= ACTION_LOOP)
                continue;
            int kind = command->kind;
            // The kind in the map wins over TYPE: a command marked BULLET (2) that names a FOG
            // record becomes 16. If nothing is found, the kind stays and the record is null.
            command->actionRecord = findAction(command->actionName.c_str(), &kind);
            if (command->actionRecord)
                command->kind = kind;
        }
}

// Frees the triggers but only forgets the other classes' records, which the action map does not
// own.
void freeTriggers()
{
    // Live Triggers point into the definitions: a reload in the middle of a shot ends them
    // rather than leaving them to run freed commands.
    ResetTriggers();
    actions.clear();
    definitions.clear();
}

// May be entered again from a class's cacheSounds during a walk. Only the outermost call clears
// the visited set; clearing it in a nested call would let circular launches be walked again.
void cacheTriggerSounds(const char* triggerName, int depth)
{
    bool outermost = !soundWalkInProgress;
    if (outermost) {
        visitedTriggers.clear();
        soundWalkInProgress = true;
    }
    walkTriggerSounds(findTrigger(triggerName), depth);
    if (outermost) {
        visitedTriggers.clear();
        soundWalkInProgress = false;
    }
}

void cacheWeaponSounds(const char* triggerName)
{
    cacheTriggerSounds(triggerName, SOUND_WALK_DEPTH);
}
