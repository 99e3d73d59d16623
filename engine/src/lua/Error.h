// A failure inside bound C++ code or a misuse of the binding layer. Inside a call from Lua
// the dispatcher turns it into a Lua error once the C++ frames have unwound; elsewhere it
// reaches the C++ caller like any exception.
#pragma once

#include <stdexcept>

namespace kvlua {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kvlua
