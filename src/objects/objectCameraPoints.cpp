// The camera points of the classes whose live lists are reachable from here; the others
// (fire, zapper, magic wall, dirt mover, debris) add theirs beside their own lists.
#include "objectCameraPoints.h"

#include "objects/projectiles/Bullet.h"
#include "objects/projectiles/Cruiser.h"
#include "objects/dirt/Dirtball.h"
#include "objects/blasts/Explosion.h"
#include "objects/blasts/KVLightning.h"
#include "objects/blasts/Shrapnel.h"
#include "objects/projectiles/SuperBall.h"
#include "objects/projectiles/Tracer.h"

#include "weapons/CameraInterest.h"

#include <cstdint>

namespace {

// Objects that a record marks as not to be followed are skipped; the others weigh
// scale x w + base.
template <class Cls>
void addTrackedObjects(Cls& cls, CameraInterest& interest, double scale, double base)
{
    cls.ForEachLive([&](const auto& o) {
        if (!cls.RecordOf(o).easingDoNotTrackFlag)
            interest.Add(o.m_x, o.m_y, scale, base);
    });
}

} // namespace

void bulletCameraPoints(CameraInterest& interest)
{
    BulletClass& cls = bulletClass();
    cls.ForEachLive([&](const Bullet& b) {
        const BULLET_STRUCT& r = cls.RecordOf(b);
        if (!r.easingDoNotTrackFlag && r.easingWeight > 0)
            interest.Add(b.m_x, b.m_y, b.m_x, b.m_y, 2, 10, r.easingWeight);
    });
}

void explosionCameraPoints(CameraInterest& interest)
{
    auto& cls = explosionClass();
    cls.ForEachLive([&](const Explosion& e) {
        if (!cls.RecordOf(e).easingDoNotTrackFlag)
            interest.Add(e.m_x, e.m_y, e.m_hitTanks.empty() ? 1 : 5, 10);
    });
}

void cruiserCameraPoints(CameraInterest& interest)
{
    addTrackedObjects(cruiserClass(), interest, 2, 10);
}

void dirtballCameraPoints(CameraInterest& interest)
{
    addTrackedObjects(dirtballClass(), interest, 2, 10);
}

void shrapnelCameraPoints(CameraInterest& interest)
{
    addTrackedObjects(shrapnelClass(), interest, 2, 10);
}

void tracerCameraPoints(CameraInterest& interest)
{
    tracerClass().ForEachLive([&](const Tracer& t) { interest.Add(t.m_x, t.m_y, 3, 30); });
}

void superBallCameraPoints(CameraInterest& interest)
{
    addTrackedObjects(superBallClass(), interest, 3, 30);
}

void lightningCameraPoints(CameraInterest& interest)
{
    LightningClass& cls = lightningClass();
    cls.ForEachLive([&](const KVLightning& l) {
        if (cls.RecordOf(l).easingWeight > 0)
            interest.Add(l.m_spawnPoint.x, l.m_spawnPoint.y, 2, 10);
    });
}
