/*
 * Turns a weapon pack's section into a one-off kick for a tank. loadJumpJetsConfig fills the
 * shared list of records, and installJumpJets hands loading, launching, sound caching and freeing
 * to the action table. A launch from a weapon or from Lua ends in ApplyJumpJets, which does its
 * work at once, so there is no live object to step, draw or reset.
 */
#include "JumpJets.h"

#include "objects/SectionReader.h"
#include "objects/WeaponObjectClass.h"

#include "core/math/trigTables.h"
#include "game/tanks/Tank.h"
#include "lua/LuaFunction.h"
#include "platform/cp_app.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/triggers/triggers.h"

#include <cmath>
#include <string>

namespace {

nlinked_list<JUMPJETS_STRUCT> records;

constexpr float NUDGE = 3;

void registerGlobals(lua_State* L)
{
    kvlua::def(L, "launchJumpJets",
               [](double, double, double, double, double angle, double power, int tank, std::string name, REGISTERS,
                  uint32_t) {
                   int kind = 0;
                   void* record = findAction(name.c_str(), &kind);
                   // findAction gives back an untyped pointer along with the kind of action, so
                   // the kind must match before the cast.
                   if (record && kind == ACTION_JUMPJETS)
                       ApplyJumpJets(tank, static_cast<JUMPJETS_STRUCT*>(record), angle, power);
               });
}

} // namespace

nlinked_list<JUMPJETS_STRUCT>& jumpJetsRecords()
{
    return records;
}

const char* loadJumpJetsConfig(const char* text, const char* name)
{
    SectionReader reader(text, std::string("JUMPJETS: \"") + name + "\"");
    JUMPJETS_STRUCT scratch{};
    JUMPJETS_STRUCT* record = addSectionRecord(records, reader, name, ACTION_JUMPJETS);
    // A section that yields no record is still read, into the scratch one, so the position
    // returned lies past it.
    if (!record)
        record = &scratch;
    reader.Next(); // the opening brace
    while (reader.Next() && !reader.TokenIs("}"))
        if (reader.TokenIs("SOUND_EFFECT:"))
            reader.ReadSound("SOUND_EFFECT:", record->soundEffectFlag, record->soundEffectHandle);
    return reader.Position();
}

void ApplyJumpJets(int32_t tankNumber, const JUMPJETS_STRUCT* record, double angle, double power)
{
    cp_assertGameThread("ApplyJumpJets");
    Tank* tank = getTank(tankNumber);
    if (!tank)
        return;
    // The tables are given whole degrees, so 45.9 nudges along 45, while the throw below keeps the
    // full angle.
    const int32_t degrees = int32_t(angle);
    tank->m_x += cosTable(degrees) * NUDGE;
    tank->m_y += sinTable(degrees) * NUDGE;
    // Power 100 gives a speed of 100 * 0.11 + 1.1 = 12.1, and power 0 still kicks with 1.1.
    tank->ThrowTank(angle, power * 0.11 + 1.1);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void installJumpJets()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t, double, double, double, double, double angle, double power,
                    double, double, double, double) {
        ApplyJumpJets(tank, static_cast<JUMPJETS_STRUCT*>(record), angle, power);
    };
    cls.cacheSounds = [](void* record, int) {
        auto* r = static_cast<JUMPJETS_STRUCT*>(record);
        cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
    };
    cls.loadConfig = loadJumpJetsConfig;
    cls.freeConfigs = [] { records.clear(); };
    cls.registerGlobals = registerGlobals;
    setActionClass(ACTION_JUMPJETS, cls);
}
