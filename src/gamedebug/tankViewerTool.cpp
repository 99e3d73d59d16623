// The "Tank Viewer" window: every tank's aim and place, which can be typed in (bounded before
// they reach the tank), and its motion flags.
#include "gameDBTools.h"

#include "debug/commonDBTools.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "onlinemenu/onlineViewCommon.h"

#include <imgui.h>

#include <string>

namespace {

// A label aligned with the fields, then a field 150 wide on the value; true when it was edited.
bool editRow(const char* label, const char* id, int tank, double& value, double (*bound)(double), float width = 150)
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(width);
    // The field works on a copy, so merely showing a value does not pass it through bound and
    // change it.
    double edited = value;
    // The tank index keeps ids apart: "##angle0" and "##angle1" are separate fields, and ImGui
    // hides the text from "##" on.
    const std::string fieldId = id + std::to_string(tank);
    if (!ImGui::InputDouble(fieldId.c_str(), &edited, 1.0, 1.0, "%.6f"))
        return false;
    value = bound(edited);
    return true;
}

void tankColumn(int i, Tank& tank)
{
    ImGui::Text("Tank %i:", i + 1);
    ImGui::SameLine();
    double r = 1, g = 1, b = 1;
    tankColourOf(tank.m_color, r, g, b);
    ImGui::TextColored(ImVec4(float(r), float(g), float(b), 1.0f), "%s",
                       i < 2 ? playerRecord(i).name : "");
    // The angle as the panel shows it (up from the ground, not the tank's downward-turning one).
    double panelAngle = panelTankDegrees(tank.m_angle);
    // The panel angle is a local copy, so unlike the rows below, an edit must be converted back by
    // hand. The same function serves both ways, which requires it to be its own inverse.
    if (editRow("Angle: ", "##angle", i, panelAngle, normaliseTankDegrees))
        tank.m_angle = panelTankDegrees(panelAngle);
    editRow("Power: ", "##power", i, tank.m_power, boundTankPower);
    editRow("X: ", "##x", i, tank.m_x, boundTankX);
    editRow("Y: ", "##y", i, tank.m_y, boundTankY);
    ImGui::Text("VX: %f", tank.m_vx);
    ImGui::Text("VY: %f", tank.m_vy);
    editRow("Orientation: ", "##orientation", i, tank.m_orientation, normaliseTankDegrees, 130);
}

const char* flag(bool on)
{
    return on ? "True" : "False";
}

void tankDetails(const Tank& tank)
{
    static const char* const modes[] = {"Mode: TANK_OFF", "Mode: TANK_GROUND", "Mode: TANK_FLY",
                                        "Mode: TANK_PARACHUTE"};
    // The check keeps the index within the four names; for another mode the line is left out.
    if (tank.m_mode >= 0 && tank.m_mode <= 3)
        ImGui::TextUnformatted(modes[tank.m_mode]);
    ImGui::Text("Weapon Num: %i", tank.m_weaponNumber);
    ImGui::Text("Move Units: %i", tank.m_moveUnits);
    ImGui::Text("Moving Flag: %s", flag(tank.m_movingFlag));
    ImGui::Text("Move Direction: %i", tank.m_moveDirection);
    ImGui::Text("Sliding Flag: %s", flag(tank.m_slidingFlag));
    ImGui::Text("Slide Fall Flag: %s", flag(tank.m_slideFallFlag));
    ImGui::Text("Active Flag: %s", flag(tank.m_tankActiveFlag));
}

} // namespace

void tankViewerDBToolCallback(bool* open)
{
    // The start position is requested on the first call and reused from then on.
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(500, 180), ImGuiCond_Once);
    ImGui::Begin("Tank Viewer", open, ImGuiWindowFlags_AlwaysAutoResize);
    const int count = totalTanks();
    // Leaving here keeps a count of zero away from Columns. End is still called, because ImGui
    // needs one for each Begin.
    if (count < 1) {
        ImGui::TextUnformatted("No tanks.               ");
        ImGui::End();
        return;
    }
    ImGui::BeginChild("main", ImVec2(485, 170), false);
    ImGui::Columns(count, "tank_columns", true);
    for (int i = 0; i < count; ++i) {
        if (Tank* tank = getTank(i))
            tankColumn(i, *tank);
        // No step after the last column, which would wrap round to the first one: with two tanks
        // NextColumn runs once. A null tank still uses up its column, so the others stay in place.
        if (i + 1 < count)
            ImGui::NextColumn();
    }
    // Back to a single column before the child closes, so that the column set ends inside the
    // child that began it.
    ImGui::Columns(1);
    ImGui::EndChild();
    if (ImGui::CollapsingHeader("More Details")) {
        // A separate id gives this set its own column widths, apart from those of the set above.
        ImGui::Columns(count, "tank_columns_2", true);
        for (int i = 0; i < count; ++i) {
            if (const Tank* tank = getTank(i))
                tankDetails(*tank);
            if (i + 1 < count)
                ImGui::NextColumn();
        }
        ImGui::Columns(1);
    }
    ImGui::End();
}
