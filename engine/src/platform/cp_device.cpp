#include "cp_device.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/utsname.h>

const char* cp_getDeviceModel()
{
    static char model[100];
    if (!model[0]) {
        utsname u;
        if (uname(&u) == 0)
            std::snprintf(model, sizeof model, "%s", u.machine);
    }
    return model;
}

const char* cp_getOSVersion()
{
    static char version[100];
    if (!version[0]) {
        utsname u;
        if (uname(&u) == 0)
            std::snprintf(version, sizeof version, "%.49s,%.49s", u.sysname, u.release);
    }
    return version;
}

const char* cp_getLanguage()
{
    static char language[3] = "en";
    // The first preferred language: LANGUAGE is a list, the others single locale names.
    const char* tag = nullptr;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            tag = v;
            break;
        }
    }
    if (!tag)
        return language;
    size_t n = 0;
    while (tag[n] && !std::ispunct((unsigned char)tag[n]))
        ++n;
    if (n == 2) {
        language[0] = char(std::tolower((unsigned char)tag[0]));
        language[1] = char(std::tolower((unsigned char)tag[1]));
    }
    return language;
}
