/*
 * Turns ids into names fit for one folder and sweeps that folder of files past their lifetime.
 */
#include "tempFiles.h"

#include "platform/cp_log.h"
#include "platform/files/cp_file.h"

#include <cinttypes>
#include <cstdio>

std::string fileId(const std::string& id)
{
    bool safe = !id.empty() && id.size() <= 64;
    for (char c : id)
        safe = safe && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-');
    if (safe)
        return id;
    uint64_t hash = 1469598103934665603ULL;
    // Each byte is xored in and the product wraps at 64 bits. Reading the id as unsigned char
    // keeps bytes above 127 from being sign-extended.
    for (unsigned char c : id)
        hash = (hash ^ c) * 1099511628211ULL;
    // The name takes "u", 16 hex digits and the closing zero, 18 of the 24 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "u%016" PRIx64, hash);
    return text;
}

void deleteMonthOldFiles(const std::string& folder, const std::function<bool(const std::string&)>& named,
                         const std::function<int64_t(const char*)>& ageOf)
{
    CP_DIR* dir = cp_opendir(folder.c_str());
    if (!dir)
        return;
    while (const CP_DIRENT* entry = cp_readdir(dir)) {
        const std::string name = entry->name;
        if (cp_isDirEntry(entry) || !named(name))
            continue;
        const std::string path = folder + "/" + name;
        // A file of exactly 30 days stays; one millisecond more and it goes.
        if (ageOf(path.c_str()) > TEMP_FILE_LIFETIME_MS) {
            cp_log("Deleteing %s, it is older than 1 month\n", name.c_str());
            cp_deleteFile(path.c_str());
        }
    }
    cp_closedir(dir);
}
