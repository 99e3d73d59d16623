// Programming errors that must stop the program. Unlike assert(), CP_ASSERT stays in every
// build type: the game is shipped as a release build, and a broken contract must not go on
// silently there.
#pragma once

// Logs "file:line: function: Assertion `expression' failed." and aborts.
[[noreturn]] void cp_assertFailed(const char* expression, const char* file, int line, const char* function);

#define CP_ASSERT(condition) ((condition) ? void(0) : cp_assertFailed(#condition, __FILE__, __LINE__, __func__))
