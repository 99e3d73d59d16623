// The explosion's Lua side and its hand-over to the weapon scripting and the game.
#include "Explosion.h"
#include "objects/objectCameraPoints.h"
#include "objects/WeaponObjectScripting.h"
#include "objects/objectTables.h"

namespace {

// Called through the action class to describe the explosion to Lua. Plain fields are bound by
// pointer to member, so a field whose type or name changes in the struct has to be changed here
// too, while the quoted names are what scripts depend on.
void exportExplosions(lua_State* L)
{
    bindObjectRecord<EXPLOSION_STRUCT>(L, "EXPLOSION_STRUCT")
        .property("radius", &EXPLOSION_STRUCT::radius)
        .property("damage", &EXPLOSION_STRUCT::damage)
        .property("doubleUpFlag", &EXPLOSION_STRUCT::doubleUpFlag)
        .property("dirtfallFlag", &EXPLOSION_STRUCT::dirtfallFlag)
        .property("eraseTerrainFlag", &EXPLOSION_STRUCT::eraseTerrainFlag)
        .property("throwTankFlag", &EXPLOSION_STRUCT::throwTankFlag)
        .property("throwTankStyle", &EXPLOSION_STRUCT::throwTankStyle)
        .property("throwTankMagnitude", &EXPLOSION_STRUCT::throwTankMagnitude)
        .property("throwTankAngleFlag", &EXPLOSION_STRUCT::throwTankAngleFlag)
        .property("throwTankAngle", &EXPLOSION_STRUCT::throwTankAngle)
        .property("throwTankAngleSpread", &EXPLOSION_STRUCT::throwTankAngleSpread)
        .property("charTerrainStyle", &EXPLOSION_STRUCT::charTerrainStyle)
        .property("charTerrainAmount", &EXPLOSION_STRUCT::charTerrainAmount)
        .property("drawDirection", &EXPLOSION_STRUCT::drawDirection)
        .property("drawColor", &EXPLOSION_STRUCT::drawColor)
        .property("drawColorDirection", &EXPLOSION_STRUCT::drawColorDirection)
        .property("drawColorLength", &EXPLOSION_STRUCT::drawColorLength)
        .property("drawFCircleFlag", &EXPLOSION_STRUCT::drawFCircleFlag)
        .property("eraseDirection", &EXPLOSION_STRUCT::eraseDirection)
        .property("eraseDelay", &EXPLOSION_STRUCT::eraseDelay)
        .property("eraseColor", &EXPLOSION_STRUCT::eraseColor)
        .property("dirtIndex", &EXPLOSION_STRUCT::dirtIndex)
        .property("randomizeAnglePowerFlag", &EXPLOSION_STRUCT::randomizeAnglePowerFlag)
        .property("overrideConfigSize", &EXPLOSION_STRUCT::overrideConfigSize)
        .property("newConfigSize", &EXPLOSION_STRUCT::newConfigSize)
        .property("easingDoNotTrackFlag", &EXPLOSION_STRUCT::easingDoNotTrackFlag)
        .property("explosionSpeed", &EXPLOSION_STRUCT::explosionSpeed);
    // The live object is bound together with its m_explosionStruct, so a script reaches the
    // settings through the explosion itself. m_colorArray is no plain field: reading it goes
    // through intArrayToTable and assigning it through tableToIntArray, both with the same last
    // argument 0, which have to stay a matching pair.
    bindLiveObject(L, "Explosion", explosionClass(), "m_explosionStruct", &Explosion::m_explosionStruct)
        .property("m_animAccumulator", &Explosion::m_animAccumulator)
        .property("m_mode", &Explosion::m_mode)
        .property("m_count", &Explosion::m_count)
        .property("m_x", &Explosion::m_x)
        .property("m_y", &Explosion::m_y)
        .property("m_x2", &Explosion::m_x2)
        .property("m_y2", &Explosion::m_y2)
        .property("m_vx", &Explosion::m_vx)
        .property("m_vy", &Explosion::m_vy)
        .property("m_tankNumber", &Explosion::m_tankNumber)
        .property("m_ax", &Explosion::m_ax)
        .property("m_bx", &Explosion::m_bx)
        .property("m_cx", &Explosion::m_cx)
        .property("m_dx", &Explosion::m_dx)
        .property("m_drawPosition", &Explosion::m_drawPosition)
        .property("m_drawEnd", &Explosion::m_drawEnd)
        .property("m_erasePosition", &Explosion::m_erasePosition)
        .property("m_eraseEnd", &Explosion::m_eraseEnd)
        .property("m_colorArray", [](Explosion& e) { return intArrayToTable(e.m_colorArray, 0); },
                  [](Explosion& e, kvlua::LuaRef table) { tableToIntArray(table, e.m_colorArray, 0); })
        .property("m_outlineBlitFlag", &Explosion::m_outlineBlitFlag)
        .property("m_radius", &Explosion::m_radius)
        .property("m_eraseDelay", &Explosion::m_eraseDelay)
        .method("GetAngle", &Explosion::GetAngle)
        .method("GetPower", &Explosion::GetPower);
}

void registerExplosionGlobals(lua_State* L)
{
    // The two strings are the singular and plural names for the list's globals. Both options have
    // to be set before names is passed on, and CreateExplosion goes along as the function that
    // makes a new one.
    ObjectListNames names{"Explosion", "Explosions"};
    names.named = true;
    names.namedMissGivesFirst = true;
    registerObjectListGlobals(L, explosionClass(), names, CreateExplosion);
}

// Feeds the state of the live explosions into the hash: the integers first, then the doubles, the
// flag and the two lists. Two runs can be compared only if they feed the same values in the same
// order, so a reordering here changes the result although the game plays the same. The four
// registers and the settings record are not fed, so a difference in them alone does not show.
void hashExplosions(StateHash& hash)
{
    explosionClass().HashObjects(hash, [](StateHash& h, const Explosion& e) {
        for (int32_t v : {e.m_mode, e.m_count, e.m_tankNumber, e.m_drawPosition, e.m_drawEnd, e.m_erasePosition,
                          e.m_eraseEnd, e.m_radius, e.m_eraseDelay})
            h.AddI32(v);
        for (double v : {e.m_animAccumulator, e.m_x, e.m_y, e.m_x2, e.m_y2, e.m_vx, e.m_vy})
            h.AddDouble(v);
        h.AddBool(e.m_outlineBlitFlag);
        for (int32_t c : e.m_colorArray)
            h.AddI32(c);
        for (int32_t t : e.m_hitTanks)
            h.AddI32(t);
    });
}

} // namespace

// Fills a local table of functions and hands it over in the last statement, under
// ACTION_EXPLOSION. The slots have to be set before that call.
void installExplosions()
{
    ActionClass cls;
    // The weapon code knows no record types, so the record arrives as void* and has to be an
    // EXPLOSION_STRUCT for the cast to hold. The four loose doubles are packed in the order ax,
    // bx, cx, dx that REGISTERS expects.
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateExplosion(tank, static_cast<EXPLOSION_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                        REGISTERS{ax, bx, cx, dx});
    };
    cls.loadConfig = loadExplosionConfig;
    // FreeRecords is a member of the class object, so a small lambda wraps it to fit a slot that
    // is called without an object.
    cls.freeConfigs = [] { explosionClass().FreeRecords(); };
    cls.active = explosionsActive;
    cls.step = DoExplosions;
    // Reset and clear do the same for explosions: both slots lead to ResetExplosions.
    cls.reset = ResetExplosions;
    cls.clear = ResetExplosions;
    // The slot is called with a pass number; drawing in pass 0 alone keeps a blended explosion
    // from being laid over itself in another pass.
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawExplosions();
    };
    cls.exportScripting = exportExplosions;
    cls.registerGlobals = registerExplosionGlobals;
    cls.hashState = hashExplosions;
    cls.cameraPoints = explosionCameraPoints;
    setActionClass(ACTION_EXPLOSION, cls);
}
