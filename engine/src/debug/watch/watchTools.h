// The engine's watching tools: the scripted interface's Lua memory ("zoomlua_mem_watch"), the
// input-event forwarder to another device ("event_forwarder") and the time between drawn frames
// ("frame_time"). Each window callback takes its tool's open flag. Game thread only.
#pragma once

#include <cstdint>

class FrameTimeStats;

// Registers the three tools.
void registerWatchTools();

void zoomLuaMemWatchDBToolCallback(bool* open);
void eventForwarderDBToolCallback(bool* open);
void frameTimeDBToolCallback(bool* open);

// The frame-time window's figures and its pause switch.
FrameTimeStats& getFrameTimeStats();
bool isFrameTimePaused();
// The interval since the window's previous drawing is counted unless sampling is paused; the
// first call only starts the clock and answers false (the window is not drawn then).
bool takeFrameTimeSample(uint64_t now);
