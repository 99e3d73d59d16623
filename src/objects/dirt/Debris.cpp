/*
 * Stamps a dirt picture and a colour picture onto the terrain through a circle that widens step by
 * step. CreateDebris turns angle and power into a velocity, and InitDebris settles placement, crop
 * rectangle and timing once. DoDebris then runs moveDebris, which grows m_radius and calls
 * stampPass; that builds the new ring in the crop mask, has filterCropMask check it against the
 * terrain and maps both pictures through it. m_mode is 1 while the circle grows and 0 once the
 * debris is finished. The list, the records and the script hooks go through one shared class
 * object.
 */
#include "Debris.h"
#include "objects/objectCameraPoints.h"

#include "objects/WeaponObjectScripting.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "graphics/raster/primitives8.h"
#include "graphics/raster/quadMap.h"
#include "platform/cp_log.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The last argument tells the class where a debris keeps its own settings; InitDebris reads them
// from there after Adopt.
WeaponObjectClass<Debris, DEBRIS_STRUCT> debris("DEBRIS", "DEBRIS:", ACTION_DEBRIS, &Debris::m_debrisStruct);

// Handed to ReadSection as the starting values of a record. A colour of four ones becomes 255 in
// each channel when stamped, and a renderFPS of 15 means one pass about every 0.067 seconds.
void setDefaults(DEBRIS_STRUCT& record)
{
    record.color = Color{1, 1, 1, 1};
    record.dirtIndex = 128;
    record.renderFPS = 15;
}

// The image of a list at a frame; null (logged) for a frame outside the images loaded.
const Image* selectImage(const DEBRIS_STRUCT& record, bool flag, Image* const* list, int32_t count, int32_t frame,
                         const char* what)
{
    if (!flag)
        return nullptr;
    // The frame is held against the count and against the array's capacity, and the slot itself
    // may still be null. A null result is no failure for the debris: setQuad stores it and
    // stampPass skips that picture.
    if (frame < 0 || frame >= count || frame >= DEBRIS_MAX_IMAGES || !list[frame]) {
        cp_log("DEBRIS \"%s\": %s frame %d is not one of its %d images; it is not stamped\n", record.name, what,
               int(frame), int(count));
        return nullptr;
    }
    return list[frame];
}

// A point (u, v) about the centre, turned, scaled and moved onto the debris, truncated.
IntPoint place(const Debris& d, double u, double v)
{
    const double theta = d.m_angle * 3.141592653589793 / 180;
    const double c = exactCos(theta), s = exactSin(theta);
    // The cast cuts towards zero, so 10.9 becomes 10 and -0.5 becomes 0. Corners can thus land up
    // to a pixel inwards, which is why InitDebris widens its rectangle.
    return IntPoint{int32_t(d.m_scale * (u * c - v * s) + d.m_x), int32_t(d.m_scale * (u * s + v * c) + d.m_y)};
}

// At a right angle the corners follow the first one exactly, so an image keeps its size.
void snapRightAngles(const Debris& d, DebrisQuad& quad)
{
    // The angle is rounded to whole degrees first, so 89.6 is treated as 90. The remainder turns a
    // rounded 360 back into 0.
    int r = int(std::lround(wrapDegrees(d.m_angle))) % 360;
    const IntPoint p = quad.dest[0];
    // Distances run from first to last pixel, hence the -1. An image 10 wide centred on x = 100
    // has its first corner at 95; place would put the next at 105, but 95 + 9 = 104 covers exactly
    // ten pixels.
    const double dw = (quad.image->width - 1) * d.m_scale, dh = (quad.image->height - 1) * d.m_scale;
    auto at = [&p](double dx, double dy) { return IntPoint{int32_t(p.x + dx), int32_t(p.y + dy)}; };
    switch (r) {
    case 0: quad.dest[1] = at(dw, 0), quad.dest[2] = at(dw, dh), quad.dest[3] = at(0, dh); break;
    // After a quarter turn the width runs down and the height runs to the left, so dw moves y and
    // dh moves x with its sign turned.
    case 90: quad.dest[1] = at(0, dw), quad.dest[2] = at(-dh, dw), quad.dest[3] = at(-dh, 0); break;
    case 180: quad.dest[1] = at(-dw, 0), quad.dest[2] = at(-dw, -dh), quad.dest[3] = at(0, -dh); break;
    case 270: quad.dest[1] = at(0, -dw), quad.dest[2] = at(dh, -dw), quad.dest[3] = at(dh, 0); break;
    default: break;
    }
}

void setQuad(const Debris& d, DebrisQuad& quad, const Image* image)
{
    // Stored even when null, since stampPass tests this pointer before it touches the corners.
    quad.image = image;
    if (!image)
        return;
    const int w = image->width, h = image->height;
    // Source and destination corners go round in the same order: top left, top right, bottom
    // right, bottom left. Changing one order alone would twist or mirror the picture.
    quad.source[0] = {0, 0};
    quad.source[1] = {w - 1, 0};
    quad.source[2] = {w - 1, h - 1};
    quad.source[3] = {0, h - 1};
    const double hw = w / 2.0, hh = h / 2.0;
    quad.dest[0] = place(d, -hw, -hh);
    quad.dest[1] = place(d, hw, -hh);
    quad.dest[2] = place(d, hw, hh);
    quad.dest[3] = place(d, -hw, hh);
    snapRightAngles(d, quad);
}

// The crop mask keeps the pixels of the ring that the record's filter allows over the terrain.
void filterCropMask(Debris& d)
{
    const DEBRIS_STRUCT& record = d.m_debrisStruct;
    Image& crop = d.cropMask;
    // With neither fill flag set there is no filter, and the whole crop rectangle is opened,
    // overwriting the ring. The pictures then appear whole at the first pass instead of widening.
    if (!record.fillDirtFlag && !record.fillAirFlag) {
        fillRect8(crop.pixels, crop.pitch, 0, 0, crop.width - 1, crop.height - 1, 255);
        return;
    }
    const Image& mask = *weaponTerrain().mask;
    const int32_t only = record.fillDirtOnlyThisIndex;
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x) {
            uint8_t& cell = crop.pixels[y * crop.pitch + x];
            if (!cell)
                continue;
            // Crop cells are counted from the crop's corner, so the corner is added to reach the
            // terrain cell. InitDebris has clipped the rectangle to the terrain, which keeps this
            // index inside the mask.
            const uint8_t dirt = mask.pixels[(y + d.m_cropMaskY) * mask.pitch + x + d.m_cropMaskX];
            bool keep;
            // The flags name what may be covered. With fillDirtOnlyThisIndex at 5, the dirt flag
            // alone keeps cells of 5, both flags keep air and 5, and a cell of 7 is dropped each
            // time. The air flag alone ignores the index, and an index of 0 stands for dirt of
            // whatever kind.
            if (!record.fillDirtFlag)
                keep = dirt == 0;
            else if (!record.fillAirFlag)
                keep = only == 0 ? dirt != 0 : dirt == only;
            else
                keep = only == 0 || dirt == 0 || dirt == only;
            if (!keep)
                cell = 0;
        }
}

void stampPass(Debris& d)
{
    const DEBRIS_STRUCT& record = d.m_debrisStruct;
    const WeaponTerrain& terrain = weaponTerrain();
    // Takes off one period per pass rather than clearing the sum, so time left over counts towards
    // the next pass.
    d.m_renderAccumulator -= d.m_renderTime;
    Image& crop = d.cropMask;
    // The centre in crop coordinates: m_x = 100.7 with the crop starting at 90 gives 10.
    const int cx = int(d.m_x - d.m_cropMaskX), cy = int(d.m_y - d.m_cropMaskY);
    const ClipRect cropClip{0, 0, crop.width - 1, crop.height - 1};
    // The order makes the ring: the full disc is set first, then the part already stamped is
    // cleared from it. With lastRadius 4 and m_radius 7 the cells beyond 4 up to 7 remain.
    // lastRadius may move on only after both fills.
    fillCircle8(crop.pixels, crop.pitch, cropClip, cx, cy, d.m_radius, 255);
    fillCircle8(crop.pixels, crop.pitch, cropClip, cx, cy, d.lastRadius, 0);
    d.lastRadius = d.m_radius;
    // Has to come before the dirt is mapped, because it reads the same terrain mask that the
    // mapping writes.
    filterCropMask(d);

    const ClipRect clip{0, 0, terrain.Width() - 1, terrain.Height() - 1};
    QuadMapMask mask;
    mask.pixels = crop.pixels;
    mask.pitch = crop.pitch;
    mask.width = crop.width;
    mask.height = crop.height;
    // The pictures are placed in terrain coordinates but the mask starts at the crop's corner, so
    // the corner is taken off: terrain column 95 is mask column 5 when the crop starts at 90.
    mask.offsetX = -d.m_cropMaskX;
    mask.offsetY = -d.m_cropMaskY;
    // Reads through quad.image without a test, so it may be called only behind the null checks
    // below.
    auto sourceOf = [](const DebrisQuad& quad) {
        QuadMapSource source;
        source.pixels = quad.image->pixels;
        source.pitch = quad.image->pitch;
        source.width = quad.image->width;
        source.height = quad.image->height;
        std::copy(quad.source, quad.source + 4, source.corners);
        return source;
    };
    // The dirt picture is read as one byte per pixel, so a picture of another depth is passed
    // over. The index is cut to a byte as well: 256 would be written as 0.
    if (d.dirtQuad.image && d.dirtQuad.image->format.bitsPerPixel == 8)
        mapQuadIndex8(terrain.mask->pixels, terrain.mask->pitch, d.dirtQuad.dest, sourceOf(d.dirtQuad),
                      uint8_t(record.dirtIndex), mask, clip);
    if (d.colorQuad.image && terrain.image && terrain.image->pixels &&
        d.colorQuad.image->format.bitsPerPixel == terrain.image->format.bitsPerPixel) {
        // Scales a channel from 0..1 to a byte: 0.5 gives 127, and 2 is held at 255 instead of
        // wrapping round.
        auto byte = [](double c) { return uint8_t(std::clamp(int(c * 255), 0, 255)); };
        const uint8_t colour[4] = {byte(record.color.r), byte(record.color.g), byte(record.color.b),
                                   byte(record.color.a)};
        mapQuadColor32(terrain.image->pixels, terrain.image->pitch, terrain.image->format, d.colorQuad.dest,
                       sourceOf(d.colorQuad), colour, mask, clip);
    }
    // Comes after both mappings so that the refreshed area includes what they have just written.
    updateTerrainBackground(d.m_cropMaskX, d.m_cropMaskY, d.m_cropMaskWidth, d.m_cropMaskHeight);
    // moveDebris sets m_mode to 0 before the last pass, so the dirt is marked for falling once,
    // when the picture is complete, and not while rings are still being added.
    if (d.m_mode == 0 && record.dirtFallFlag)
        markDirtZone(d.m_cropMaskClipRect.left, d.m_cropMaskClipRect.top, d.m_cropMaskClipRect.right,
                     d.m_cropMaskClipRect.bottom, true);
}

void moveDebris(Debris& d, double deltaTime)
{
    // Runs before m_mode is looked at, so a script that changes the mode here affects this very
    // step.
    debris.CallHook(d, WEAPON_HOOK_DO, deltaTime);
    if (d.m_mode == 1) {
        bool finished = false;
        d.m_radiusAccumulator += deltaTime;
        // Time is saved up and spent in whole periods. With a period of 0.25 a step of 0.6 grows
        // the radius by two and carries 0.1 over. A period of 0 still ends, because the radius
        // reaches its total.
        while (d.m_radiusAccumulator >= d.m_radiusTime) {
            d.m_radiusAccumulator -= d.m_radiusTime;
            if (++d.m_radius >= d.m_totalRadius) {
                d.m_radius = d.m_totalRadius;
                d.m_mode = 0;
                finished = true;
                break;
            }
        }
        d.m_renderAccumulator += deltaTime;
        // A finished circle is stamped even if no render period has passed; otherwise its
        // outermost ring would be lost when the debris is removed.
        if (finished || d.m_renderAccumulator >= d.m_renderTime) {
            for (int pass = 0;; ++pass) {
                // Bounds the catching up after a long step and drops the remaining backlog.
                // Without it a render period of 0, which a script can set, would keep the test
                // below true for ever.
                if (pass == MAX_DEBRIS_PASSES_PER_STEP) {
                    d.m_renderAccumulator = 0;
                    break;
                }
                stampPass(d);
                if (d.m_mode == 0 || !(d.m_renderAccumulator >= d.m_renderTime))
                    break;
            }
        }
    }
    debris.CallHook(d, WEAPON_HOOK_LATEDO, deltaTime);
    // Also catches debris that InitDebris put at mode 0 for lying outside the terrain. It comes
    // after the late hook, so a script still sees the debris once before it is wound up.
    if (d.m_mode == 0)
        debris.WindUp(d);
}

// Seconds per unit of a rate; a rate of 0 never comes. A negative rate is taken as 0.
double periodOf(const DEBRIS_STRUCT& record, double rate, const char* what)
{
    // A negative period would make the accumulator tests in moveDebris true at once, so the rate
    // is raised to 0 first.
    if (rate < 0) {
        cp_log("DEBRIS \"%s\": a %s of %g is taken as 0\n", record.name, what, rate);
        rate = 0;
    }
    // Dividing by a floating-point 0 gives infinity, which no accumulator reaches and which
    // InitDebris tests for. At a RENDER_FPS of 0 just the finishing pass is stamped.
    return (1000 / rate) / 1000;
}

void InitDebris(Debris& d, int tank, const DEBRIS_STRUCT& record, double x, double y, double x2, double y2,
                double vx, double vy, REGISTERS registers)
{
    d.m_mode = 1;
    d.m_x = x;
    d.m_y = y;
    d.m_x2 = x2;
    d.m_y2 = y2;
    d.m_vx = vx;
    d.m_vy = vy;
    d.m_tank = tank;
    d.m_ax = registers.ax;
    d.m_bx = registers.bx;
    d.m_cx = registers.cx;
    d.m_dx = registers.dx;
    debris.Adopt(d, record);
    // A reference and not a second copy, so settings that the init hook changes are the ones read
    // below.
    const DEBRIS_STRUCT& copy = d.m_debrisStruct;
    d.m_angle = 0;
    if (copy.rotateFlag)
        d.m_angle = exactAtan2(d.m_vy, d.m_vx) * 180 / 3.1415927;
    // Comes second on purpose: a forced angle wins over the flight direction when both flags are
    // set.
    if (copy.forceAngleFlag)
        d.m_angle = copy.forceAngle;
    d.m_scale = copy.forceScaleFlag ? copy.forceScale : 1;
    // Angle and scale are already set and nothing is placed yet, so a script can still alter
    // either, or the frames, and the corners and crop below follow.
    debris.CallHook(d, WEAPON_HOOK_INIT);

    setQuad(d, d.colorQuad,
            selectImage(copy, copy.colorAlphaImageFlag, copy.colorAlphaImageList, copy.totalColorAlphaImageCount,
                        copy.colorAlphaImageFrame, "colour-alpha"));
    setQuad(d, d.dirtQuad,
            selectImage(copy, copy.dirtMaskImageFlag, copy.dirtMaskImageList, copy.totalDirtMaskImageCount,
                        copy.dirtMaskImageFrame, "dirt-mask"));
    int w = 0, h = 0;
    // The crop has to hold both pictures, so it takes the larger width and the larger height even
    // if they come from different ones. With no picture both stay 0 and the corners fall on one
    // point.
    for (const DebrisQuad* quad : {&d.colorQuad, &d.dirtQuad})
        if (quad->image) {
            w = std::max(w, quad->image->width);
            h = std::max(h, quad->image->height);
        }
    const IntPoint corners[4] = {place(d, -w / 2.0, -h / 2.0), place(d, w / 2.0, -h / 2.0),
                                 place(d, w / 2.0, h / 2.0), place(d, -w / 2.0, h / 2.0)};
    RECT rect{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const IntPoint& p : corners) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    rect.left -= 1;
    rect.top -= 1;
    rect.right += 1;
    rect.bottom += 1;
    const WeaponTerrain& terrain = weaponTerrain();
    const int tw = terrain.Width(), th = terrain.Height();
    d.m_cropMaskClipRect = rect;
    if (tw > 0 && th > 0 && rectsOverlap(rect.left, rect.top, rect.right, rect.bottom, 0, 0, tw - 1, th - 1)) {
        // Both edges belong to the rectangle, hence the + 1 in the sizes: 90 to 99 is 10 wide.
        // Clipping before the crop mask is created keeps later terrain reads and writes in range.
        rect = RECT{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, tw - 1),
                    std::min(rect.bottom, th - 1)};
        d.m_cropMaskClipRect = rect;
        d.m_cropMaskX = rect.left;
        d.m_cropMaskY = rect.top;
        d.m_cropMaskWidth = rect.right - rect.left + 1;
        d.m_cropMaskHeight = rect.bottom - rect.top + 1;
        d.cropMask.CreateDefault(d.m_cropMaskWidth, d.m_cropMaskHeight);
        fillRect8(d.cropMask.pixels, d.cropMask.pitch, 0, 0, d.m_cropMaskWidth - 1, d.m_cropMaskHeight - 1, 0);
    } else {
        // Nothing of the debris touches the terrain, so no crop mask is made and the mode keeps
        // moveDebris from stamping.
        d.m_mode = 0;
    }
    double total = copy.maxRadiusFlag
                       ? double(copy.maxRadius)
                       : std::trunc((distanceF(corners[0].x, corners[0].y, corners[2].x, corners[2].y) + 4) * 0.5);
    if (total > MAX_DEBRIS_RADIUS) {
        cp_log("DEBRIS \"%s\": a final radius of %g is cut to %d\n", copy.name, total, int(MAX_DEBRIS_RADIUS));
        total = MAX_DEBRIS_RADIUS;
    }
    // The limit is applied while the value is still a double, because converting one too large for
    // an int32_t is undefined.
    d.m_totalRadius = int32_t(total);
    d.m_radius = std::min(d.m_totalRadius, copy.startingRadius);
    d.m_radiusTime = periodOf(copy, copy.radiusFPS, "RADIUS_FPS");
    // A ring that never grows would keep the shot alive for ever: it takes its final radius
    // in the first step instead.
    if (!(d.m_radiusTime < std::numeric_limits<double>::infinity())) {
        cp_log("DEBRIS \"%s\": the ring never grows at a RADIUS_FPS of 0; it is stamped whole at once\n", copy.name);
        // One short of the total, so the first increment in moveDebris finishes the circle: 26
        // becomes 27 of 27. The period of 0 below lets that happen in the very next step.
        d.m_radius = std::max(d.m_radius, d.m_totalRadius - 1);
        d.m_radiusTime = 0;
    }
    d.m_renderTime = periodOf(copy, copy.renderFPS, "RENDER_FPS");
    d.m_radiusAccumulator = d.m_renderAccumulator = 0;
    // The first ring starts from the centre, so a startingRadius of 10 is covered as a disc in the
    // first pass.
    d.lastRadius = 0;
    debris.CallHook(d, WEAPON_HOOK_BEGIN);
}

void cacheDebrisSounds(void* record, int)
{
    const auto* r = static_cast<const DEBRIS_STRUCT*>(record);
    cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
}

void exportDebris(lua_State* L)
{
    using R = DEBRIS_STRUCT;
    bindObjectRecord<R>(L, "DEBRIS_STRUCT")
        .property("radiusFPS", &R::radiusFPS)
        .property("startingRadius", &R::startingRadius)
        .property("maxRadiusFlag", &R::maxRadiusFlag)
        .property("maxRadius", &R::maxRadius)
        .property("dirtMaskImageFlag", &R::dirtMaskImageFlag)
        .readonly("totalDirtMaskImageCount", &R::totalDirtMaskImageCount)
        .property("dirtMaskImageFrame", &R::dirtMaskImageFrame)
        .property("colorAlphaImageFlag", &R::colorAlphaImageFlag)
        .readonly("totalColorAlphaImageCount", &R::totalColorAlphaImageCount)
        .property("colorAlphaImageFrame", &R::colorAlphaImageFrame)
        .property("rotateFlag", &R::rotateFlag)
        .property("forceAngleFlag", &R::forceAngleFlag)
        .property("forceAngle", &R::forceAngle)
        .property("forceScaleFlag", &R::forceScaleFlag)
        .property("forceScale", &R::forceScale)
        .property("color", &R::color)
        .property("dirtIndex", &R::dirtIndex)
        .property("fillDirtFlag", &R::fillDirtFlag)
        .property("fillDirtOnlyThisIndex", &R::fillDirtOnlyThisIndex)
        .property("fillAirFlag", &R::fillAirFlag)
        .property("dirtFallFlag", &R::dirtFallFlag)
        .property("renderFPS", &R::renderFPS)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    using D = Debris;
    // The crop values are read-only because the stamping indexes the crop mask and the terrain
    // with them; a script that moved them would send those accesses out of bounds.
    bindLiveObject(L, "Debris", debris, "m_debrisStruct", &D::m_debrisStruct)
        .method("GetAngle", &D::GetAngle)
        .method("GetPower", &D::GetPower)
        .property("m_mode", &D::m_mode)
        .property("m_x", &D::m_x)
        .property("m_y", &D::m_y)
        .property("m_x2", &D::m_x2)
        .property("m_y2", &D::m_y2)
        .property("m_vx", &D::m_vx)
        .property("m_vy", &D::m_vy)
        .property("m_tank", &D::m_tank)
        .property("m_ax", &D::m_ax)
        .property("m_bx", &D::m_bx)
        .property("m_cx", &D::m_cx)
        .property("m_dx", &D::m_dx)
        .property("m_angle", &D::m_angle)
        .property("m_scale", &D::m_scale)
        .property("m_totalRadius", &D::m_totalRadius)
        .property("m_radius", &D::m_radius)
        .property("m_radiusTime", &D::m_radiusTime)
        .property("m_radiusAccumulator", &D::m_radiusAccumulator)
        .readonly("m_cropMaskClipRect", &D::m_cropMaskClipRect)
        .readonly("m_cropMaskX", &D::m_cropMaskX)
        .readonly("m_cropMaskY", &D::m_cropMaskY)
        .readonly("m_cropMaskWidth", &D::m_cropMaskWidth)
        .readonly("m_cropMaskHeight", &D::m_cropMaskHeight)
        .property("m_renderTime", &D::m_renderTime)
        .property("m_renderAccumulator", &D::m_renderAccumulator);
}

void registerDebrisGlobals(lua_State* L)
{
    registerObjectListGlobals(L, debris, ObjectListNames{"Debris", "Debris"}, CreateDebris);
}

// Feeds the values that change while the circle grows, plus the position. The order is part of the
// result, as two runs are compared by the same sequence.
void hashDebris(StateHash& hash)
{
    debris.HashObjects(hash, [](StateHash& h, const Debris& d) {
        h.AddI32(d.m_mode);
        h.AddI32(d.m_radius);
        h.AddI32(d.lastRadius);
        for (double v : {d.m_x, d.m_y, d.m_radiusAccumulator, d.m_renderAccumulator})
            h.AddDouble(v);
    });
}

} // namespace

double Debris::GetAngle() const
{
    // Works back from the velocity, so it follows changes a script makes to m_vx and m_vy. The
    // result lies between -180 and 180: a launch at 270 reads as about -90.
    return exactAtan2(m_vy, m_vx) * 180 / 3.1415927;
}

double Debris::GetPower() const
{
    // Undoes speed = 0.11 * power + 1.1, so a speed of 12.1 reads as 100. CreateDebris uses its
    // power directly as the speed, so this does not return the number passed there. An exact 0 is
    // replaced by a tiny value.
    const double power = (std::sqrt(m_vx * m_vx + m_vy * m_vy) - 1.1) / 0.11;
    return power == 0 ? 0.0001 : power;
}

const char* loadDebrisConfig(const char* text, const char* name)
{
    using R = DEBRIS_STRUCT;
    // Built at the first call and kept for later ones. Each entry ties a keyword to the field it
    // fills.
    static const std::vector<SectionKey<R>> keys = {
        realKey("RADIUS_FPS:", &R::radiusFPS),
        integerKey("STARTING_RADIUS:", &R::startingRadius),
        flagKey("MAX_RADIUS_FLAG:", &R::maxRadiusFlag),
        integerKey("MAX_RADIUS:", &R::maxRadius),
        {"DIRT_MASK_IMAGE_LIST:",
         [](SectionReader& r, R& record) {
             // The flag has no keyword of its own: it follows from whether the list was read, and
             // the count is filled by the same call.
             record.dirtMaskImageFlag = r.ReadImageList("DIRT_MASK_IMAGE_LIST:", record.dirtMaskImageList,
                                                        DEBRIS_MAX_IMAGES, record.totalDirtMaskImageCount);
         }},
        integerKey("DIRT_MASK_IMAGE_FRAME:", &R::dirtMaskImageFrame),
        {"COLOR_ALPHA_IMAGE_LIST:",
         [](SectionReader& r, R& record) {
             record.colorAlphaImageFlag = r.ReadImageList("COLOR_ALPHA_IMAGE_LIST:", record.colorAlphaImageList,
                                                          DEBRIS_MAX_IMAGES, record.totalColorAlphaImageCount);
         }},
        integerKey("COLOR_ALPHA_IMAGE_FRAME:", &R::colorAlphaImageFrame),
        flagKey("ROTATE_FLAG:", &R::rotateFlag),
        flagKey("FORCE_ANGLE_FLAG:", &R::forceAngleFlag),
        realKey("FORCE_ANGLE:", &R::forceAngle),
        flagKey("FORCE_SCALE_FLAG:", &R::forceScaleFlag),
        realKey("FORCE_SCALE:", &R::forceScale),
        {"COLOR:",
         [](SectionReader& r, R& record) {
             r.Next();
             // NONE is tested first, so it leaves the colour alone without being reported as a
             // fault.
             if (!r.TokenIs("NONE") && !record.color.Parse(r.Token()))
                 r.Fault("COLOR: \"%s\" is not a colour; the value is kept", r.Token());
         }},
        integerKey("DIRT_INDEX:", &R::dirtIndex),
        flagKey("FILL_DIRT_FLAG:", &R::fillDirtFlag),
        integerKey("FILL_DIRT_ONLY_THIS_INDEX:", &R::fillDirtOnlyThisIndex),
        flagKey("FILL_AIR_FLAG:", &R::fillAirFlag),
        flagKey("DIRT_FALL_FLAG:", &R::dirtFallFlag),
        realKey("RENDER_FPS:", &R::renderFPS),
        flagKey("EASING_DO_NOT_TRACK:", &R::easingDoNotTrackFlag),
    };
    return debris.ReadSection(text, name, keys, setDefaults);
}

void CreateDebris(int tank, DEBRIS_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers)
{
    const double radians = angle * 3.1415927 / 180;
    Debris* d = debris.Create(parentSerial);
    // The record is dereferenced here and below, so it must not be null. The sound follows the
    // caller's record, not the debris's own settings that hooks may have changed.
    InitDebris(*d, tank, *record, x, y, x2, y2, exactCos(radians) * power, exactSin(radians) * power, registers);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoDebris(double deltaTime)
{
    debris.Step(deltaTime, moveDebris, [](const Debris& d) { return d.m_mode == 0; });
}

void ResetDebris()
{
    debris.RemoveAll();
}

int totalDebris()
{
    return debris.Count();
}

Debris* getDebris(int n)
{
    // The empty list is handled here, before At is asked for a position.
    return debris.Live().empty() ? nullptr : debris.At(n);
}

void debrisCameraPoints(CameraInterest& interest)
{
    debris.ForEachLive([&](const Debris& d) {
        if (!d.m_debrisStruct.easingDoNotTrackFlag)
            interest.Add(d.m_x, d.m_y, 2, 10);
    });
}

void installDebris()
{
    // No draw function is set: debris shows only through the terrain it has changed.
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateDebris(tank, static_cast<DEBRIS_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                     REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = cacheDebrisSounds;
    cls.loadConfig = loadDebrisConfig;
    cls.freeConfigs = [] { debris.FreeRecords(); };
    cls.active = [] { return debris.Active(); };
    cls.step = DoDebris;
    cls.reset = ResetDebris;
    cls.clear = ResetDebris;
    cls.exportScripting = exportDebris;
    cls.registerGlobals = registerDebrisGlobals;
    cls.hashState = hashDebris;
    cls.cameraPoints = debrisCameraPoints;
    setActionClass(ACTION_DEBRIS, cls);
}
