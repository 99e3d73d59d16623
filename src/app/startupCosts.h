// What each step of start-up costs, one log line per step, so that a maintainer sees where the
// time and the memory of a start go without a profiler. The times are the machine's, also in a
// run paced by game time.
#pragma once

// Ends the step of start-up that ran since the previous call (the first one: since the process
// began) and logs its real time and processor time and the memory held after it.
void endStartupStep(const char* name);
// At the first drawn frame: ends the last step and logs the totals of start-up with the peak
// memory and the textures held. Later calls do nothing.
void endStartupAtFirstFrame();
