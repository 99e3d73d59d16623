/*
 * Logs each fault as it comes and, under one mutex, keeps a count, the names already reported and
 * the names not yet shown. A name joins both lists at its first report; taking the files empties
 * only the second, so a file is not shown twice before a reset.
 */
#include "cp_contentFault.h"

#include "platform/cp_log.h"
#include "platform/files/cp_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// A hostile folder of broken files must not grow the record without end.
constexpr size_t kMaxRecordedFiles = 64;

std::mutex g_faultsMutex;
std::vector<std::string> g_reported;
std::vector<std::string> g_unshown;
int g_count = 0;

} // namespace

void cp_contentFault(const char* file, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Logged through "%s" so that a percent sign in a file name is not read as a format.
    cp_log("%s", line);
    const std::string name = file ? file : "";
    std::lock_guard<std::mutex> lock(g_faultsMutex);
    // Counts repeated reports of a file too, and those past the limit of 64 names.
    ++g_count;
    if (std::find(g_reported.begin(), g_reported.end(), name) != g_reported.end() ||
        g_reported.size() >= kMaxRecordedFiles)
        return;
    g_reported.push_back(name);
    g_unshown.push_back(name);
}

bool cp_contentFileExists(const char* nativePath)
{
    return cp_isRegularFile(nativePath);
}

int cp_getContentFaultCount()
{
    std::lock_guard<std::mutex> lock(g_faultsMutex);
    return g_count;
}

std::vector<std::string> cp_takeContentFaultFiles()
{
    std::lock_guard<std::mutex> lock(g_faultsMutex);
    std::vector<std::string> files;
    files.swap(g_unshown);
    return files;
}

void cp_resetContentFaults()
{
    std::lock_guard<std::mutex> lock(g_faultsMutex);
    g_reported.clear();
    g_unshown.clear();
    g_count = 0;
}
