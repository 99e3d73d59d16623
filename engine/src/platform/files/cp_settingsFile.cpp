/*
 * Gives the settings files their names and reads them whole. A failed read is sorted into nothing
 * there, reported as ENOENT, and something unusable, which is renamed to a backup and logged.
 * Callers tell the two apart by errno.
 */
#include "cp_settingsFile.h"

#include "platform/cp_log.h"
#include "platform/files/cp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

const char* cp_settingsFileName(CpSettingsFile file)
{
    // The order must match CpSettingsFile, whose values index this table.
    static const char* const kNames[CP_SETTINGS_FILE_COUNT] = {
        "engine.cfg", "save.dat", "kv.cfg", "local.cfg", "weapscript.cfg", "zoombench_console.cfg",
    };
    return file >= 0 && file < CP_SETTINGS_FILE_COUNT ? kNames[file] : "";
}

bool cp_readSettingsFile(const char* path, std::vector<char>& out, size_t limit)
{
    out.clear();
    if (!path) {
        errno = ENOENT;
        return false;
    }
    if (cp_readFile(path, out, limit))
        return true;
    // Saved at once, because the calls below may overwrite errno.
    const int why = errno;
    out.clear();
    // A name that has vanished since the failed read counts as absent too.
    if (why == ENOENT || !cp_pathExists(path)) {
        errno = ENOENT;
        return false;
    }
    cp_setAsideSettingsFile(path, why == EINVAL ? "is not a regular file"
                                  : why == EFBIG ? "is larger than a settings file may be"
                                                 : std::strerror(why));
    // The caller gets the reason of the read, not what the rename or the log left.
    errno = why;
    return false;
}

void cp_setAsideSettingsFile(const char* path, const char* why)
{
    if (!path || !cp_pathExists(path))
        return;
    const std::string backup = std::string(path) + ".bak";
    // A folder left as NAME.bak by an earlier start would refuse the rename; it goes first.
    if (!cp_isRegularFile(backup.c_str()))
        cp_setAsideSpecialFile(backup.c_str());
    if (std::rename(path, backup.c_str()) == 0)
        cp_log("Settings: %s %s; it is kept as %s and the defaults are used\n", path, why, backup.c_str());
    else
        cp_log("Settings: %s %s and cannot be set aside (%s); the defaults are used\n", path, why,
               std::strerror(errno));
}
