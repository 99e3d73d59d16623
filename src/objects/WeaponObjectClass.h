// What every weapon-object class (bullets, explosions, cruisers ...) shares: the list of its
// parameter records read from the weapon packs, the list of its live objects (which the match
// being played keeps) with the list's current item and the scripts' cursor, the reading of its
// pack sections, the serial numbers and Lua environments of its objects, their hook calls and
// debug labels, the class step with its removing pass, reset and clear, and the queries behind
// the Lua list functions.
//
// A class is an Object, a Record and one WeaponObjectClass of them. The Record is a plain
// record with the links next and prev, name[50], soundEffectFlag, soundEffectHandle and the
// five hook names initLuaFunctionName ... lateDoLuaFunctionName (50 characters each); the
// classes without a launch sound lack soundEffectFlag and soundEffectHandle. The
// Object has m_serialNumber, the five debug labels m_initLuaDebugString ...
// m_lateDoLuaDebugString, its own copy of its record, the links next and prev and a
// kvlua::ScriptHandle scriptHandle, through which scripts hold it: once it has left its list,
// a script that still uses it gets a Lua error. Game thread only.
#pragma once

#include "SectionReader.h"
#include "liveObjectLists.h"

#include "core/StateHash.h"
#include "core/containers/nlinked_list.h"
#include "game/match/matchParts.h"
#include "weapons/triggers/triggers.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

enum WeaponHook {
    WEAPON_HOOK_INIT,
    WEAPON_HOOK_BEGIN,
    WEAPON_HOOK_END,
    WEAPON_HOOK_DO,
    WEAPON_HOOK_LATEDO,
};

// Fire and fog records have no launch sound.
template <class Record>
concept RecordHasSound = requires(Record record) {
    record.soundEffectFlag;
    record.soundEffectHandle;
};

// The parts of the family that are not bound to a class (weaponObjectHooks.cpp).
// A serial number with a fresh Lua environment (parent 0) or a copy of the parent's.
uint32_t takeObjectEnvironment(uint32_t parentSerial);
// Deletes the environment of a serial other than 0 and sets it to 0.
void deleteObjectEnvironment(uint32_t& serial);
// "BULLET \"name\" (s/n=N function=\"f\")".
std::string formatHookLabel(const char* labelPrefix, const char* recordName, uint32_t serial, const char* function);
// Runs a hook in the object's environment with the global thisExport as self; the do and
// late-do hooks get the keyword argument deltaTime (deltaTime not null).
void runObjectHook(uint32_t serial, const char* function, const std::string& label, const double* deltaTime);
// The launch sound of a record, through the sound cache with an expiry of 60 seconds.
void playLaunchSound(bool flag, int32_t handle);
// Loads that sound ahead of a shot (the sound-caching walk over a weapon's triggers).
void cacheLaunchSound(bool flag, int32_t handle);
// Logged when a class step stops moving objects that hooks keep launching.
void reportRunawayObjectStep(const char* labelPrefix, int moves);

// Appends a zeroed record called `name` to a record list and enters it in the action map as
// an action of `kind`. A name too long for the record is a fault of the pack: no record is
// made and the answer is null.
template <class Record>
Record* addSectionRecord(nlinked_list<Record>& records, SectionReader& reader, const char* name, int kind)
{
    if (std::strlen(name) >= sizeof Record::name) {
        reader.Fault("the name is longer than %d characters; the section is skipped", int(sizeof Record::name) - 1);
        return nullptr;
    }
    Record* record = records.add_last();
    Record* next = record->next;
    Record* prev = record->prev;
    *record = Record{};
    record->next = next;
    record->prev = prev;
    std::strcpy(record->name, name);
    addAction(name, record, kind);
    return record;
}

// A pass of a class step moves at most this many objects more than were live when it began,
// so hooks that launch an object of their own class from every new object cannot hold the
// game in one step; the objects not moved wait for the next step.
constexpr int MAX_OBJECTS_LAUNCHED_PER_STEP = 20000;

// A class's live objects in one match, which the match keeps: the list with its current item,
// where the scripts' cursor stands and whether the class step is moving them.
template <class Object, class LiveList>
struct LiveObjects : MatchPart {
    template <class... ListArguments>
    explicit LiveObjects(ListArguments... listArguments) : live(listArguments...)
    {
    }

    // Takes the current item off the list: its environment goes if it still has one, the
    // scripts' references to it die and the cursor leaves it.
    void RemoveCurrent()
    {
        Object* object = live.CI;
        deleteObjectEnvironment(object->m_serialNumber);
        if (luaCursor == object)
            luaCursor = nullptr;
        // A pooled object is taken again later: it must not be the one the scripts held.
        object->scriptHandle.Renew();
        live.remove_current();
    }

    // Every live object leaves at once, without hooks; their environments go with them.
    void RemoveAll()
    {
        live.CI = live.first;
        while (live.CI)
            RemoveCurrent();
        luaCursor = nullptr;
    }

    void End() override { RemoveAll(); }

    LiveList live;
    // Where the scripts' first/next/current functions stand; unset when its object leaves.
    Object* luaCursor = nullptr;
    bool stepping = false;
};

// The class itself (its records and names) is one per process, like the packs it reads; its
// live objects belong to the match being played and are reached through it.
template <class Object, class Record, class LiveList = nlinked_list<Object>>
class WeaponObjectClass {
public:
    using InMatch = LiveObjects<Object, LiveList>;

    template <class... ListArguments>
    WeaponObjectClass(const char* labelPrefix, const char* keyword, int kind, Record Object::*recordCopy,
                      ListArguments... listArguments)
        : part(registerMatchPart([listArguments...] { return std::make_unique<InMatch>(listArguments...); })),
          labelPrefix(labelPrefix), keyword(keyword), kind(kind), recordCopy(recordCopy)
    {
        enterLiveObjectList(kind, {this, [this](const auto& visit) { VisitLive(visit); },
                                   [this](const void* object) { return Remove(static_cast<const Object*>(object)); }});
    }
    ~WeaponObjectClass() { leaveLiveObjectList(kind, this); }
    WeaponObjectClass(const WeaponObjectClass&) = delete;
    WeaponObjectClass& operator=(const WeaponObjectClass&) = delete;

    const char* LabelPrefix() const { return labelPrefix; }
    int Kind() const { return kind; }
    Record& RecordOf(Object& object) const { return object.*recordCopy; }
    const Record& RecordOf(const Object& object) const { return object.*recordCopy; }

    // ---- records ----

    // Reads the section that begins behind its header line and returns the position behind
    // its closing "}". The record is appended to the record list, entered in the action map
    // under the section's name, given the class's defaults and then the section's keys. A
    // name too long for the record is a fault of the pack: the section is read past and no
    // record is made.
    const char* ReadSection(const char* text, const char* name, const std::vector<SectionKey<Record>>& keys,
                            void (*setDefaults)(Record&))
    {
        SectionReader reader(text, std::string(keyword) + " \"" + name + "\"");
        // A section without a record is still read, into a scratch record, to find its end.
        Record scratch{};
        Record* record = addSectionRecord(records, reader, name, kind);
        if (!record)
            record = &scratch;
        if (setDefaults)
            setDefaults(*record);
        readKeys(reader, *record, keys);
        return reader.Position();
    }

    void FreeRecords() { records.clear(); }

    // ---- objects ----

    // The first step of a creation: a serial number with its Lua environment (a copy of the
    // parent's, or a fresh one for parent 0) and a new object at the end of the live list,
    // which becomes the list's current item.
    Object* Create(uint32_t parentSerial)
    {
        const uint32_t serial = takeObjectEnvironment(parentSerial);
        Object* object = Live().add_last();
        object->m_serialNumber = serial;
        return object;
    }

    // The object takes its copy of the record and its five debug labels.
    void Adopt(Object& object, const Record& record)
    {
        object.*recordCopy = record;
        const Record& copy = object.*recordCopy;
        for (WeaponHook hook : {WEAPON_HOOK_INIT, WEAPON_HOOK_BEGIN, WEAPON_HOOK_END, WEAPON_HOOK_DO,
                                WEAPON_HOOK_LATEDO})
            LabelOf(object, hook) =
                formatHookLabel(labelPrefix, copy.name, object.m_serialNumber, HookName(copy, hook));
    }

    // Calls the hook of the object's record copy, if it names one. The do and late-do hooks
    // take the length of the sub-step being run.
    void CallHook(Object& object, WeaponHook hook, double deltaTime = 0)
    {
        const char* function = HookName(object.*recordCopy, hook);
        if (!function[0])
            return;
        if (setThisExport)
            setThisExport(object);
        const bool stepHook = hook == WEAPON_HOOK_DO || hook == WEAPON_HOOK_LATEDO;
        runObjectHook(object.m_serialNumber, function, LabelOf(object, hook), stepHook ? &deltaTime : nullptr);
    }

    // The end of an object's life within its step: the end hook, then its environment goes
    // and its serial number becomes 0. The removing pass takes it off the list.
    void WindUp(Object& object)
    {
        CallHook(object, WEAPON_HOOK_END);
        deleteObjectEnvironment(object.m_serialNumber);
    }

    // One fixed step of an object of a class whose m_mode is 1 while it is active, 2 while it
    // ends (its end-of-life trigger goes within the sub-step) and 0 once it has finished. The
    // step runs as timeScalar sub-steps: whole ones of deltaTime, then the fraction left (one
    // sub-step of timeScalar x deltaTime when it is 1 or less). Frame supplies the class's own
    // parts as static functions: Motion (moving and meeting things, the time limit; it sets
    // m_mode 2 or 0 to end), EndOfLife (launches the end-of-life trigger), AfterMotion (the
    // rest of the sub-step's work) and BeforeWindUp (what goes before the end hook). An object
    // that begins the step in mode 2 ends at once, as it would have within the sub-step that
    // set it, so it never stays in the list for ever.
    template <class Frame>
    void MoveInSubSteps(Object& object, double deltaTime, double timeScalar)
    {
        auto endIfEnding = [&object] {
            if (object.m_mode == 2) {
                Frame::EndOfLife(object);
                object.m_mode = 0;
            }
        };
        endIfEnding();
        double remaining = timeScalar;
        int mode = object.m_mode;
        for (;;) {
            const double dt = remaining >= 1 ? deltaTime : remaining * deltaTime;
            if (mode == 1) {
                CallHook(object, WEAPON_HOOK_DO, dt);
                Frame::Motion(object, dt);
                endIfEnding();
                Frame::AfterMotion(object, dt);
                CallHook(object, WEAPON_HOOK_LATEDO, dt);
                endIfEnding();
                mode = object.m_mode;
            }
            if (mode == 0) {
                Frame::BeforeWindUp(object);
                WindUp(object);
            }
            remaining -= 1;
            if (remaining <= 0 || object.m_mode == 0)
                return;
            mode = object.m_mode;
        }
    }

    // One fixed step of the class: every object is moved (move(object, deltaTime)), following
    // the list's current item so that an object appended meanwhile is moved in the same pass,
    // then every object that finished(object) says is done leaves the list.
    template <class Move, class Finished>
    void Step(double deltaTime, Move move, Finished finished)
    {
        InMatch& objects = Objects();
        LiveList& live = objects.live;
        if (live.empty())
            return;
        int budget = Count() + MAX_OBJECTS_LAUNCHED_PER_STEP;
        int moves = 0;
        objects.stepping = true;
        live.CI = live.first;
        while (live.CI) {
            if (moves++ == budget) {
                reportRunawayObjectStep(labelPrefix, moves - 1);
                break;
            }
            move(*live.CI, deltaTime);
            if (!live.CI)
                break;
            live.CI = live.CI->next;
        }
        objects.stepping = false;
        live.CI = live.first;
        while (live.CI) {
            if (finished(*live.CI))
                objects.RemoveCurrent();
            else
                live.CI = live.CI->next;
        }
        live.CI = live.first;
    }

    // Visits every live object in list order with the list's current item, which is left on
    // the first object afterwards, as the drawing passes and the camera's walk leave it.
    template <class Visit>
    void ForEachLive(Visit visit)
    {
        LiveList& live = Live();
        for (live.CI = live.first; live.CI; live.CI = live.CI->next)
            visit(*live.CI);
        live.CI = live.first;
    }

    // Every live object as a plain view, in list order; the list's current item is left alone.
    void VisitLive(const std::function<void(const LiveObjectView&)>& visit) const
    {
        for (const Object* o = Live().first; o; o = o->next)
            visit({o, o->m_serialNumber, PositionX(*o), PositionY(*o), (o->*recordCopy).name});
    }

    // Where an object is; a lightning, which has no place of its own, is at its launcher's
    // first point.
    static double PositionX(const Object& o)
    {
        if constexpr (requires { o.m_x; })
            return double(o.m_x);
        else
            return double(o.m_targetPoint.x);
    }
    static double PositionY(const Object& o)
    {
        if constexpr (requires { o.m_y; })
            return double(o.m_y);
        else
            return double(o.m_targetPoint.y);
    }

    // That live object leaves at once, without hooks; its environment goes with it. The list's
    // current item stays where it was, or moves on when it was that object. False when the
    // object is not in the list.
    bool Remove(const Object* target)
    {
        InMatch& objects = Objects();
        LiveList& live = objects.live;
        Object* saved = live.CI;
        for (live.CI = live.first; live.CI; live.CI = live.CI->next)
            if (live.CI == target) {
                objects.RemoveCurrent();
                if (saved != target)
                    live.CI = saved;
                return true;
            }
        live.CI = saved;
        return false;
    }

    // Every live object leaves at once, without hooks; their environments go with them.
    void RemoveAll() { Objects().RemoveAll(); }

    // ---- queries (the Lua list functions) ----

    int Count() const
    {
        int n = 0;
        for (const Object* o = Live().first; o; o = o->next)
            ++n;
        return n;
    }

    // The object n places behind the first; the first for a position outside the list; null
    // for an empty list.
    Object* At(int n) const
    {
        const LiveList& live = Live();
        Object* o = live.first;
        for (int i = 0; o && i < n; ++i)
            o = o->next;
        return n >= 0 && o ? o : live.first;
    }

    int CountNamed(const char* name) const
    {
        int n = 0;
        for (const Object* o = Live().first; o; o = o->next)
            n += std::strcmp((o->*recordCopy).name, name) == 0 ? 1 : 0;
        return n;
    }

    // The (n + 1)-th object whose record copy has the name; null when there are fewer.
    Object* Named(const char* name, int n) const
    {
        for (Object* o = Live().first; o; o = o->next)
            if (std::strcmp((o->*recordCopy).name, name) == 0 && n-- == 0)
                return o;
        return nullptr;
    }

    // Serial 0 names no object: a wound-up object has given its number back.
    bool Exists(uint32_t serial) const
    {
        for (const Object* o = Live().first; o; o = o->next)
            if (serial != 0 && o->m_serialNumber == serial)
                return true;
        return false;
    }

    bool FirstCursor()
    {
        InMatch& objects = Objects();
        if (objects.live.empty())
            return false;
        objects.luaCursor = objects.live.first;
        return true;
    }

    bool NextCursor()
    {
        Object*& cursor = Objects().luaCursor;
        if (!cursor || !cursor->next)
            return false;
        cursor = cursor->next;
        return true;
    }

    Object* Cursor() const { return Objects().luaCursor; }

    // Whether the class has live objects; it leaves the list's current item on the first one,
    // except while the class step is moving objects, which it would send back to the start.
    bool Active()
    {
        InMatch& objects = Objects();
        if (!objects.stepping)
            objects.live.CI = objects.live.first;
        return !objects.live.empty();
    }

    // The objects in list order; the class hashes each object's members.
    template <class HashObject>
    void HashObjects(StateHash& hash, HashObject hashObject) const
    {
        hash.AddText(labelPrefix);
        hash.AddI32(Count());
        for (const Object* o = Live().first; o; o = o->next) {
            hash.AddU32(o->m_serialNumber);
            hashObject(hash, *o);
        }
    }

    static const char* HookName(const Record& record, WeaponHook hook)
    {
        switch (hook) {
        case WEAPON_HOOK_INIT: return record.initLuaFunctionName;
        case WEAPON_HOOK_BEGIN: return record.beginLuaFunctionName;
        case WEAPON_HOOK_END: return record.endLuaFunctionName;
        case WEAPON_HOOK_DO: return record.doLuaFunctionName;
        case WEAPON_HOOK_LATEDO: return record.lateDoLuaFunctionName;
        }
        return "";
    }

    static std::string& LabelOf(Object& object, WeaponHook hook)
    {
        switch (hook) {
        case WEAPON_HOOK_INIT: return object.m_initLuaDebugString;
        case WEAPON_HOOK_BEGIN: return object.m_beginLuaDebugString;
        case WEAPON_HOOK_END: return object.m_endLuaDebugString;
        case WEAPON_HOOK_DO: return object.m_doLuaDebugString;
        case WEAPON_HOOK_LATEDO: break;
        }
        return object.m_lateDoLuaDebugString;
    }

    // The live objects of the match being played.
    InMatch& Objects() const { return static_cast<InMatch&>(currentMatchPart(part)); }
    LiveList& Live() const { return Objects().live; }

    nlinked_list<Record> records;
    // Makes the object the weapon state's global thisExport; installed with the class's Lua
    // registration, so there is none while the class is not registered.
    void (*setThisExport)(Object&) = nullptr;

private:
    void readKeys(SectionReader& reader, Record& record, const std::vector<SectionKey<Record>>& keys)
    {
        static const std::vector<SectionKey<Record>> common = commonKeys();
        // The opening token's text is not read; the section ends at the first "}" met where a
        // key or a value was expected.
        reader.Next();
        while (!reader.TokenIs("}")) {
            if (!reader.Next()) {
                reader.Fault("the section has no closing brace");
                return;
            }
            if (reader.TokenIs("}"))
                return;
            const SectionKey<Record>* key = find(keys, reader.Token());
            if (!key)
                key = find(common, reader.Token());
            if (key) {
                key->read(reader, record);
            } else if (reader.Token()[std::strlen(reader.Token()) - 1] == ':') {
                // The unknown key's value is read as the next key and passed over in turn.
                reader.Fault("the key %s is unknown and skipped", reader.Token());
            }
        }
    }

    // The five hooks, and the launch sound of the classes that have one.
    static std::vector<SectionKey<Record>> commonKeys()
    {
        std::vector<SectionKey<Record>> keys = {
            nameKey("INIT_LUA:", &Record::initLuaFunctionName),
            nameKey("BEGIN_LUA:", &Record::beginLuaFunctionName),
            nameKey("END_LUA:", &Record::endLuaFunctionName),
            nameKey("DO_LUA:", &Record::doLuaFunctionName),
            nameKey("LATEDO_LUA:", &Record::lateDoLuaFunctionName),
        };
        if constexpr (RecordHasSound<Record>)
            keys.push_back(soundKey("SOUND_EFFECT:", &Record::soundEffectFlag, &Record::soundEffectHandle));
        return keys;
    }

    static const SectionKey<Record>* find(const std::vector<SectionKey<Record>>& keys, const char* token)
    {
        for (const SectionKey<Record>& key : keys)
            if (std::strcmp(key.key, token) == 0)
                return &key;
        return nullptr;
    }

    // Where the match keeps the class's live objects.
    int part;
    const char* labelPrefix;
    const char* keyword;
    int kind;
    Record Object::*recordCopy;
};
