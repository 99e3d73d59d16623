// A weapon-object class of the tests: it does nothing but fly in a straight line until its
// time runs out, then launches its end-of-life trigger. It is built on the family's pattern
// as every real class is, under the bullet's section keyword, action kind and Lua function
// names, so the tests and benchmarks can drive the whole framework: sections, launches from
// triggers and Lua, hooks, sub-steps, removal and the scripts' handles.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

struct PROBE_STRUCT {
    PROBE_STRUCT* next;
    PROBE_STRUCT* prev;
    char name[50];
    int32_t drawSize;
    double movementTimeScalar;
    double lifeTime;
    bool stickyFlag;
    char explosionTriggerName[50];
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct Probe {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    double m_timeOut = 0;
    PROBE_STRUCT m_probeStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    int32_t m_subSteps = 0; // sub-steps moved, for the tests
    Probe* next = nullptr;
    Probe* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

// Hands the class in under ACTION_BULLET ("BULLET:"); uninstallProbes takes it out again.
void installProbes();
void uninstallProbes();

void CreateProbe(int tank, PROBE_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                 double angle, double power, REGISTERS registers);
const char* loadProbeConfig(const char* text, const char* name);
void DoProbes(double deltaTime);
void ResetProbes();
int totalProbes();
Probe* getProbe(int n);
PROBE_STRUCT* firstProbeRecord();
