// The Lua side of a weapon-object class: its record class and live class with the members
// that every class shares, and its list functions (launchX, totalXs, getX, firstX, nextX,
// currentX, xsActive and, for some classes, the look-ups by record name). Included only by the
// classes' binding files.
#pragma once

#include "WeaponObjectClass.h"

#include "lua/LuaClass.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/script/WeapScript.h"

#include <cctype>
#include <string>

// How a class's list functions are named and behave.
struct ObjectListNames {
    const char* one;  // "Bullet": launchBullet, getBullet, firstBullet ...
    const char* many; // "Bullets": totalBullets, bulletsActive
    // totalBulletsNamed and getBulletNamed exist.
    bool named = false;
    // getXNamed answers the first object when there is no such match (nil otherwise).
    bool namedMissGivesFirst = false;
    // bulletExists exists.
    bool exists = false;
    // The launch function gives the list's current item back as it was (the bullets'); the
    // others leave it on the new object.
    bool launchKeepsCurrent = false;
};

template <class Record>
using ObjectCreator = void (*)(int tank, Record* record, uint32_t parentSerial, double x, double y, double x2,
                               double y2, double angle, double power, REGISTERS registers);

// The record's members that every class has: its name (written at most 49 characters long),
// its launch sound (for the classes with one) and its five hook names, which scripts only
// read.
template <class Record>
kvlua::Class<Record> bindObjectRecord(lua_State* L, const char* luaName)
{
    kvlua::Class<Record> cls(L, luaName);
    cls.property("name", &Record::name);
    if constexpr (RecordHasSound<Record>)
        cls.property("soundEffectFlag", &Record::soundEffectFlag)
            .property("soundEffectHandle", &Record::soundEffectHandle);
    cls.readonly("initLuaFunctionName", &Record::initLuaFunctionName)
        .readonly("beginLuaFunctionName", &Record::beginLuaFunctionName)
        .readonly("endLuaFunctionName", &Record::endLuaFunctionName)
        .readonly("doLuaFunctionName", &Record::doLuaFunctionName)
        .readonly("lateDoLuaFunctionName", &Record::lateDoLuaFunctionName);
    return cls;
}

// The live class with its serial number and debug labels, which scripts only read, and its
// record copy, reached in place (a script that changes a field of it changes this object's
// copy only). The class's objects become thisExport for their hooks from now on.
template <class Object, class Record, class LiveList>
kvlua::Class<Object> bindLiveObject(lua_State* L, const char* luaName, WeaponObjectClass<Object, Record, LiveList>& cls,
                                    const char* recordName, Record Object::*recordCopy)
{
    cls.setThisExport = [](Object& object) {
        lua_State* state = getWeapLuaState();
        if (!state || !kvlua::classOf<Object>(state))
            return;
        kvlua::pushObject(state, object);
        lua_setglobal(state, "thisExport");
    };
    kvlua::Class<Object> live(L, luaName);
    live.readonly("m_serialNumber", &Object::m_serialNumber)
        .readonly("m_initLuaDebugString", &Object::m_initLuaDebugString)
        .readonly("m_beginLuaDebugString", &Object::m_beginLuaDebugString)
        .readonly("m_endLuaDebugString", &Object::m_endLuaDebugString)
        .readonly("m_doLuaDebugString", &Object::m_doLuaDebugString)
        .readonly("m_lateDoLuaDebugString", &Object::m_lateDoLuaDebugString)
        .property(recordName, recordCopy);
    return live;
}

// The class's list functions. A launch looks its name up in the action map (an unknown name
// is reported there, "NONE" silently) and launches only an action of the class's own kind.
template <class Object, class Record, class LiveList>
void registerObjectListGlobals(lua_State* L, WeaponObjectClass<Object, Record, LiveList>& cls,
                               const ObjectListNames& names, ObjectCreator<Record> create)
{
    using Class = WeaponObjectClass<Object, Record, LiveList>;
    auto lowerFirst = [](std::string text) {
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    };
    const std::string one = names.one, many = names.many;
    Class* c = &cls;
    const bool keepCurrent = names.launchKeepsCurrent;

    kvlua::def(L, ("launch" + one).c_str(),
               [c, create, keepCurrent](double x, double y, double x2, double y2, double angle, double power, int tank,
                                        std::string name, REGISTERS registers, uint32_t parentSerial) {
                   int kind = 0;
                   void* record = findAction(name.c_str(), &kind);
                   if (!record || kind != c->Kind())
                       return;
                   auto& live = c->Live();
                   Object* current = live.CI;
                   create(tank, static_cast<Record*>(record), parentSerial, x, y, x2, y2, angle, power, registers);
                   if (keepCurrent)
                       live.CI = current ? current : live.first;
               });
    kvlua::def(L, ("total" + many).c_str(), [c] { return c->Count(); });
    kvlua::def(L, ("get" + one).c_str(), [c](int n) { return c->At(n); });
    kvlua::def(L, ("first" + one).c_str(), [c] { return c->FirstCursor(); });
    kvlua::def(L, ("next" + one).c_str(), [c] { return c->NextCursor(); });
    kvlua::def(L, ("current" + one).c_str(), [c] { return c->Cursor(); });
    kvlua::def(L, (lowerFirst(many) + "Active").c_str(), [c] { return c->Active(); });
    if (names.named) {
        const bool missGivesFirst = names.namedMissGivesFirst;
        kvlua::def(L, ("total" + many + "Named").c_str(),
                   [c](std::string name) { return c->CountNamed(name.c_str()); });
        kvlua::def(L, ("get" + one + "Named").c_str(), [c, missGivesFirst](std::string name, int n) {
            Object* found = c->Named(name.c_str(), n);
            return found || !missGivesFirst ? found : c->Live().first;
        });
    }
    if (names.exists)
        kvlua::def(L, (lowerFirst(one) + "Exists").c_str(), [c](uint32_t serial) { return c->Exists(serial); });
}
