/*
 * Registers the watching tools with the shared DebugTools registry and draws the window around the
 * interface's Lua memory. That window supplies only the frame, the state and the frame's delta
 * time; the shared body does the rest.
 */
#include "watchTools.h"

#include "LuaMemWatch.h"

#include "debug/DebugTools.h"
#include "debug/commonDBTools.h"

#include "common/commonTiming.h"
#include "platform/cp_app.h"
#include "zoom/model/commonZoom.h"
#include "zoom/model/Zoom.h"

#include <imgui.h>

void registerWatchTools()
{
    cp_assertGameThread("registerWatchTools");
    DebugTools& tools = getDebugTools();
    tools.RegisterTool("zoomlua_mem_watch", zoomLuaMemWatchDBToolCallback, "ZoomLua Memory Watcher.");
    tools.RegisterTool("event_forwarder", eventForwarderDBToolCallback, "Event Forwarder.");
    tools.RegisterTool("frame_time", frameTimeDBToolCallback, "Frame Time.");
}

void zoomLuaMemWatchDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    // Kept for the whole process, so the history and the collector settings outlast the Lua state
    // they came from.
    static LuaMemWatcher watcher;
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(350, 300), ImGuiCond_Once);
    ImGui::Begin("ZoomLua Memory Watcher", open, ImGuiWindowFlags_HorizontalScrollbar);
    // The state is fetched anew for each drawing, since it can be replaced or null; the body
    // handles both.
    commonDBToolsLuaMemWatchImpl(getCommonZoom().GetLuaState(), "ZoomLua", watcher,
                                 getCommonFrameTimer().frameDelta);
    ImGui::End();
}
