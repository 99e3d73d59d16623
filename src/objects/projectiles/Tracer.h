// A Tracer: a text label with a degree sign after it, shown centred on its point for a set
// time. It neither moves by itself nor touches terrain or tanks; scripts move it or change its
// text through its hooks. Game thread only.
#pragma once

#include "objects/WeaponObjectClass.h"

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"

#include <cstdint>
#include <string>

struct TRACER_STRUCT {
    TRACER_STRUCT* next;
    TRACER_STRUCT* prev;
    char name[50];
    char text[50];
    double displayTime;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

struct Tracer {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0; // 1 shown, 0 finished
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    TRACER_STRUCT m_tracerStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_displayTime = 0; // seconds left
    Tracer* next = nullptr;
    Tracer* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

using TracerClass = WeaponObjectClass<Tracer, TRACER_STRUCT>;
TracerClass& tracerClass();

const char* loadTracerConfig(const char* text, const char* name);
void CreateTracer(int tank, TRACER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers);
void DoTracers(double deltaTime);
void ResetTracers();
// The label as it is drawn: the text and the degree sign, in UTF-8.
std::string tracerLabel(const Tracer& tracer);
// Every shown label, once a frame, over the terrain.
void DrawTracers();

// Hands the class to the weapon scripting and the game (kind 13, "TRACER:").
void installTracers();
// TracerScripting.cpp: the Lua classes TRACER_STRUCT and Tracer, and the list functions.
void exportTracerScripting(lua_State* L);
void registerTracerGlobals(lua_State* L);
