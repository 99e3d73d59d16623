// Runs the test program in a network namespace of its own (in-netns): its games and match
// makers then meet on a real multicast group and real ports, but never another run's, nor the
// machine's network. Call it from a static initialiser: it starts the program again inside the
// namespace before any test runs. Where namespaces are not allowed it changes nothing.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

inline bool runInOwnNetwork(const char* wrapper)
{
    if (std::getenv("KELVADOR_OWN_NETWORK"))
        return true;
    setenv("KELVADOR_OWN_NETWORK", "1", 1);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || words.empty())
        return false;
    self[length] = '\0';
    std::vector<char*> argv{const_cast<char*>(wrapper), self};
    for (size_t i = 1; i < words.size(); ++i)
        argv.push_back(words[i].data());
    argv.push_back(nullptr);
    ::execv(wrapper, argv.data());
    return false; // the wrapper could not run: the tests run here
}
