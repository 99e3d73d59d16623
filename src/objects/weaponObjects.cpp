/*
 * Wires the weapon-object classes into the weapon scripting in two stages. At start-up the
 * installers of the classes run, and two callbacks are stored in the shared extensions. When those
 * callbacks later run with a Lua state, they walk one table of action kinds and call the
 * registration functions that the classes supplied, so the installers must have run first.
 */
#include "weaponObjects.h"

#include "objects/projectiles/Bullet.h"
#include "objects/projectiles/Cruiser.h"
#include "objects/dirt/Debris.h"
#include "objects/dirt/DirtMover.h"
#include "objects/dirt/DirtSlinger.h"
#include "objects/dirt/Dirtball.h"
#include "objects/blasts/Explosion.h"
#include "objects/flames/Fire.h"
#include "objects/flames/Fog.h"
#include "objects/blasts/JumpJets.h"
#include "objects/blasts/KVLightning.h"
#include "objects/dirt/MagicWall.h"
#include "objects/blasts/Shrapnel.h"
#include "objects/projectiles/SuperBall.h"
#include "objects/projectiles/Tracer.h"
#include "objects/blasts/Zapper.h"

#include "weapons/triggers/triggers.h"
#include "weapons/script/weapextensions.h"

namespace {

// This table alone fixes the order of registration; the order of the install calls below has no
// effect on it. A kind left out here would not be registered by either loop, even if its class is
// installed.
const int kRegistrationOrder[] = {
    ACTION_BULLET,   ACTION_CRUISER,   ACTION_DEBRIS,    ACTION_DIRTBALL, ACTION_DIRTMOVER,
    ACTION_DIRTSLINGER, ACTION_EXPLOSION, ACTION_FIRE,   ACTION_FOG,      ACTION_MAGICWALL,
    ACTION_LIGHTNING, ACTION_SHRAPNEL, ACTION_SUPERBALL, ACTION_TRACER,   ACTION_ZAPPER, ACTION_JUMPJETS,
};

} // namespace

void installWeaponObjects()
{
    installBullets();
    installDebris();
    installDirtMovers();
    installDirtSlingers();
    installExplosions();
    installCruisers();
    installDirtballs();
    installJumpJets();
    installLightnings();
    installShrapnels();
    installSuperBalls();
    installTracers();
    installFires();
    installFogs();
    installMagicWalls();
    installZappers();
    WeapScriptExtensions& extensions = weapScriptExtensions();
    extensions.exportObjects = exportWeaponObjects;
    extensions.objectGlobals = registerWeaponObjectGlobals;
}

void exportWeaponObjects(lua_State* L)
{
    // A class may leave its function null; it is then skipped.
    for (int kind : kRegistrationOrder)
        if (auto exportScripting = getActionClass(kind).exportScripting)
            exportScripting(L);
}

void registerWeaponObjectGlobals(lua_State* L)
{
    for (int kind : kRegistrationOrder)
        if (auto registerGlobals = getActionClass(kind).registerGlobals)
            registerGlobals(L);
}
