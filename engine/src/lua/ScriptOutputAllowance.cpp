/*
 * Grants script output in whole pieces against a counter for the run and one for the current
 * second, with one notice for each unbroken stretch of refusals.
 */
#include "ScriptOutputAllowance.h"

#include "platform/cp_time.h"

namespace kvlua {

bool ScriptOutputAllowance::Take(size_t bytes, std::string& note)
{
    const uint32_t now = cp_getRealMilliseconds();
    if (now - secondBegan >= 1000) {
        secondBegan = now;
        ofSecond = 0;
    }
    // Neither subtraction can wrap, since a counter grows only by what fitted; a refused piece
    // uses up nothing.
    const bool runAllows = bytes <= PER_RUN - ofRun;
    if (runAllows && bytes <= PER_SECOND - ofSecond) {
        ofRun += bytes;
        ofSecond += bytes;
        leavingOut = false;
        return true;
    }
    if (!leavingOut) {
        leavingOut = true;
        note = runAllows ? "\n** LUA: the scripts print too much at once; some of it is left out **\n"
                         : "\n** LUA: the scripts printed all " + std::to_string(PER_RUN) +
                               " bytes this run may log; what they print from now on is left out **\n";
    }
    return false;
}

void ScriptOutputAllowance::Renew()
{
    ofRun = ofSecond = 0;
    secondBegan = cp_getRealMilliseconds();
    leavingOut = false;
}

} // namespace kvlua
