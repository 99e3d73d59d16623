/*
 * Shows timed text labels. CreateTracer adopts the record and starts the countdown, DoTracers runs
 * it down through moveTracer between two script hooks, and DrawTracers paints the labels still in
 * mode 1. All of them share the tracers list, and installTracers connects them to the action
 * table.
 */
#include "Tracer.h"
#include "objects/objectCameraPoints.h"

#include "art/GameFonts.h"
#include "core/StateHash.h"
#include "core/math/exactMath.h"
#include "game/match/gameApi.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "text/fonts/TTFont.h"
#include "weapons/triggers/triggers.h"

#include <cmath>

namespace {

TracerClass tracers("TRACER", "TRACER:", ACTION_TRACER, &Tracer::m_tracerStruct);

// The late hook comes before the final mode test, so a script can still react to, or undo, the end
// of the countdown.
void moveTracer(Tracer& t, double deltaTime)
{
    tracers.CallHook(t, WEAPON_HOOK_DO, deltaTime);
    if (t.m_mode == 1) {
        t.m_displayTime -= deltaTime;
        // A label with a display time of 0 ends on its first step of positive length, because the
        // time is taken off before the test.
        if (t.m_displayTime < 0)
            t.m_mode = 0;
    }
    tracers.CallHook(t, WEAPON_HOOK_LATEDO, deltaTime);
    if (t.m_mode == 0)
        tracers.WindUp(t);
}

void hashTracers(StateHash& hash)
{
    tracers.HashObjects(hash, [](StateHash& h, const Tracer& t) {
        h.AddI32(t.m_mode);
        h.AddText(t.m_tracerStruct.text);
        for (double v : {t.m_x, t.m_y, t.m_displayTime})
            h.AddDouble(v);
    });
}

} // namespace

TracerClass& tracerClass()
{
    return tracers;
}

const char* loadTracerConfig(const char* text, const char* name)
{
    static const std::vector<SectionKey<TRACER_STRUCT>> keys = {
        lineKey("TEXT:", &TRACER_STRUCT::text),
        realKey("DISPLAY_TIME:", &TRACER_STRUCT::displayTime),
    };
    // No defaults function is needed here, hence the null last argument.
    return tracers.ReadSection(text, name, keys, nullptr);
}

void CreateTracer(int tank, TRACER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers)
{
    const double radians = angle / 180 * 3.1415927;
    Tracer* t = tracers.Create(parentSerial);
    t->m_mode = 1;
    t->m_x = x;
    t->m_y = y;
    t->m_x2 = x2;
    t->m_y2 = y2;
    // Stored for scripts only, as moveTracer never applies it. Power is the speed itself, without
    // the offset and factor used for super balls.
    t->m_vx = exactCos(radians) * power;
    t->m_vy = exactSin(radians) * power;
    t->m_tank = tank;
    t->m_ax = registers.ax;
    t->m_bx = registers.bx;
    t->m_cx = registers.cx;
    t->m_dx = registers.dx;
    tracers.Adopt(*t, *record);
    tracers.CallHook(*t, WEAPON_HOOK_INIT);
    // Read after the INIT hook from the tracer's own record, so a script may change the time
    // there; BEGIN can still adjust m_displayTime directly.
    t->m_displayTime = t->m_tracerStruct.displayTime;
    tracers.CallHook(*t, WEAPON_HOOK_BEGIN);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoTracers(double deltaTime)
{
    cp_assertGameThread("DoTracers");
    // A mode other than 0 and 1, set by a script, only stops the countdown; the label is
    // still ended by a script that sets 0, as any other.
    tracers.Step(deltaTime, moveTracer, [](const Tracer& t) { return t.m_mode == 0; });
}

void ResetTracers()
{
    cp_assertGameThread("ResetTracers");
    tracers.RemoveAll();
}

std::string tracerLabel(const Tracer& tracer)
{
    return std::string(tracer.m_tracerStruct.text) + "\xC2\xB0";
}

// Each shown label is centred on its point in the 13-point game font, in screen pixels.
void DrawTracers()
{
    cp_assertGameThread("DrawTracers");
    // This font object is shared with other users, so the state changed for the labels matters
    // beyond this function.
    TTFont& font = getGameFonts().font13;
    tracers.ForEachLive([&](const Tracer& t) {
        if (t.m_mode != 1)
            return;
        cp_3d_setBlendMode(1);
        const std::string label = tracerLabel(t);
        // The reset must come before the settings below, and the height is measured after them, on
        // the full label with its degree sign.
        font.ResetDrawState();
        font.SetJustification(2);
        font.SetVirtualCoordinates(0);
        const double h = font.StringHeight(label.c_str());
        const double sx = terrainToScreenX(t.m_x), sy = terrainToScreenY(t.m_y);
        // Half the height is taken off to centre vertically: sy 200 and h 14 draw at 193. The
        // label goes through "%s" so that a percent sign in its text is not read as a format.
        font.Drawf(int(sx), int(sy - h / 2), "%s", label.c_str());
    });
    // Turns virtual coordinates back on for the font's next user, even when no label was drawn.
    font.SetVirtualCoordinates(1);
}

void installTracers()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateTracer(tank, static_cast<TRACER_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                     REGISTERS{ax, bx, cx, dx});
    };
    // Loads the sound ahead of time through the same flag and handle that CreateTracer later
    // plays.
    cls.cacheSounds = [](void* record, int) {
        auto* r = static_cast<TRACER_STRUCT*>(record);
        cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
    };
    cls.loadConfig = loadTracerConfig;
    cls.freeConfigs = [] { tracers.FreeRecords(); };
    cls.active = [] { return tracers.Active(); };
    cls.step = DoTracers;
    cls.reset = ResetTracers;
    cls.clear = ResetTracers;
    cls.exportScripting = exportTracerScripting;
    cls.registerGlobals = registerTracerGlobals;
    cls.hashState = hashTracers;
    cls.cameraPoints = tracerCameraPoints;
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawTracers();
    };
    setActionClass(ACTION_TRACER, cls);
}
