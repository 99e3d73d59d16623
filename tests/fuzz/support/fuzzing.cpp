/*
 * Aborts the process at the first broken property, and gives the targets one shared set of
 * temporary folders and a binary file writer that checks its own opening through fuzzRequire.
 */
#include "fuzzing.h"

#include "platform/cp_log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

void fuzzRequire(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: property does not hold: %s\n", property);
    std::abort();
}

const TempFolders& fuzzFolders()
{
    static std::unique_ptr<TempFolders> folders;
    if (!folders) {
        folders = std::make_unique<TempFolders>();
        // Runs on the first call only, so a name set afterwards stays.
        cp_setAppName("");
    }
    return *folders;
}

void writeFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    fuzzRequire(file != nullptr, "the fuzz folder can be written");
    // An empty input still leaves an empty file.
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void writeFuzzFile(const std::string& path, const std::string& text)
{
    writeFuzzFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
