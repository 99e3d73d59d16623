/*
 * Grows discs of dirt in the terrain tick by tick and offers them to the game as a weapon action.
 * installDirtballs hands over the callbacks; a launch reaches CreateDirtball, which fills a new
 * object and runs its first hooks. DoDirtballs then passes live balls to moveDirtball, which turns
 * elapsed time into ticks, and a tick calls growRing to paint one ring. growRing sets m_mode to 1
 * at the end of growth, and that value is what winds the ball up and marks it as done for the
 * list.
 */
#include "Dirtball.h"
#include "objects/objectCameraPoints.h"

#include "core/StateHash.h"
#include "core/math/exactMath.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"
#include "graphics/raster/ClipRect.h"
#include "graphics/images/Image.h"
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives8.h"
#include "platform/cp_app.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>

namespace {

DirtballClass dirtballs("DIRTBALL", "DIRTBALL:", ACTION_DIRTBALL, &Dirtball::m_dirtballStruct);

constexpr double TICK = 1.0 / 30;

// Blends one colour channel, with f running from 0 (low) to 1 (high). The difference is taken as
// int, so a high value below the low one works too: 100 to 50 at f = 0.5 gives 100 - 25 = 75.
uint8_t shade(uint8_t low, uint8_t high, double f)
{
    return uint8_t(int(low) + int(f * (int(high) - int(low))));
}

// How far the rays can grow and still touch the terrain: a ball whose radius lies beyond it
// ends there, so it never keeps a shot open with rings that paint nothing.
double reachOfTerrain(const Dirtball& d)
{
    // The distance to the farthest corner, plus a pixel. On an 800 by 600 terrain a ball at (100,
    // 100) has dx 700 and dy 500, so about 861.
    const double w = weaponTerrain().Width(), h = weaponTerrain().Height();
    const double dx = std::max(std::abs(d.m_x), std::abs(w - d.m_x));
    const double dy = std::max(std::abs(d.m_y), std::abs(h - d.m_y));
    return std::sqrt(dx * dx + dy * dy) + 1;
}

// One tick: the rays reach a pixel further and their tips become dirt.
void growRing(Dirtball& d)
{
    const DIRTBALL_STRUCT& r = d.m_dirtballStruct;
    // A radius of 0 or less has no fraction; its one ring takes the low colour.
    const double f = r.radius > 0 ? d.m_distance / r.radius : 0;
    // The fraction above is taken before this step, so the first ring has the plain low colour and
    // the last stays just short of the high one: with radius 10 the last f is 0.9.
    d.m_distance += 1;
    const uint8_t red = shade(r.lowColor.peRed, r.highColor.peRed, f);
    const uint8_t green = shade(r.lowColor.peGreen, r.highColor.peGreen, f);
    const uint8_t blue = shade(r.lowColor.peBlue, r.highColor.peBlue, f);

    WeaponTerrain& terrain = weaponTerrain();
    Image* mask = terrain.mask;
    Image* image = terrain.image;
    const int width = terrain.Width(), height = terrain.Height();
    if (mask && mask->pixels) {
        // The colour image has no pixels while there is no display format; the mask is the
        // match's state either way.
        const bool coloured = image && image->pixels;
        if (coloured)
            setDrawingSurface(*image);
        const ClipRect clip{0, 0, width - 1, height - 1};
        const int spikes = r.spikeCount;
        // The ray tips are spread evenly over a full turn; 4 spikes give a step of about 1.57, a
        // quarter turn. The test avoids dividing by zero, and a count of 0 or less paints nothing.
        // Too few spikes for the radius leave gaps: at distance 50 the circle is about 314 pixels
        // long.
        const double step = spikes != 0 ? 6.2831854 / spikes : 0;
        double angle = 0;
        for (int i = 0; i < d.m_dirtballStruct.spikeCount; ++i) {
            const int x = int(d.m_x + exactCos(angle) * d.m_distance);
            const int y = int(d.m_y + exactSin(angle) * d.m_distance);
            angle += step;
            // A tip may lie outside the terrain, so the read is clamped to the nearest edge pixel
            // and stays inside the mask. The mask write below uses the real position with the clip
            // rectangle.
            const uint8_t under =
                mask->pixels[std::clamp(y, 0, height - 1) * mask->pitch + std::clamp(x, 0, width - 1)];
            // Without fillDirtFlag, air alone becomes dirt; with it, solid pixels under the tips
            // are recoloured and take the new dirt index as well.
            if (under == 0 || d.m_dirtballStruct.fillDirtFlag) {
                if (coloured)
                    putPixel(x, y, red, green, blue);
                putPixel8(mask->pixels, mask->pitch, clip, x, y, uint8_t(d.m_dirtballStruct.dirtIndex));
            }
        }
    }

    // A square around the ring with a pixel to spare: at x = 100 and distance 5 it starts at 94
    // and is 12 wide, while the tips reach 105.
    const int u = int(d.m_x - d.m_distance - 1);
    const int v = int(d.m_y - d.m_distance - 1);
    const int s = int(2 * d.m_distance + 2);
    updateTerrainBackground(u, v, s, s);
    // Checked after painting, so a radius of 0 or less still lays one ring.
    if (d.m_distance >= d.m_dirtballStruct.radius || d.m_distance > reachOfTerrain(d)) {
        // The zone is given as two corners, unlike the position and size passed to
        // updateTerrainBackground.
        if (!d.m_dirtballStruct.dirtNoGravityFlag)
            markDirtZone(u, v, u + s, v + s, true);
        d.m_mode = 1;
    }
}

void moveDirtball(Dirtball& d, double deltaTime)
{
    // A ball that has already finished gets no more hooks and is not wound up a second time.
    if (d.m_mode == 1)
        return;
    // Runs before the time is added, so a script can change m_time or the accumulator and have it
    // count in this same step.
    dirtballs.CallHook(d, WEAPON_HOOK_DO, deltaTime);
    d.m_accumulator += deltaTime;
    for (int ticks = 0; d.m_accumulator > d.m_time; ++ticks) {
        // Either condition drops the gathered time instead of carrying it over. With m_time at
        // 0.0001 a step of 1 s would ask for about 10000 ticks; 1000 are run and the rest is
        // discarded.
        if (ticks == MAX_DIRTBALL_TICKS_PER_STEP || !(d.m_time > 0)) {
            // A tick of no length would never use the time up.
            d.m_accumulator = 0;
            break;
        }
        d.m_accumulator -= d.m_time;
        growRing(d);
    }
    dirtballs.CallHook(d, WEAPON_HOOK_LATEDO, deltaTime);
    // The mode is read after both hooks, so a script that sets it to 1 in one of them ends the
    // ball in this step.
    if (d.m_mode == 1)
        dirtballs.WindUp(d);
}

// Adds the mode, position and growth timing to the state hash; the registers and the record are
// not among the values.
void hashDirtballs(StateHash& hash)
{
    dirtballs.HashObjects(hash, [](StateHash& h, const Dirtball& d) {
        h.AddI32(d.m_mode);
        for (double v : {d.m_x, d.m_y, d.m_distance, d.m_time, d.m_accumulator})
            h.AddDouble(v);
    });
}

} // namespace

// The list object is local to this source, so the scripting code reaches the same instance through
// here.
DirtballClass& dirtballClass()
{
    return dirtballs;
}

const char* loadDirtballConfig(const char* text, const char* name)
{
    using D = DIRTBALL_STRUCT;
    // Built once, on the first call. DIRTFALL_FLAG is stored inverted: the text says that dirt
    // falls, while the record keeps dirtNoGravityFlag, so a true value in the text becomes false.
    static const std::vector<SectionKey<D>> keys = {
        integerKey("RADIUS:", &D::radius),
        integerKey("SPIKE_COUNT:", &D::spikeCount),
        paletteKey("LOW_COLOR:", &D::lowColor),
        paletteKey("HIGH_COLOR:", &D::highColor),
        integerKey("DIRT_INDEX:", &D::dirtIndex),
        flagKey("FILL_DIRT_FLAG:", &D::fillDirtFlag),
        invertedFlagKey("DIRTFALL_FLAG:", &D::dirtNoGravityFlag),
        flagKey("EASING_DO_NOT_TRACK:", &D::easingDoNotTrackFlag),
    };
    return dirtballs.ReadSection(text, name, keys, nullptr);
}

void CreateDirtball(int tank, DIRTBALL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                    double y2, double angle, double power, REGISTERS registers)
{
    const double radians = angle / 180 * 3.1415927;
    Dirtball* d = dirtballs.Create(parentSerial);
    d->m_mode = 0;
    d->m_x = x;
    d->m_y = y;
    d->m_x2 = x2;
    d->m_y2 = y2;
    // The angle is in degrees: 90 gives a vx near 0 and a vy equal to power. The ball itself stays
    // where it was created, as nothing in its step reads the velocity.
    d->m_vx = exactCos(radians) * power;
    d->m_vy = exactSin(radians) * power;
    d->m_tank = tank;
    d->m_ax = registers.ax;
    d->m_bx = registers.bx;
    d->m_cx = registers.cx;
    d->m_dx = registers.dx;
    dirtballs.Adopt(*d, *record);
    dirtballs.CallHook(*d, WEAPON_HOOK_INIT);
    // Growth state is set between the two hooks. What the init hook writes to these three fields
    // is overwritten here, while a tick length set by the begin hook lasts.
    d->m_distance = 0;
    d->m_time = TICK;
    d->m_accumulator = 0;
    dirtballs.CallHook(*d, WEAPON_HOOK_BEGIN);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoDirtballs(double deltaTime)
{
    cp_assertGameThread("DoDirtballs");
    // The last argument tells the list which balls are done.
    dirtballs.Step(deltaTime, moveDirtball, [](const Dirtball& d) { return d.m_mode == 1; });
}

void ResetDirtballs()
{
    cp_assertGameThread("ResetDirtballs");
    dirtballs.RemoveAll();
}

void installDirtballs()
{
    // The action table works with untyped records and four loose register values, so the lambdas
    // cast and pack them for the typed functions. No draw callback is set, because the rings are
    // already part of the terrain.
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateDirtball(tank, static_cast<DIRTBALL_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                       REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = [](void* record, int) {
        auto* r = static_cast<DIRTBALL_STRUCT*>(record);
        cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
    };
    cls.loadConfig = loadDirtballConfig;
    cls.freeConfigs = [] { dirtballs.FreeRecords(); };
    cls.active = [] { return dirtballs.Active(); };
    cls.step = DoDirtballs;
    cls.reset = ResetDirtballs;
    cls.clear = ResetDirtballs;
    cls.exportScripting = exportDirtballScripting;
    cls.registerGlobals = registerDirtballGlobals;
    cls.hashState = hashDirtballs;
    cls.cameraPoints = dirtballCameraPoints;
    setActionClass(ACTION_DIRTBALL, cls);
}
