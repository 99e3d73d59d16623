// Clocks and sleep.
#pragma once

#include <cstdint>

int64_t cp_getTimeMs();        // wall clock, milliseconds since the epoch
uint32_t cp_getMilliseconds(); // monotonic, wraps
uint64_t cp_getNanoseconds();  // monotonic
void cp_sleep(int milliseconds);
