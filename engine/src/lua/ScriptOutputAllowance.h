// How much a state's scripts may print. A print in a loop would otherwise fill the disk with
// the state's log and spend the frames opening it: a run of the game allows PER_RUN bytes of
// script output, and at most PER_SECOND of them within one second of the wall clock. What goes
// beyond is left out, with one line saying so; the host's own lines (errors, suspensions) are
// not counted and always written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvlua {

class ScriptOutputAllowance {
public:
    static constexpr size_t PER_RUN = size_t(4) << 20;
    static constexpr size_t PER_SECOND = size_t(64) << 10;

    // Whether script output of that many bytes may be written now. When not, and the output
    // before it was written, note receives the line that says what is left out.
    bool Take(size_t bytes, std::string& note);
    // A new log: the whole allowance again.
    void Renew();

private:
    size_t ofRun = 0;
    size_t ofSecond = 0;
    uint32_t secondBegan = 0;
    bool leavingOut = false;
};

} // namespace kvlua
