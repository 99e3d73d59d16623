// The synchronisation test is not part of this game: both of its windows only say so.
#include "gameDBTools.h"

#include "debug/commonDBTools.h"

#include <imgui.h>

namespace {

// The message body shared by both windows. It must run between their Begin and End, since it draws
// into whichever window is current.
void notEnabled()
{
    ImGui::TextUnformatted("SyncTest is not enabled.");
    ImGui::TextUnformatted("See synctest.h");
}

} // namespace

void synctestDBToolCallback(bool* open)
{
    // The static asks for a start position on the first call and keeps it; ImGuiCond_Once then
    // leaves the window where the user drags it.
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::Begin("Warp Speed Synctest", open, ImGuiWindowFlags_AlwaysAutoResize);
    notEnabled();
    ImGui::End();
}

void synctestLogViewerDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(640, 600), ImGuiCond_Once);
    ImGui::Begin("SyncLog Tree Viewer", open, ImGuiWindowFlags_HorizontalScrollbar);
    notEnabled();
    ImGui::End();
}
