/*
 * Answers what a trigger's operand words stand for and makes triggers and their registers
 * available to Lua. OperandValue is the centre: it picks the trigger's own tank or the opposing
 * one and reads the tank's points, the terrain bottom or the loop count. Tank and terrain data
 * come through the function pointers of triggerGameLinks, which are fetched on each call and may
 * be unset, in which case the value is 0. The GetOP methods pass fixed codes to OperandValue, so a
 * script and an operator line read the same values.
 */
#include "Trigger.h"

#include "operatorline.h"
#include "triggergame.h"

#include "core/math/exactMath.h"
#include "lua/LuaClass.h"

#include <cmath>

namespace {

// The tank facing values of a tank seen from the trigger's position; 0 for a missing tank.
double facing(const Trigger& t, int tank, int code)
{
    // Read only after the getter has returned true; a false return means there are no points to
    // use.
    TankPoints points;
    auto get = triggerGameLinks().getTankPoints;
    if (!get || !get(tank, &points))
        return 0;
    // The vector runs from the trigger to the tank's base, and the angle lies between -pi and pi.
    double angle = exactAtan2(points.baseY - t.m_y, points.baseX - t.m_x);
    switch (code) {
    case OP_STANK_HORIZ: {
        // Left and right only: a tank with a smaller baseX than the trigger gives 180, any other
        // 0. With the trigger at x 100 and the tank at x 40 on the same height the angle is pi, so
        // the answer is 180.
        double a = std::fabs(angle);
        return a > 1.57079635 && a < 4.71238905 ? 180 : 0;
    }
    // A tank with a larger baseY than the trigger gives 90, one with a smaller baseY 270. At equal
    // height the side decides: angle 0 (tank to the right) gives 270, while pi (tank to the left)
    // is just under the limit and gives 90.
    case OP_STANK_VERT: return angle > 0 && angle < 3.1415927 ? 90 : 270;
    // Radians to degrees, from -180 to 180; a tank with a smaller baseY gives a negative value.
    default: return angle * 57.29577866666166;
    }
}

// The member pointer picks the coordinate, so one lookup serves the base, ground and turret
// points. A missing tank gives 0, which a caller cannot tell from a real coordinate of 0.
double point(int tank, double TankPoints::*field)
{
    TankPoints points;
    auto get = triggerGameLinks().getTankPoints;
    return get && get(tank, &points) ? points.*field : 0;
}

} // namespace

// Used by the GetOP methods and by both evaluators in operatorline.cpp. It changes nothing in the
// trigger, and an unknown code gives 0 without a report.
double Trigger::OperandValue(int code) const
{
    const int source = m_tankNumber;
    // Tanks are paired as 0 and 1: tank 0 faces tank 1, and any other number faces tank 0.
    const int other = m_tankNumber == 0 ? 1 : 0;
    switch (code) {
    case OP_STANK_HORIZ: case OP_STANK_VERT: case OP_STANK_DIRECT: return facing(*this, source, code);
    // facing knows only the STANK codes, so each CTANK code must stay exactly 3 above its STANK
    // partner in the enum.
    case OP_CTANK_HORIZ: case OP_CTANK_VERT: case OP_CTANK_DIRECT: return facing(*this, other, code - 3);
    case OP_STANK_X: return point(source, &TankPoints::baseX);
    case OP_STANK_Y: return point(source, &TankPoints::baseY);
    case OP_CTANK_X: return point(other, &TankPoints::baseX);
    case OP_CTANK_Y: return point(other, &TankPoints::baseY);
    case OP_STANK_GROUNDX: return point(source, &TankPoints::groundX);
    case OP_STANK_GROUNDY: return point(source, &TankPoints::groundY);
    case OP_CTANK_GROUNDX: return point(other, &TankPoints::groundX);
    case OP_CTANK_GROUNDY: return point(other, &TankPoints::groundY);
    case OP_STANK_TURRETX: return point(source, &TankPoints::turretX);
    case OP_STANK_TURRETY: return point(source, &TankPoints::turretY);
    case OP_CTANK_TURRETX: return point(other, &TankPoints::turretX);
    case OP_CTANK_TURRETY: return point(other, &TankPoints::turretY);
    case OP_TERRAIN_BOTTOM: {
        // The link is checked before the call because it may not be set.
        auto bottom = triggerGameLinks().getTerrainBottom;
        return bottom ? bottom() : 0;
    }
    case OP_LOOP_COUNT: return loopCount;
    // OP_MATCH ends here too: the evaluators put in their match value before they ask this method.
    default: return 0;
    }
}

// These methods take no argument, so scripts can call them without knowing the operator codes.
double Trigger::GetOP_ST_H() const { return OperandValue(OP_STANK_HORIZ); }
double Trigger::GetOP_ST_V() const { return OperandValue(OP_STANK_VERT); }
double Trigger::GetOP_ST_D() const { return OperandValue(OP_STANK_DIRECT); }
double Trigger::GetOP_CT_H() const { return OperandValue(OP_CTANK_HORIZ); }
double Trigger::GetOP_CT_V() const { return OperandValue(OP_CTANK_VERT); }
double Trigger::GetOP_CT_D() const { return OperandValue(OP_CTANK_DIRECT); }
double Trigger::GetOP_ST_X() const { return OperandValue(OP_STANK_X); }
double Trigger::GetOP_ST_Y() const { return OperandValue(OP_STANK_Y); }
double Trigger::GetOP_CT_X() const { return OperandValue(OP_CTANK_X); }
double Trigger::GetOP_CT_Y() const { return OperandValue(OP_CTANK_Y); }
double Trigger::GetOP_ST_GROUNDX() const { return OperandValue(OP_STANK_GROUNDX); }
double Trigger::GetOP_ST_GROUNDY() const { return OperandValue(OP_STANK_GROUNDY); }
double Trigger::GetOP_CT_GROUNDX() const { return OperandValue(OP_CTANK_GROUNDX); }
double Trigger::GetOP_CT_GROUNDY() const { return OperandValue(OP_CTANK_GROUNDY); }
double Trigger::GetOP_ST_TURRETX() const { return OperandValue(OP_STANK_TURRETX); }
double Trigger::GetOP_ST_TURRETY() const { return OperandValue(OP_STANK_TURRETY); }
double Trigger::GetOP_CT_TURRETX() const { return OperandValue(OP_CTANK_TURRETX); }
double Trigger::GetOP_CT_TURRETY() const { return OperandValue(OP_CTANK_TURRETY); }
double Trigger::GetOP_TERRAIN_BOTTOM() const { return OperandValue(OP_TERRAIN_BOTTOM); }
double Trigger::GetOP_LOOP_COUNT() const { return OperandValue(OP_LOOP_COUNT); }

void ExportRegistersToScripting(lua_State* L)
{
    // Registers can be constructed by a script and all four are writable.
    kvlua::Class<REGISTERS>(L, "REGISTERS")
        .constructor<>()
        .property("ax", &REGISTERS::ax)
        .property("bx", &REGISTERS::bx)
        .property("cx", &REGISTERS::cx)
        .property("dx", &REGISTERS::dx);
}

void ExportTriggerToScripting(lua_State* L)
{
    // No constructor is registered here, unlike for REGISTERS. The serial number, the time delay
    // and the time left are read-only to scripts; the other fields listed are writable. The
    // strings are the names scripts use, so renaming a C++ member must leave its string as it is.
    kvlua::Class<Trigger>(L, "Trigger")
        .readonly("m_serialNumber", &Trigger::m_serialNumber)
        .property("m_mode", &Trigger::m_mode)
        .readonly("m_timeDelay", &Trigger::m_timeDelay)
        .property("m_ax", &Trigger::m_ax)
        .property("m_bx", &Trigger::m_bx)
        .property("m_cx", &Trigger::m_cx)
        .property("m_dx", &Trigger::m_dx)
        .property("m_originalAX", &Trigger::m_originalAX)
        .property("m_originalBX", &Trigger::m_originalBX)
        .property("m_originalCX", &Trigger::m_originalCX)
        .property("m_originalDX", &Trigger::m_originalDX)
        .property("m_x", &Trigger::m_x)
        .property("m_y", &Trigger::m_y)
        .property("m_x2", &Trigger::m_x2)
        .property("m_y2", &Trigger::m_y2)
        .property("m_angle", &Trigger::m_angle)
        .property("m_power", &Trigger::m_power)
        .property("m_originalX", &Trigger::m_originalX)
        .property("m_originalY", &Trigger::m_originalY)
        .property("m_originalX2", &Trigger::m_originalX2)
        .property("m_originalY2", &Trigger::m_originalY2)
        .property("m_originalAngle", &Trigger::m_originalAngle)
        .property("m_originalPower", &Trigger::m_originalPower)
        .property("m_tankNumber", &Trigger::m_tankNumber)
        .readonly("m_timeLeft", &Trigger::m_timeLeft)
        .method("GetOP_ST_H", &Trigger::GetOP_ST_H)
        .method("GetOP_ST_V", &Trigger::GetOP_ST_V)
        .method("GetOP_ST_D", &Trigger::GetOP_ST_D)
        .method("GetOP_CT_H", &Trigger::GetOP_CT_H)
        .method("GetOP_CT_V", &Trigger::GetOP_CT_V)
        .method("GetOP_CT_D", &Trigger::GetOP_CT_D)
        .method("GetOP_ST_X", &Trigger::GetOP_ST_X)
        .method("GetOP_ST_Y", &Trigger::GetOP_ST_Y)
        .method("GetOP_CT_X", &Trigger::GetOP_CT_X)
        .method("GetOP_CT_Y", &Trigger::GetOP_CT_Y)
        .method("GetOP_ST_GROUNDX", &Trigger::GetOP_ST_GROUNDX)
        .method("GetOP_ST_GROUNDY", &Trigger::GetOP_ST_GROUNDY)
        .method("GetOP_CT_GROUNDX", &Trigger::GetOP_CT_GROUNDX)
        .method("GetOP_CT_GROUNDY", &Trigger::GetOP_CT_GROUNDY)
        .method("GetOP_ST_TURRETX", &Trigger::GetOP_ST_TURRETX)
        .method("GetOP_ST_TURRETY", &Trigger::GetOP_ST_TURRETY)
        .method("GetOP_CT_TURRETX", &Trigger::GetOP_CT_TURRETX)
        .method("GetOP_CT_TURRETY", &Trigger::GetOP_CT_TURRETY)
        .method("GetOP_TERRAIN_BOTTOM", &Trigger::GetOP_TERRAIN_BOTTOM)
        .method("GetOP_LOOP_COUNT", &Trigger::GetOP_LOOP_COUNT);
}
