// Makes the game's scrambled data files from their plain sources, and turns them back.
//
//   scramble INPUT OUTPUT        plain source -> data file
//   scramble -d INPUT OUTPUT     data file -> plain text
#include "core/formats/descramble.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: scramble [-d] INPUT OUTPUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool unscramble = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "-d") == 0) {
        unscramble = true;
        first = 2;
    }
    if (argc - first != 2)
        return usage();

    std::ifstream in(argv[first], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scramble: cannot read %s\n", argv[first]);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    if (unscramble)
        descrambleBuffer(bytes.data(), bytes.size(), argv[first]);
    else
        scrambleBuffer(bytes.data(), bytes.size());

    std::ofstream out(argv[first + 1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "scramble: cannot write %s\n", argv[first + 1]);
        return 1;
    }
    return 0;
}
