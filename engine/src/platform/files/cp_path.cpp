/*
 * Works out where the program's folders lie and turns paths in other separator styles into slash
 * paths. Folder settings pass through envOr, which supplies the default or anchors a relative
 * value to the start folder; that folder is remembered once, so it has to be taken before
 * cp_enterResourceFolder changes the working directory. Looking up the save or temporary folder
 * also creates it, while the other folders are only named.
 */
#include "cp_path.h"

#include "platform/cp_assert.h"
#include "platform/cp_log.h"

#include <cerrno>
#include <fstream>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kFolderName = "kelvador";

// Paths keep at most the characters the platform's path buffers hold.
std::string cutToPathSize(std::string path)
{
    if (path.size() > size_t(CP_PATH_SIZE - 1))
        path.resize(CP_PATH_SIZE - 1);
    return path;
}

std::string currentFolder()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// Start-up makes the resource folder the working directory, so a folder setting given relative
// to where the player started the game is read from there, never from the resource folder.
const std::string& startFolder()
{
    // Taken once, at the first call; a later change of the working directory does not alter it.
    static const std::string folder = currentFolder();
    return folder;
}

// Every folder this file names comes from the environment through here.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    // An empty variable counts as unset. With /home/p as the start folder, a value of data becomes
    // /home/p/data.
    if (!v || !*v)
        return fallback;
    return v[0] == '/' ? std::string(v) : startFolder() + "/" + v;
}

std::string homeFolder()
{
    return envOr("HOME", "/tmp");
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents. The last level gets the given mode.
bool makeFolders(const std::string& path, mode_t mode)
{
    if (path.empty() || isDirectory(path))
        return true;
    size_t slash = path.find_last_of('/');
    // Parents come first, and slash > 0 ends the climb at the root. With only /a there, /a/b/c at
    // 0700 makes /a/b at 0755, then c at 0700.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), 0755))
        return false;
    // Another process may have made the folder since the check, so EEXIST is success.
    return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// An application folder that is created on demand: complains in the log when it cannot be.
std::string applicationFolder(const std::string& folder, mode_t mode)
{
    struct stat st;
    // Whatever already has the name keeps its mode and its path is returned; an empty string means
    // creation failed.
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            cp_log("Error - path %s exists but it's not a directory!\n", folder.c_str());
        return folder;
    }
    if (!makeFolders(folder, mode)) {
        cp_log("Error - Unable to create path %s...\n", folder.c_str());
        return "";
    }
    return folder;
}

std::string saveFolder()
{
    // The override is the whole path, while the default adds the folder name: KELVADOR_SAVE_DIR=/s
    // gives /s, XDG_DATA_HOME=/d gives /d/kelvador.
    return envOr("KELVADOR_SAVE_DIR", envOr("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/" + kFolderName);
}

std::string tempFolder()
{
    return envOr("KELVADOR_TEMP_DIR", envOr("XDG_CACHE_HOME", homeFolder() + "/.cache") + "/" + kFolderName);
}

std::string executableFolder()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string exe(buf);
    return exe.substr(0, exe.find_last_of('/'));
}

} // namespace

std::string cp_path(const char* path)
{
    if (!path)
        return "";
    std::string p(path);
    // The last separator decides the style. If it is a colon, the first character is dropped and
    // colons separate: :maps:a.dat gives maps/a.dat. Otherwise colons stay, so c:\a/b gives
    // c:/a/b.
    size_t last = p.find_last_of(":/\\");
    if (last != std::string::npos) {
        char sep = p[last];
        if (sep == ':') {
            p.erase(0, 1);
            for (char& c : p)
                if (c == ':')
                    c = '\\';
        } else if (sep == '/') {
            for (char& c : p)
                if (c == '/')
                    c = '\\';
        }
        for (char& c : p)
            if (c == '\\')
                c = '/';
    }
    return cutToPathSize(std::move(p));
}

std::string cp_getSaveFolder()
{
    return applicationFolder(saveFolder(), 0700);
}

std::string cp_getResourceFolder()
{
    return envOr("KELVADOR_DATA", executableFolder() + "/data");
}

bool cp_enterResourceFolder(std::string* error)
{
    // Called for its effect: without it, a relative setting first looked up after chdir would
    // resolve inside the resource folder.
    startFolder();
    const std::string folder = cp_getResourceFolder();
    if (::chdir(folder.c_str()) != 0 || ::access(".", R_OK | X_OK) != 0) {
        if (error)
            *error = "ERROR: Unable to enter the resource folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string cp_getSystemPath(int kind, const char* name)
{
    const char* appName = cp_getAppName();
    CP_ASSERT(appName[0] != '\0');
    // A null name becomes empty, which leaves the folder with a trailing slash.
    const std::string n = cp_path(name ? name : "");
    std::string folder;
    switch (kind) {
    case CP_PATH_SAVE:
        folder = applicationFolder(saveFolder(), 0700);
        // An empty folder must stay empty, or the name would land in the root.
        return folder.empty() ? folder : folder + "/" + n;
    case CP_PATH_HOME:
        return homeFolder() + "/" + n;
    case CP_PATH_TEMP:
        folder = applicationFolder(tempFolder(), 0700);
        return folder.empty() ? folder : folder + "/" + n;
    case CP_PATH_DOCS:
        return envOr("XDG_DOCUMENTS_DIR", homeFolder() + "/Documents") + "/" + n;
    case CP_PATH_APPDATA:
        return envOr("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/" + n;
    case CP_PATH_DESKTOP:
        return envOr("XDG_DESKTOP_DIR", homeFolder() + "/Desktop") + "/" + n;
    case CP_PATH_DATA:
        return cp_getResourceFolder() + "/" + n;
    case CP_PATH_ROOT:
        return "/" + n;
    default:
        return "";
    }
}

std::string cp_homePath(const char* name)
{
    // cp_path cut only the name; with the folder in front, the whole can be too long again.
    return cutToPathSize(cp_getSystemPath(CP_PATH_SAVE, name));
}

std::string cp_tempPath(const char* name)
{
    return cutToPathSize(cp_getSystemPath(CP_PATH_TEMP, name));
}

// A line of user-dirs.dirs reads XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path); the
// file is shell syntax, but only this form is written by the desktop's own tools.
std::string cp_picturesFolder()
{
    const std::string home = homeFolder();
    std::ifstream file(envOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            break;
        std::string value = line.substr(key.size(), end - key.size());
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // Pointing a folder at home itself is how user-dirs marks it as disabled, so that falls to
        // the default, as a relative value does.
        if (!value.empty() && value[0] == '/' && value != home && value != home + "/")
            return cutToPathSize(value);
        // The first line with the key decides, usable or not.
        break;
    }
    return cutToPathSize(home + "/Pictures");
}

const char* cp_getUserDataPath()
{
    return nullptr;
}
