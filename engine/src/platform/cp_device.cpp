/*
 * Asks the system for the machine name and version, and the environment for the language. The
 * first two are kept in function-local statics, so the pointers handed out stay valid; the
 * language is looked up on each call, with the last code found kept under a mutex.
 */
#include "cp_device.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <sys/utsname.h>

namespace {

std::string machineName()
{
    utsname u;
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
}

std::string systemVersion()
{
    utsname u;
    if (uname(&u) != 0)
        return "";
    char version[100];
    // Cutting each part to 49 characters makes the longest text fit exactly: 49 + 1 + 49 and the
    // closing zero are 100 bytes.
    std::snprintf(version, sizeof version, "%.49s,%.49s", u.sysname, u.release);
    return version;
}

} // namespace

const char* cp_getDeviceModel()
{
    static const std::string model = machineName();
    return model.c_str();
}

const char* cp_getOSVersion()
{
    static const std::string version = systemVersion();
    return version.c_str();
}

std::string cp_getLanguage()
{
    // The last two-letter code found; a later tag of another length keeps it.
    static std::mutex lock;
    static std::string language = "en";
    // The first preferred language: LANGUAGE is a list, the others single locale names.
    const char* tag = nullptr;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            tag = v;
            break;
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!tag)
        return language;
    size_t n = 0;
    // Counts up to the first punctuation: "de_DE.UTF-8" gives 2 and so "de", while "C" gives 1 and
    // leaves the earlier code.
    while (tag[n] && !std::ispunct((unsigned char)tag[n]))
        ++n;
    if (n == 2)
        language = {char(std::tolower((unsigned char)tag[0])), char(std::tolower((unsigned char)tag[1]))};
    return language;
}
