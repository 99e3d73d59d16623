// The address and keys of the test run's backend server: KELVADOR_BACKEND_DIR/env, one
// KEY=VALUE a line, as scripts/backend writes it. Empty when the fixture wrote none.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

inline std::map<std::string, std::string> readBackendEnv()
{
    const char* dir = std::getenv("KELVADOR_BACKEND_DIR");
    std::ifstream env(std::string(dir ? dir : "") + "/env");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(env, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}
