// A running trigger and its four registers.
#pragma once

#include "lua/ScriptHandle.h"

#include <cstdint>
#include <vector>

struct lua_State;
struct TRIGGER_COMMAND;
struct TRIGGER_STRUCT;

// Plain values that start at 0; scripts can create one and change its fields.
struct REGISTERS {
    double ax = 0;
    double bx = 0;
    double cx = 0;
    double dx = 0;
};

struct TriggerLoop {
    TRIGGER_COMMAND* loop;
    int count;
    int passes;
};

// Holds one trigger's position, registers and progress; the operator line code reads its fields
// directly as operands. Every number starts at 0 and every pointer at null.
struct Trigger {
    Trigger() = default;
    // Copying is barred: a copy would carry the same prev and next links without being part of the
    // list.
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;

    uint32_t m_serialNumber = 0;
    int32_t m_mode = 0;
    double m_timeDelay = 0;
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_originalAX = 0, m_originalBX = 0, m_originalCX = 0, m_originalDX = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_angle = 0, m_power = 0;
    double m_originalX = 0, m_originalY = 0, m_originalX2 = 0, m_originalY2 = 0;
    double m_originalAngle = 0, m_originalPower = 0;
    // Selects the tank for the STANK operands; the CTANK operands use tank 1 when this is 0,
    // otherwise tank 0.
    int32_t m_tankNumber = 0;
    int32_t m_timeLeft = 0;

    // Raw pointers the trigger does not free. Error reports use them for names and accept null in
    // either.
    TRIGGER_COMMAND* currentCommand = nullptr;
    TRIGGER_STRUCT* definition = nullptr;
    std::vector<TriggerLoop> loopStack;
    // What the LOOP_COUNT operand answers.
    int32_t loopCount = 0;
    int32_t programCursor = 0;
    Trigger* prev = nullptr;
    Trigger* next = nullptr;

    kvlua::ScriptHandle scriptHandle;

    // The value of an operand word (STANK_HORIZ ... LOOP_COUNT) for this trigger; MATCH is
    // its caller's and answers 0 here.
    double OperandValue(int code) const;

    // Each answers OperandValue for one fixed code and is registered for scripts under the same
    // name.
    double GetOP_ST_H() const;
    double GetOP_ST_V() const;
    double GetOP_ST_D() const;
    double GetOP_CT_H() const;
    double GetOP_CT_V() const;
    double GetOP_CT_D() const;
    double GetOP_ST_X() const;
    double GetOP_ST_Y() const;
    double GetOP_CT_X() const;
    double GetOP_CT_Y() const;
    double GetOP_ST_GROUNDX() const;
    double GetOP_ST_GROUNDY() const;
    double GetOP_CT_GROUNDX() const;
    double GetOP_CT_GROUNDY() const;
    double GetOP_ST_TURRETX() const;
    double GetOP_ST_TURRETY() const;
    double GetOP_CT_TURRETX() const;
    double GetOP_CT_TURRETY() const;
    double GetOP_TERRAIN_BOTTOM() const;
    double GetOP_LOOP_COUNT() const;
};

void ExportTriggerToScripting(lua_State* L);
void ExportRegistersToScripting(lua_State* L);
