#include "weaponObjects.h"

#include "Bullet.h"
#include "Cruiser.h"
#include "Debris.h"
#include "DirtMover.h"
#include "DirtSlinger.h"
#include "Dirtball.h"
#include "Explosion.h"
#include "Fire.h"
#include "Fog.h"
#include "JumpJets.h"
#include "KVLightning.h"
#include "MagicWall.h"
#include "Shrapnel.h"
#include "SuperBall.h"
#include "Tracer.h"
#include "Zapper.h"

#include "weapons/triggers.h"
#include "weapons/weapextensions.h"

namespace {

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
