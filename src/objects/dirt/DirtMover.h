// The dirt mover: digs a straight tunnel. It starts backupDistance pixels behind its launch
// point and advances one pixel along its launch direction 120 times a second, clearing a cross
// line of the dirt mask (and painting it black in the colour image) at each advance; the line
// widens evenly from minWidth to maxWidth over the height advances. The newest thickness lines
// are kept as its glowing head. At the end the dug rectangle, widened by 6 pixels, is queued
// for dirt fall when the record asks for it.
#pragma once

#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

struct DIRTMOVER_STRUCT {
    DIRTMOVER_STRUCT* next;
    DIRTMOVER_STRUCT* prev;
    char name[50];
    int32_t minWidth;
    int32_t maxWidth;
    int32_t height;
    int32_t thickness;
    int32_t backupDistance;
    bool dirtFallFlag;
    PALETTEENTRY highColor;
    PALETTEENTRY lowColor;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool easingDoNotTrackFlag;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

// One recorded cross line of the head.
struct DM_LINE {
    bool activeFlag = false;
    POINT leftPt;
    POINT rightPt;
};

struct DirtMover {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    DIRTMOVER_STRUCT m_dirtMoverStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_angle = 0, m_width = 0, m_height = 0, m_stepAccumulator = 0;
    POINT m_basePt, m_leftPt, m_rightPt;
    double m_rStep = 0, m_gStep = 0, m_bStep = 0;
    RECT m_dRect;
    // The newest lines first; as many as the record's thickness.
    std::vector<DM_LINE> lines;
    DirtMover* next = nullptr;
    DirtMover* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;
};

// Hands the class to the weapon scripting under ACTION_DIRTMOVER ("DIRTMOVER:").
void installDirtMovers();

// The most lines a head keeps, whatever its thickness asks.
constexpr int32_t MAX_DIRTMOVER_LINES = 1024;

const char* loadDirtMoverConfig(const char* text, const char* name);
void CreateDirtMover(int tank, DIRTMOVER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers);
void DoDirtMovers(double deltaTime);
void ResetDirtMovers();
// Every digging mover's head on screen.
void DrawDirtMovers();
int totalDirtMovers();
// The n-th live dirt mover (from 0; the first for a position outside the list), or null.
DirtMover* getDirtMover(int n);
