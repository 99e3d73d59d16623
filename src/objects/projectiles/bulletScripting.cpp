// The bullet's Lua side and its hand-over to the weapon scripting and the game.
#include "Bullet.h"
#include "objects/objectCameraPoints.h"
#include "objects/WeaponObjectScripting.h"

#include "game/effects/gameEffects.h"

#include <lua.h>

#include <algorithm>

namespace {

// Connects bullets to the weapon scripts and to the game's table of action classes. installBullets
// fills an ActionClass with the bullet functions and hands it over under ACTION_BULLET; from then
// on the game reaches bullets through those entries. Two of them serve Lua: one binds the config
// record, the trail point and the live bullet, the other registers the list globals with
// CreateBullet as the creator. The trail crosses to Lua as a copied table in both directions, and
// the hash entry folds the live bullets' state into a StateHash.
constexpr int32_t TRAIL_TABLE_LIMIT = BULLET_TRAIL_POINTS;

// Scripts can write trailLength, so it is limited again at each use: -3 gives 0 and an empty
// table, and a value above BULLET_TRAIL_POINTS gives that limit. Both table functions rely on this
// to keep their index inside the trail.
int32_t trailTableLength(const Bullet& b)
{
    return std::min(std::max(b.m_bulletStruct.trailLength, 0), TRAIL_TABLE_LIMIT);
}

// A new table of trailLength copies of the trail points, key 1 the newest.
kvlua::LuaRef trailToTable(const Bullet& b)
{
    // The table is built in the weapon scripts' own state, since a bullet carries none. Because
    // the script gets copies, changing a point in the table does not move the bullet's trail; the
    // table has to be assigned back to m_trail for that.
    lua_State* L = getWeapLuaState();
    // The length is passed as a size hint, so Lua need not regrow the array part while the loop
    // fills it.
    lua_createtable(L, trailTableLength(b), 0);
    for (int32_t i = 0; i < trailTableLength(b); ++i) {
        // The pushed point lies on top with the table just below it, hence index -2 in the next
        // call. lua_rawseti pops the point, which leaves the table on top again for the next
        // round.
        kvlua::Stack<BULLET_POINT>::Push(L, b.m_trail[i]);
        // Lua arrays start at 1, so m_trail[0] is stored under key 1.
        lua_rawseti(L, -2, i + 1);
    }
    // The reference keeps the table alive once it has left the stack; the pop after it balances
    // lua_createtable, without which each read of m_trail would leave one more value behind.
    kvlua::LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

// Entries 1 .. trailLength that hold a BULLET_POINT are copied; others are ignored.
void tableToTrail(Bullet& b, const kvlua::LuaRef& table)
{
    // An assigned reference with no Lua state leaves the trail as it was.
    lua_State* L = table.State();
    if (!L)
        return;
    table.Push(L);
    // A value that is not a table changes nothing, but it was still pushed, so the last pop lies
    // outside this test.
    if (lua_istable(L, -1))
        for (int32_t k = 1; k <= trailTableLength(b); ++k) {
            // Pushes a value for a missing key too, namely nil, so the pop at the end of the round
            // is needed whether or not the entry is used. The raw read bypasses metamethods.
            lua_rawgeti(L, -1, k);
            // Nil and foreign values fail this check and keep the old point: with trailLength 3
            // and a table holding only keys 1 and 3, m_trail[0] and m_trail[2] change while
            // m_trail[1] stays.
            if (kvlua::Stack<BULLET_POINT>::Is(L, -1))
                b.m_trail[k - 1] = kvlua::Stack<BULLET_POINT>::Get(L, -1);
            lua_pop(L, 1);
        }
    lua_pop(L, 1);
}

// Binds the types whose fields scripts may touch. A bullet holds its BULLET_STRUCT as a member of
// its own, which is bound below under the name m_bulletStruct next to the running state.
void exportBullets(lua_State* L)
{
    // Scripts reach the fields by the quoted names, so changing a string breaks scripts that use
    // it, while renaming the member behind it does not. The frame lists bulletAnimList and
    // bulletPlasmaAnimList are not among these properties: the counts, speeds and flags of an
    // animation can be changed here, its images cannot. Nothing in this list limits the values, so
    // users of the record have to do it, as trailTableLength does for trailLength and the palette
    // lookup in DrawBullet does for drawColor.
    bindObjectRecord<BULLET_STRUCT>(L, "BULLET_STRUCT")
        .property("drawColor", &BULLET_STRUCT::drawColor)
        .property("drawMethod", &BULLET_STRUCT::drawMethod)
        .property("drawSize", &BULLET_STRUCT::drawSize)
        .property("trailLength", &BULLET_STRUCT::trailLength)
        .property("bulletAnimFlag", &BULLET_STRUCT::bulletAnimFlag)
        .property("rotateBulletAnimFlag", &BULLET_STRUCT::rotateBulletAnimFlag)
        .property("bulletVisualAngleFlag", &BULLET_STRUCT::bulletVisualAngleFlag)
        .property("bulletVisualAngle", &BULLET_STRUCT::bulletVisualAngle)
        .property("bulletAnimCount", &BULLET_STRUCT::bulletAnimCount)
        .property("bulletAnimSpeed", &BULLET_STRUCT::bulletAnimSpeed)
        .property("bulletAnimXOffset", &BULLET_STRUCT::bulletAnimXOffset)
        .property("bulletAnimYOffset", &BULLET_STRUCT::bulletAnimYOffset)
        .property("bulletAnimReverseDirectionFlag", &BULLET_STRUCT::bulletAnimReverseDirectionFlag)
        .property("bulletHorizontalDirectionFlag", &BULLET_STRUCT::bulletHorizontalDirectionFlag)
        .property("bulletVerticalDirectionFlag", &BULLET_STRUCT::bulletVerticalDirectionFlag)
        .property("dimTrailLevel", &BULLET_STRUCT::dimTrailLevel)
        .property("collisionMethod", &BULLET_STRUCT::collisionMethod)
        .property("collisionLocation", &BULLET_STRUCT::collisionLocation)
        .property("bulletEmitterName", &BULLET_STRUCT::bulletEmitterName)
        .property("bulletEmitterType", &BULLET_STRUCT::bulletEmitterType)
        .property("bulletEmitterSetPivotAngleFlag", &BULLET_STRUCT::bulletEmitterSetPivotAngleFlag)
        .property("bulletEmitterSetPivotAngleNode", &BULLET_STRUCT::bulletEmitterSetPivotAngleNode)
        .property("bulletEmitterSetPivotAngleOffset", &BULLET_STRUCT::bulletEmitterSetPivotAngleOffset)
        .property("bulletEmitterSetSprayAngleFlag", &BULLET_STRUCT::bulletEmitterSetSprayAngleFlag)
        .property("bulletEmitterSetSprayAngleNode", &BULLET_STRUCT::bulletEmitterSetSprayAngleNode)
        .property("bulletEmitterSetSprayAngleOffset", &BULLET_STRUCT::bulletEmitterSetSprayAngleOffset)
        .property("dropRiseFlag", &BULLET_STRUCT::dropRiseFlag)
        .property("gravityMode", &BULLET_STRUCT::gravityMode)
        .property("bypassShieldsFlag", &BULLET_STRUCT::bypassShieldsFlag)
        .property("dropRiseSoundEffectFlag", &BULLET_STRUCT::dropRiseSoundEffectFlag)
        .property("dropRiseSoundEffectHandle", &BULLET_STRUCT::dropRiseSoundEffectHandle)
        .property("explosionTriggerName", &BULLET_STRUCT::explosionTriggerName)
        .property("proximityFlag", &BULLET_STRUCT::proximityFlag)
        .property("proximityDistance", &BULLET_STRUCT::proximityDistance)
        .property("proximityTriggerName", &BULLET_STRUCT::proximityTriggerName)
        .property("proximityAllTanksFlag", &BULLET_STRUCT::proximityAllTanksFlag)
        .property("homingFlag", &BULLET_STRUCT::homingFlag)
        .property("homingDistance", &BULLET_STRUCT::homingDistance)
        .property("homingMagnitude", &BULLET_STRUCT::homingMagnitude)
        .property("homingTargetMode", &BULLET_STRUCT::homingTargetMode)
        .property("homingTargetSelectionMode", &BULLET_STRUCT::homingTargetSelectionMode)
        .property("homingTargetX", &BULLET_STRUCT::homingTargetX)
        .property("homingTargetY", &BULLET_STRUCT::homingTargetY)
        .property("homingTargetObjectName", &BULLET_STRUCT::homingTargetObjectName)
        .property("homingMagnitudeVelocity", &BULLET_STRUCT::homingMagnitudeVelocity)
        .property("homingMagnitudeAcceleration", &BULLET_STRUCT::homingMagnitudeAcceleration)
        .property("homingMagnitudeMinFlag", &BULLET_STRUCT::homingMagnitudeMinFlag)
        .property("homingMagnitudeMin", &BULLET_STRUCT::homingMagnitudeMin)
        .property("homingMagnitudeMaxFlag", &BULLET_STRUCT::homingMagnitudeMaxFlag)
        .property("homingMagnitudeMax", &BULLET_STRUCT::homingMagnitudeMax)
        .property("verticalVelocityFlag", &BULLET_STRUCT::verticalVelocityFlag)
        .property("verticalVelocityMagnitude", &BULLET_STRUCT::verticalVelocityMagnitude)
        .property("verticalVelocityTriggerName", &BULLET_STRUCT::verticalVelocityTriggerName)
        .property("bounceCount", &BULLET_STRUCT::bounceCount)
        .property("bounceImpulse", &BULLET_STRUCT::bounceImpulse)
        .property("bounceEmitterName", &BULLET_STRUCT::bounceEmitterName)
        .property("bounceEmitterType", &BULLET_STRUCT::bounceEmitterType)
        .property("bounceEmitterTime", &BULLET_STRUCT::bounceEmitterTime)
        .property("bounceEmitterSetPivotAngleFlag", &BULLET_STRUCT::bounceEmitterSetPivotAngleFlag)
        .property("bounceEmitterSetPivotAngleNode", &BULLET_STRUCT::bounceEmitterSetPivotAngleNode)
        .property("bounceEmitterSetPivotAngleOffset", &BULLET_STRUCT::bounceEmitterSetPivotAngleOffset)
        .property("bounceEmitterSetSprayAngleFlag", &BULLET_STRUCT::bounceEmitterSetSprayAngleFlag)
        .property("bounceEmitterSetSprayAngleNode", &BULLET_STRUCT::bounceEmitterSetSprayAngleNode)
        .property("bounceEmitterSetSprayAngleOffset", &BULLET_STRUCT::bounceEmitterSetSprayAngleOffset)
        .property("bounceSoundEffectFlag", &BULLET_STRUCT::bounceSoundEffectFlag)
        .property("bounceSoundEffectHandle", &BULLET_STRUCT::bounceSoundEffectHandle)
        .property("bounceTriggerName", &BULLET_STRUCT::bounceTriggerName)
        .property("windResistanceFlag", &BULLET_STRUCT::windResistanceFlag)
        .property("timedDetonationFlag", &BULLET_STRUCT::timedDetonationFlag)
        .property("timedDetonationTime", &BULLET_STRUCT::timedDetonationTime)
        .property("timedDetonationTriggerName", &BULLET_STRUCT::timedDetonationTriggerName)
        .property("dropRiseDetonationFlag", &BULLET_STRUCT::dropRiseDetonationFlag)
        .property("dropRiseDetonationTriggerName", &BULLET_STRUCT::dropRiseDetonationTriggerName)
        .property("nogravOffscreenOverrideFlag", &BULLET_STRUCT::nogravOffscreenOverrideFlag)
        .property("bulletBypassTankFlag", &BULLET_STRUCT::bulletBypassTankFlag)
        .property("repeatTriggerFlag", &BULLET_STRUCT::repeatTriggerFlag)
        .property("repeatTriggerTime", &BULLET_STRUCT::repeatTriggerTime)
        .property("repeatTriggerName", &BULLET_STRUCT::repeatTriggerName)
        .property("bulletBypassBouncyDirtFlag", &BULLET_STRUCT::bulletBypassBouncyDirtFlag)
        .property("drawZOrder", &BULLET_STRUCT::drawZOrder)
        .property("yCeiling", &BULLET_STRUCT::yCeiling)
        .property("easingDoNotTrackFlag", &BULLET_STRUCT::easingDoNotTrackFlag)
        .property("easingWeight", &BULLET_STRUCT::easingWeight)
        .property("bulletPlasmaFlag", &BULLET_STRUCT::bulletPlasmaFlag)
        .property("bulletPlasmaMode", &BULLET_STRUCT::bulletPlasmaMode)
        .property("bulletPlasmaAnimCount", &BULLET_STRUCT::bulletPlasmaAnimCount)
        .property("bulletPlasmaAnimSpeed", &BULLET_STRUCT::bulletPlasmaAnimSpeed)
        .property("bulletPlasmaAnimFlag", &BULLET_STRUCT::bulletPlasmaAnimFlag)
        .property("bulletPlasmaTrailMult", &BULLET_STRUCT::bulletPlasmaTrailMult)
        .property("bypassSidesFlag", &BULLET_STRUCT::bypassSidesFlag)
        .property("bypassBottomFlag", &BULLET_STRUCT::bypassBottomFlag)
        .property("drag", &BULLET_STRUCT::drag)
        .property("forceAngle", &BULLET_STRUCT::forceAngle)
        .property("forceMagnitude", &BULLET_STRUCT::forceMagnitude)
        .property("vxMultiplier", &BULLET_STRUCT::vxMultiplier)
        .property("vyMultiplier", &BULLET_STRUCT::vyMultiplier)
        .property("bulletSpeed", &BULLET_STRUCT::bulletSpeed)
        .property("movementTimeScalar", &BULLET_STRUCT::movementTimeScalar);
    // The entries of the m_trail table are of this type; a script builds or edits them through x
    // and y.
    kvlua::Class<BULLET_POINT>(L, "BULLET_POINT").property("x", &BULLET_POINT::x).property("y", &BULLET_POINT::y);
    // Mode, position, velocity and counters are writable, so a script can end, move or turn a
    // bullet by assignment; of the properties listed here only m_animDirection is read-only.
    // m_animFrame can be given a number outside the animation, which is why the drawing code
    // checks it before indexing the frame list. m_trail is an array and goes through the two table
    // functions instead of a plain member binding.
    bindLiveObject(L, "Bullet", bulletClass(), "m_bulletStruct", &Bullet::m_bulletStruct)
        .property("m_mode", &Bullet::m_mode)
        .property("m_x", &Bullet::m_x)
        .property("m_y", &Bullet::m_y)
        .property("m_x2", &Bullet::m_x2)
        .property("m_y2", &Bullet::m_y2)
        .property("m_vx", &Bullet::m_vx)
        .property("m_vy", &Bullet::m_vy)
        .property("m_tank", &Bullet::m_tank)
        .property("m_timeOut", &Bullet::m_timeOut)
        .property("m_ax", &Bullet::m_ax)
        .property("m_bx", &Bullet::m_bx)
        .property("m_cx", &Bullet::m_cx)
        .property("m_dx", &Bullet::m_dx)
        .property("m_trailAccumulator", &Bullet::m_trailAccumulator)
        .property("m_trail", [](Bullet& b) { return trailToTable(b); },
                  [](Bullet& b, kvlua::LuaRef table) { tableToTrail(b, table); })
        .property("m_animAccumulator", &Bullet::m_animAccumulator)
        .property("m_animFrame", &Bullet::m_animFrame)
        .readonly("m_animDirection", &Bullet::m_animDirection)
        .property("m_tankCollisionFlag", &Bullet::m_tankCollisionFlag)
        .property("m_tankCollisionTankNum", &Bullet::m_tankCollisionTankNum)
        .property("m_terrainCollisionFlag", &Bullet::m_terrainCollisionFlag)
        .property("m_terrainCollisionX", &Bullet::m_terrainCollisionX)
        .property("m_terrainCollisionY", &Bullet::m_terrainCollisionY)
        .property("m_terrainCollisionDirtType", &Bullet::m_terrainCollisionDirtType)
        .property("m_bounceCount", &Bullet::m_bounceCount)
        .property("m_bounceTerrainNormalAngle", &Bullet::m_bounceTerrainNormalAngle)
        .property("m_dropRiseSoundEffectFlag", &Bullet::m_dropRiseSoundEffectFlag)
        .property("m_firstTimeFlag", &Bullet::m_firstTimeFlag)
        .property("m_detonationTimeLeft", &Bullet::m_detonationTimeLeft)
        .property("m_rubberCount", &Bullet::m_rubberCount)
        .property("m_repeatTriggerTimeLeft", &Bullet::m_repeatTriggerTimeLeft)
        .property("m_bulletPlasmaAnimAccum", &Bullet::m_bulletPlasmaAnimAccum)
        .property("m_bulletPlasmaAnimFrame", &Bullet::m_bulletPlasmaAnimFrame)
        .property("m_homingMagnitude", &Bullet::m_homingMagnitude)
        .property("m_homingMagnitudeVelocity", &Bullet::m_homingMagnitudeVelocity)
        .method("GetAngle", &Bullet::GetAngle)
        .method("GetVisualAngle", &Bullet::GetVisualAngle)
        .method("GetPower", &Bullet::GetPower)
        .method("GetVX", &Bullet::GetVX)
        .method("GetVY", &Bullet::GetVY)
        .method("SetAnglePower", &Bullet::SetAnglePower);
}

void registerBulletGlobals(lua_State* L)
{
    // The options are passed along with the names, so they have to be set before the registration
    // call.
    ObjectListNames names{"Bullet", "Bullets"};
    names.named = true;
    names.exists = true;
    names.launchKeepsCurrent = true;
    registerObjectListGlobals(L, bulletClass(), names, CreateBullet);
}

// Both the values and their order make up the result, so adding, dropping or moving a field
// changes the hash of an otherwise equal state. Left out are, among others, m_x2, m_y2,
// m_bulletPlasmaAnimAccum and the config record apart from its trailLength, which sets how many
// points are added; bullets that differ only in fields left out hash alike.
void hashBullets(StateHash& hash)
{
    bulletClass().HashObjects(hash, [](StateHash& h, const Bullet& b) {
        // A braced list in a range-for needs elements of one type, hence separate loops for
        // integers, doubles and flags; a new field belongs in the loop of its own type.
        for (int32_t v : {b.m_mode, b.m_tank, b.m_animFrame, b.m_animDirection, b.m_tankCollisionTankNum,
                          b.m_terrainCollisionX, b.m_terrainCollisionY, b.m_terrainCollisionDirtType, b.m_bounceCount,
                          b.m_rubberCount, b.m_bulletPlasmaAnimFrame})
            h.AddI32(v);
        for (double v : {b.m_x, b.m_y, b.m_vx, b.m_vy, b.m_timeOut, b.m_trailAccumulator, b.m_animAccumulator,
                         b.m_bounceTerrainNormalAngle, b.m_detonationTimeLeft, b.m_repeatTriggerTimeLeft,
                         b.m_homingMagnitude, b.m_homingMagnitudeVelocity})
            h.AddDouble(v);
        for (bool v : {b.m_tankCollisionFlag, b.m_terrainCollisionFlag, b.m_firstTimeFlag})
            h.AddBool(v);
        // The bound is inclusive because a trail of n segments has n + 1 points: length 5 adds six
        // points, and length 0 or less still adds the first. The limit is MAX_TRAIL_LENGTH, as in
        // drawTrail, and not the one used for the Lua table.
        for (int32_t i = 0; i <= std::min(std::max(b.m_bulletStruct.trailLength, 0), MAX_TRAIL_LENGTH); ++i) {
            h.AddDouble(b.m_trail[i].x);
            h.AddDouble(b.m_trail[i].y);
        }
    });
}

} // namespace

// Fills a local ActionClass and hands it over in the last line, so an entry has to be set before
// that call to be part of what is registered.
void installBullets()
{
    ActionClass cls;
    // Adapts the general signature to CreateBullet: the untyped record is cast without a check, so
    // the caller must pass a BULLET_STRUCT, and the four loose numbers are packed into one
    // REGISTERS in the order ax, bx, cx, dx.
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateBullet(tank, static_cast<BULLET_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                     REGISTERS{ax, bx, cx, dx});
    };
    // The same unchecked cast applies here; depth is passed on unchanged.
    cls.cacheSounds = [](void* record, int depth) { cacheBulletSounds(static_cast<BULLET_STRUCT*>(record), depth); };
    cls.loadConfig = loadBulletConfig;
    // Member functions need an object, so a lambda fetches the bullet class when it is called, not
    // at installation. This entry concerns the config records, while clear below removes bullets.
    cls.freeConfigs = [] { bulletClass().FreeRecords(); };
    cls.active = bulletsActive;
    cls.step = DoBullets;
    cls.reset = ResetBullets;
    cls.clear = [] { bulletClass().RemoveAll(); };
    // Called with a z order and draws only the bullets of that order; a bullet whose drawZOrder is
    // not asked for stays unseen.
    cls.draw = DrawBullets;
    cls.exportScripting = exportBullets;
    cls.registerGlobals = registerBulletGlobals;
    cls.hashState = hashBullets;
    cls.cameraPoints = bulletCameraPoints;
    // The number is used twice, to fetch the layer and to pick the bullets whose plasma mode maps
    // to it; the two must agree or plasma lands in the wrong layer.
    cls.stampPlasma = [](int layer) { stampBulletPlasma(getGamePlasmaLayer(layer), layer); };
    setActionClass(ACTION_BULLET, cls);
}
