// The Game's answer to the camera while a shot flies: the weighted centre of the tank that
// matters and every live weapon object.
#include "Game.h"

#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"

#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"

namespace {

// The classes in the order their points join the centre. Fog and dirt slingers are not
// followed.
constexpr int kFollowedKinds[] = {
    ACTION_BULLET,    ACTION_EXPLOSION, ACTION_CRUISER,   ACTION_DIRTBALL, ACTION_FIRE,
    ACTION_SHRAPNEL,  ACTION_TRACER,    ACTION_SUPERBALL, ACTION_ZAPPER,   ACTION_MAGICWALL,
    ACTION_DIRTMOVER, ACTION_DEBRIS,    ACTION_LIGHTNING,
};

CameraInterest g_interest;

} // namespace

int Game::CollectCameraTargets(int out[2]) const
{
    const int current = currentTank();
    const WEAPLIST_STRUCT* weapon = nullptr;
    if (const Tank* tank = currentTankPtr())
        weapon = playerWeapon(playerRecord(current), tank->m_weaponNumber);
    const bool trackShooter = weapon && weapon->easingTrackCurrentTank;
    const Tank* focus = !Records().shotInProgress || trackShooter ? getTank(current) : getTank(current == 0 ? 1 : 0);
    const double fx = focus ? focus->m_x : 0;
    const double fy = focus ? focus->m_y : 0;

    g_interest.Begin(fx, fy);
    g_interest.AddWeighted(1, fx, fy);
    if (trackShooter)
        g_interest.AddWeighted(1, fx, fy);
    for (int kind : kFollowedKinds)
        if (auto points = getActionClass(kind).cameraPoints)
            points(g_interest);

    double sum = 0, sx = 0, sy = 0;
    for (const CameraPoint& p : g_interest.Points()) {
        sum += p.weight;
        sx += p.weight * p.x;
        sy += p.weight * p.y;
    }
    out[0] = sum != 0 ? int(sx / sum) : int(fx);
    out[1] = sum != 0 ? int(sy / sum) : int(fy);
    return g_interest.Count();
}

int Game::GetCameraTarget(int out[2]) const
{
    if (!Records().shotInProgress)
        return 1;
    CollectCameraTargets(out);
    return 0;
}
