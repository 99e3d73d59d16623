/*
 * Flies simple projectiles in a straight line until their time runs out, and plugs them into the
 * weapon framework through one shared object, probes. loadProbeConfig fills records, CreateProbe
 * launches a live probe from a record, and DoProbes moves the live ones through moveProbe and the
 * functions in Frame. installProbes has to run before the framework can reach this code by action
 * kind; uninstallProbes removes the live probes, frees the records and empties the slot.
 */
#include "Probe.h"

#include "objects/WeaponObjectScripting.h"
#include "weapons/triggers/triggers.h"

#include <cmath>

namespace {

WeaponObjectClass<Probe, PROBE_STRUCT> probes("PROBE", "BULLET:", ACTION_BULLET, &Probe::m_probeStruct);

// ReadSection gets this as its source of defaults, so a section that leaves out LIFE_TIME: still
// gives a probe a lifetime of 1.
void setDefaults(PROBE_STRUCT& record)
{
    record.drawSize = 1;
    record.movementTimeScalar = 1;
    record.lifeTime = 1;
}

struct Frame {
    // The move comes before the time check, so the sub-step that uses up the time still counts as
    // flight. With 0.01 left and a dt of 0.004 the time goes 0.006, 0.002, -0.002, and the third
    // sub-step sets mode 2.
    static void Motion(Probe& p, double dt)
    {
        ++p.m_subSteps;
        p.m_x += p.m_vx * dt;
        p.m_y += p.m_vy * dt;
        p.m_timeOut -= dt;
        if (p.m_timeOut <= 0)
            p.m_mode = 2;
    }
    static void EndOfLife(Probe& p)
    {
        launchTrigger(p.m_probeStruct.explosionTriggerName, p.m_x, p.m_y, 0, 0, p.m_tank,
                      REGISTERS{p.m_ax, p.m_bx, p.m_cx, p.m_dx}, p.m_serialNumber);
    }
    static void AfterMotion(Probe&, double) {}
    static void BeforeWindUp(Probe&) {}
};

void moveProbe(Probe& p, double deltaTime)
{
    probes.MoveInSubSteps<Frame>(p, deltaTime, p.m_probeStruct.movementTimeScalar);
}

void exportProbes(lua_State* L)
{
    bindObjectRecord<PROBE_STRUCT>(L, "PROBE_STRUCT")
        .property("drawSize", &PROBE_STRUCT::drawSize)
        .property("movementTimeScalar", &PROBE_STRUCT::movementTimeScalar);
    bindLiveObject(L, "Probe", probes, "m_probeStruct", &Probe::m_probeStruct)
        .property("m_mode", &Probe::m_mode)
        .property("m_x", &Probe::m_x)
        .property("m_y", &Probe::m_y)
        .property("m_timeOut", &Probe::m_timeOut);
}

void registerProbeGlobals(lua_State* L)
{
    ObjectListNames names{"Bullet", "Bullets"};
    names.named = true;
    names.exists = true;
    names.launchKeepsCurrent = true;
    registerObjectListGlobals(L, probes, names, CreateProbe);
}

void hashProbes(StateHash& hash)
{
    probes.HashObjects(hash, [](StateHash& h, const Probe& p) {
        h.AddI32(p.m_mode);
        for (double v : {p.m_x, p.m_y, p.m_vx, p.m_vy, p.m_timeOut})
            h.AddDouble(v);
    });
}

} // namespace

void CreateProbe(int tank, PROBE_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                 double angle, double power, REGISTERS registers)
{
    // Power 50 gives a speed of 6.6, and power 0 still gives 1.1; it takes a power of -10 to stand
    // still.
    const double speed = power * 0.11 + 1.1;
    const double radians = angle * 3.1415927 / 180;
    Probe* p = probes.Create(parentSerial);
    p->m_mode = 1;
    p->m_x = x;
    p->m_y = y;
    p->m_x2 = x2;
    p->m_y2 = y2;
    p->m_vx = std::cos(radians) * speed;
    p->m_vy = std::sin(radians) * speed;
    p->m_tank = tank;
    p->m_ax = registers.ax;
    p->m_bx = registers.bx;
    p->m_cx = registers.cx;
    p->m_dx = registers.dx;
    // The lifetime is read from the probe's own m_probeStruct, so Adopt must come first. The time
    // is set before the init hook, because a script may change m_timeOut there and a later
    // assignment would overwrite it.
    probes.Adopt(*p, *record);
    p->m_timeOut = p->m_probeStruct.lifeTime;
    probes.CallHook(*p, WEAPON_HOOK_INIT);
    p->m_subSteps = 0;
    probes.CallHook(*p, WEAPON_HOOK_BEGIN);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

const char* loadProbeConfig(const char* text, const char* name)
{
    static const std::vector<SectionKey<PROBE_STRUCT>> keys = {
        integerKey("DRAW_SIZE:", &PROBE_STRUCT::drawSize),
        realKey("MOVEMENT_TIME_SCALAR:", &PROBE_STRUCT::movementTimeScalar),
        realKey("LIFE_TIME:", &PROBE_STRUCT::lifeTime),
        flagKey("STICKY:", &PROBE_STRUCT::stickyFlag),
        nameKey("EXPLOSION_TRIGGER:", &PROBE_STRUCT::explosionTriggerName),
    };
    return probes.ReadSection(text, name, keys, setDefaults);
}

void DoProbes(double deltaTime)
{
    probes.Step(deltaTime, moveProbe, [](const Probe& p) { return p.m_mode == 0; });
}

void ResetProbes()
{
    probes.RemoveAll();
}

int totalProbes()
{
    return probes.Count();
}

Probe* getProbe(int n)
{
    return probes.Live().empty() ? nullptr : probes.At(n);
}

PROBE_STRUCT* firstProbeRecord()
{
    return probes.records.first;
}

void installProbes()
{
    ActionClass cls;
    // The framework hands records over as void pointers, so the cast holds only while the record
    // given is a PROBE_STRUCT.
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateProbe(tank, static_cast<PROBE_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                    REGISTERS{ax, bx, cx, dx});
    };
    cls.loadConfig = loadProbeConfig;
    cls.freeConfigs = [] { probes.FreeRecords(); };
    cls.active = [] { return probes.Active(); };
    cls.step = DoProbes;
    // Reset and clear both drop the live probes and keep the records; freeConfigs is the entry
    // that frees those.
    cls.reset = ResetProbes;
    cls.clear = ResetProbes;
    cls.exportScripting = exportProbes;
    cls.registerGlobals = registerProbeGlobals;
    cls.hashState = hashProbes;
    setActionClass(ACTION_BULLET, cls);
}

void uninstallProbes()
{
    probes.RemoveAll();
    probes.FreeRecords();
    setActionClass(ACTION_BULLET, {});
}
