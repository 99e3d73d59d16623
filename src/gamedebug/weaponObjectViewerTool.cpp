// The "Weapon Object Viewer" window: the live Triggers and weapon objects of the match kind by
// kind, how many distinct objects of each kind the shot has produced, a cross at an object on
// the screen while the pointer rests on its row, and its deletion.
#include "gameDBTools.h"

#include "debug/commonDBTools.h"
#include "game/match/gameApi.h"
#include "game/tanks/Tank.h"
#include "graphics/gles/cp_3d.h"
#include "objects/liveObjectLists.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/triggers/triggers.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// One kind as the window lists it. The header is a printf format that takes the number of live
// rows as an int and the number of distinct serials as an unsigned, in that order. The id stays
// fixed while the counts in the header change, so the tree node keeps its open state.
struct Kind {
    int action;
    const char* header;
    const char* id;
    ImU32 colour;
};

// An entry's place here is also its index into ViewerState::seen, and the window lists the kinds
// in this order.
const Kind kKinds[] = {
    {ACTION_TRIGGER, "Triggers (%i current, %u total)", "Triggers", IM_COL32(255, 255, 0, 255)},
    {ACTION_BULLET, "Bullets (%i current, %u total)", "Bullets", IM_COL32(153, 207, 30, 255)},
    {ACTION_CRUISER, "Cruisers (%i current, %u total)", "Cruisers", IM_COL32(0, 170, 100, 255)},
    {ACTION_DEBRIS, "Debris (%i current, %u total)", "Debris", IM_COL32(0, 160, 200, 255)},
    {ACTION_DIRTBALL, "Dirtballs (%i current, %u total)", "Dirtballs", IM_COL32(0, 150, 255, 255)},
    {ACTION_DIRTMOVER, "Dirtmovers (%i current, %u total)", "Dirtmovers", IM_COL32(0, 90, 220, 255)},
    {ACTION_DIRTSLINGER, "Dirtslingers (%i current, %u total)", "Dirtslingers", IM_COL32(50, 20, 160, 255)},
    {ACTION_EXPLOSION, "Explosions (%i current, %u total)", "Explosions", IM_COL32(60, 0, 130, 255)},
    {ACTION_FIRE, "Fires (%i current, %u total)", "Fires", IM_COL32(110, 0, 140, 255)},
    {ACTION_FOG, "Fogs (%i current, %u total)", "Fogs", IM_COL32(150, 0, 150, 255)},
    {ACTION_MAGICWALL, "Magicwalls (%i current, %u total)", "Magicwalls", IM_COL32(200, 0, 170, 255)},
    {ACTION_LIGHTNING, "Lightnings (%i current, %u total)", "Lightnings", IM_COL32(255, 0, 50, 255)},
    {ACTION_SHRAPNEL, "Shrapnels (%i current, %u total)", "Shrapnels", IM_COL32(255, 50, 0, 255)},
    {ACTION_SUPERBALL, "Superballs (%i current, %u total)", "Superballs", IM_COL32(255, 100, 0, 255)},
    {ACTION_TRACER, "Tracers (%i current, %u total)", "Tracers", IM_COL32(255, 150, 0, 255)},
    {ACTION_ZAPPER, "Zappers (%i current, %u total)", "Zappers", IM_COL32(255, 200, 0, 255)},
};
// Derived from the table, so a new entry also gets its own set in ViewerState and its share of the
// total.
constexpr int kKindCount = int(sizeof kKinds / sizeof kKinds[0]);

// Scripts may launch many thousands of objects; the rows beyond these are summed up in a line.
constexpr int kMaxRows = 2000;

// State that outlives a frame: the cross's colour, the serials met so far by kind, and the turn
// last noted. Serials are kept rather than addresses, since memory freed by one object can be used
// again by a later one.
struct ViewerState {
    float highlight[3] = {1, 1, 1};
    std::unordered_set<uint32_t> seen[kKindCount];
    int rememberedTank = 0;
    bool clearPending = false;
};

ViewerState g_objectViewer;

// One row of the window: what it shows and how it is deleted.
struct Row {
    // The object's address, used in the row's ImGui id and as the handle for its deletion. The
    // rows are gathered anew for each frame, so the pointer is not kept beyond it.
    const void* object;
    uint32_t serial;
    double x, y;
    std::string name;
};

// Copies the live objects of one kind into rows, so that drawing works on a snapshot instead of
// inside the visit. Triggers have a visitor of their own; the other kinds go through their live
// list. A kind without a list gives no rows, and a Trigger without a definition gets an empty
// name.
std::vector<Row> liveRows(int action)
{
    std::vector<Row> rows;
    if (action == ACTION_TRIGGER) {
        visitLiveTriggers([&rows](const Trigger& t) {
            rows.push_back({&t, t.m_serialNumber, t.m_x, t.m_y, t.definition ? t.definition->name : ""});
        });
        return rows;
    }
    if (const LiveObjectList* list = findLiveObjectList(action))
        list->forEach([&rows](const LiveObjectView& v) { rows.push_back({v.object, v.serial, v.x, v.y, v.name}); });
    return rows;
}

// Takes the same two paths as liveRows. The action must be the one the row was gathered under,
// because it alone tells whether the untyped pointer may be cast back to a Trigger.
void removeRow(int action, const void* object)
{
    if (action == ACTION_TRIGGER) {
        removeLiveTrigger(static_cast<const Trigger*>(object));
        return;
    }
    if (const LiveObjectList* list = findLiveObjectList(action))
        list->remove(object);
}

// Draws two diagonals reaching 5 pixels each way from the object's place on the screen. Positions
// that are not finite, or heights beyond a million either way, are skipped before the conversions
// to int, which are undefined for a value that does not fit.
void crossAt(const Row& row)
{
    if (!std::isfinite(row.x) || !std::isfinite(row.y) || std::fabs(row.y) > 1e6)
        return;
    const int x = int(terrainToScreenX(row.x));
    const int y = gameViewScreenY(int(row.y));
    const float* c = g_objectViewer.highlight;
    cp_3d_drawLine(x - 5, y - 5, x + 5, y + 5, c[0], c[1], c[2], 1);
    cp_3d_drawLine(x - 5, y + 5, x + 5, y - 5, c[0], c[1], c[2], 1);
}

// Draws the rows of one open kind and carries out at most one deletion, after the loop, so no
// object is removed while the rows are still being drawn.
void kindRows(const Kind& kind, const std::vector<Row>& rows)
{
    const void* deleted = nullptr;
    int shown = 0;
    for (const Row& row : rows) {
        // With 2500 rows, the 2001st prints "... 500 more" and ends the loop. The serials of the
        // hidden rows are still counted, as the caller records them before drawing.
        if (++shown > kMaxRows) {
            ImGui::Text("... %i more", int(rows.size()) - kMaxRows);
            break;
        }
        char label[160];
        // ImGui shows the text before "##" but makes the id from the whole label, so the address
        // keeps rows with equal names apart.
        std::snprintf(label, sizeof label, "%s##%p", row.name.c_str(), row.object);
        ImGui::PushStyleColor(ImGuiCol_Text, kind.colour);
        ImGui::Selectable(label);
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            crossAt(row);
        // The popup belongs to the last item submitted, so this has to follow the row's Selectable
        // directly.
        if (ImGui::BeginPopupContextItem()) {
            const std::string item = kind.action == ACTION_TRIGGER ? "Delete " + row.name : "Delete" + row.name;
            if (ImGui::MenuItem(item.c_str()))
                deleted = row.object;
            ImGui::EndPopup();
        }
    }
    if (deleted)
        removeRow(kind.action, deleted);
}

} // namespace

int gameViewScreenY(int y)
{
    return int(terrainViewDrop() + terrainToScreenY(y));
}

// Clears the serials in two steps. A change of tank arms the clearing, and the next call with
// weapons active performs it, so the last shot's counts stay readable while the next player aims.
// For example, going from tank 0 to 1 with nothing active keeps the sets; the first active call
// empties them once.
void noteWeaponObjectViewerTurn(int tank, bool active)
{
    if (tank != g_objectViewer.rememberedTank) {
        g_objectViewer.rememberedTank = tank;
        g_objectViewer.clearPending = true;
    }
    if (active && g_objectViewer.clearPending) {
        g_objectViewer.clearPending = false;
        for (auto& set : g_objectViewer.seen)
            set.clear();
    }
}

void weaponObjectViewerDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(340, 600), ImGuiCond_Once);
    ImGui::Begin("Weapon Object Viewer", open);
    ImGui::PushItemWidth(-120);
    ImGui::ColorEdit3("##highlight", g_objectViewer.highlight, ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_PickerHueWheel);
    ImGui::PopItemWidth();
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Object Highlight");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Click the square for a color wheel.");
    ImGui::Separator();

    // Comes before the rows are gathered: clearing after the inserts would lose the new shot's
    // first objects.
    noteWeaponObjectViewerTurn(currentTank(), weaponsActive());
    unsigned total = 0;
    for (int k = 0; k < kKindCount; ++k) {
        const Kind& kind = kKinds[k];
        const std::vector<Row> rows = liveRows(kind.action);
        // A set ignores a serial it already holds, so an object alive for many frames counts once.
        // Inserting before the header is drawn lets its total include the objects just found.
        for (const Row& row : rows)
            g_objectViewer.seen[k].insert(row.serial);
        ImGui::PushStyleColor(ImGuiCol_Text, rows.empty() ? IM_COL32(127, 127, 127, 255) : IM_COL32(255, 255, 255, 255));
        ImGui::SetNextItemOpen(true, ImGuiCond_Once);
        const bool open = ImGui::TreeNode(kind.id, kind.header, int(rows.size()), unsigned(g_objectViewer.seen[k].size()));
        ImGui::PopStyleColor();
        // TreePop must match a TreeNode that returned true, and is not called for a closed one.
        if (open) {
            kindRows(kind, rows);
            ImGui::TreePop();
        }
        total += unsigned(g_objectViewer.seen[k].size());
    }
    ImGui::Separator();
    ImGui::Text("Total Objects: %u  ", total);
    ImGui::TextWrapped("Note: Totals (especially for Triggers) are less accurate when SyncTest is disabled.");
    ImGui::End();
}
