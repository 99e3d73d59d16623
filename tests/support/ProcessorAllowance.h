// The processor-time allowance of script entries for one case of a table of script bounds:
// only a case of the clock meets the clock, the others end by their own bound on a build of
// any pace (a sanitized build runs the whole instruction budget past the allowance). The
// allowance in force comes back when the case's object goes.
#pragma once

#include "lua/ScriptLimits.h"

#include <string>

class ProcessorAllowance {
public:
    explicit ProcessorAllowance(const std::string& why)
    {
        const bool byTheClock = why.find("of processor time") != std::string::npos;
        kvlua::ScriptLimits::SetProcessorTimeAllowance(byTheClock ? kvlua::ScriptLimits::RUN_TIME_LIMIT_MS
                                                                  : kWithoutClock);
    }
    ~ProcessorAllowance() { kvlua::ScriptLimits::SetProcessorTimeAllowance(kvlua::ScriptLimits::RUN_TIME_LIMIT_MS); }
    ProcessorAllowance(const ProcessorAllowance&) = delete;
    ProcessorAllowance& operator=(const ProcessorAllowance&) = delete;

private:
    static constexpr uint32_t kWithoutClock = 600000; // the test's own time limit comes first
};
