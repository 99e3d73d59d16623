/*
 * Cuts path strings into parts, rewrites and joins them, and makes, copies and walks directories
 * through the platform calls. The functions keep no state between calls. The string helpers never
 * touch the disk, while resolveDirectoryPath checks each directory it enters, and parseSystemPath
 * builds on it to read a typed argument. Walk failures travel as the text "(ERROR)" in place of a
 * path, so callers must compare for it before using the result.
 */
#include "pathnames.h"

#include "tokens.h"

#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <cstdio>
#include <cstring>
#include <regex>
#include <strings.h>
#include <vector>

namespace {

bool isEmpty(const char* path)
{
    return !path || !*path;
}

bool endsWithSeparator(const std::string& s)
{
    return !s.empty() && isPathSeparator(s.back());
}

// An existing directory of the kind, "." standing for the kind's folder itself.
bool directoryExists(int kind, const std::string& dir)
{
    return cp_isDirectory(cp_getSystemPath(kind, dir.empty() ? "." : dir.c_str()).c_str());
}

} // namespace

bool isPathSeparator(char c)
{
    return c == '/' || c == ':' || c == '\\';
}

std::string getFileExtension(const char* path)
{
    if (isEmpty(path))
        return "";
    // The unsigned index stops at 1 because counting below 0 would wrap; the first character is
    // handled after the loop. The dot is part of the result: "a/b.txt" gives ".txt", and "a.b/c"
    // gives nothing because the separator is met first.
    for (size_t i = std::strlen(path) - 1; i >= 1; --i) {
        if (path[i] == '.')
            return path + i;
        if (isPathSeparator(path[i]))
            return "";
    }
    // A name that starts with its only dot, such as ".profile", is all extension.
    return path[0] == '.' ? path : "";
}

std::string getFileDirectory(const char* path)
{
    if (isEmpty(path))
        return "";
    // A separator at index 0 is not looked at, so "/file" has an empty directory. Each result is
    // shorter than its input, which is what lets makeDirectories call this repeatedly until
    // nothing is left.
    for (size_t i = std::strlen(path) - 1; i >= 1; --i)
        if (isPathSeparator(path[i]))
            return std::string(path, i);
    return "";
}

std::string getFileName(const char* path)
{
    if (isEmpty(path))
        return "";
    const char* name = path;
    // A path that ends in a separator yields an empty name, so copyDirectory strips those first.
    for (const char* p = path; *p; ++p)
        if (isPathSeparator(*p))
            name = p + 1;
    return name;
}

std::string getFileStem(const char* path)
{
    if (isEmpty(path))
        return "";
    std::string stem = path;
    // The scan goes on after a dot and cuts again at each earlier one, so "a/b.tar.gz" gives "b".
    // A dot at index 0 is kept: ".profile" is its own stem.
    for (size_t i = stem.size() - 1; i >= 1; --i) {
        if (stem[i] == '.')
            stem.resize(i);
        else if (isPathSeparator(stem[i]))
            return stem.substr(i + 1);
    }
    return isPathSeparator(stem[0]) ? stem.substr(1) : stem;
}

bool isAbsolutePath(const char* path)
{
    if (!path)
        return false;
    if (path[0] == '/' || path[0] == '\\')
        return true;
    // The length test comes first so that the three characters may be read. A drive without a
    // separator after the colon, as in "C:x", does not count as absolute.
    return std::strlen(path) >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

void makeDirectories(const char* base, const char* path)
{
    std::string current = path ? path : "";
    std::vector<std::string> prefixes;
    if (!current.empty())
        prefixes.push_back(current);
    // Prefixes are collected from the longest to the shortest: "a/b/c", "a/b", "a". The count
    // limit bounds the walk for very deep paths.
    while (prefixes.size() < 255) {
        current = getFileDirectory(current.c_str());
        if (current.empty())
            break;
        prefixes.push_back(current);
    }
    // With no path at all, the base itself is the directory to make.
    if (prefixes.empty())
        prefixes.push_back("");
    // Walking backwards makes each parent before its child. The base is put in front without a
    // separator, so it has to bring its own.
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
        const std::string full = std::string(base ? base : "") + *it;
        cp_makeDirectory(full.c_str());
    }
}

bool makeSystemDirectory(const char* name, int kind, const char* parent)
{
    std::string path = parent ? parent : "";
    if (!path.empty() && !endsWithSeparator(path))
        path += "\\";
    path += name ? name : "";
    return cp_makeDirectory(cp_getSystemPath(kind, path.c_str()).c_str());
}

bool copyDirectory(bool recursive, const char* source, const char* destinationParent)
{
    if (isEmpty(source) || !cp_isDirectory(source))
        return false;
    std::string src = source;
    // Without this, "maps/" would have an empty name and its files would be copied straight into
    // the destination parent. A lone separator is kept.
    while (src.size() > 1 && endsWithSeparator(src))
        src.pop_back();
    const std::string name = getFileName(src.c_str());
    std::string dest = destinationParent ? destinationParent : "";
    if (!endsWithSeparator(dest))
        dest += "\\";
    dest = cp_path((dest + name).c_str());
    if (!cp_makeDirectory(dest.c_str()))
        return false;
    CP_DIR* dir = cp_opendir(src.c_str());
    if (!dir)
        return false;
    bool ok = true;
    while (CP_DIRENT* entry = cp_readdir(dir)) {
        // Following these two entries would make the recursion copy the directory into itself or
        // climb to its parent.
        if (!std::strcmp(entry->name, ".") || !std::strcmp(entry->name, ".."))
            continue;
        const std::string entryPath = cp_path((src + "/" + entry->name).c_str());
        // The new directory is passed as the parent, and the nested call appends the entry's own
        // name to it. Without recursive, subdirectories are left out and do not count as a
        // failure.
        if (cp_isDirEntry(entry)) {
            if (recursive && !copyDirectory(true, entryPath.c_str(), dest.c_str()))
                ok = false;
            continue;
        }
        // The whole file is held in memory, and the target is opened only once the source has been
        // read. A failed file clears ok but the loop continues, so a false result can leave a
        // partial copy behind.
        std::vector<char> data;
        const std::string target = dest + "/" + entry->name;
        FILE* out = nullptr;
        if (!cp_readFile(entryPath.c_str(), data) || !(out = cp_fopenForWriting(target.c_str(), "wb")) ||
            std::fwrite(data.data(), 1, data.size(), out) != data.size())
            ok = false;
        // Buffered bytes may reach the disk only at closing, so a write error can first show here.
        if (out && std::fclose(out) != 0)
            ok = false;
    }
    cp_closedir(dir);
    return ok;
}

std::string resolveDirectoryPath(const char* relative, int kind, const std::string& current)
{
    // The walk starts at current and takes one component at a time. From "x", the text "a/../b"
    // visits "x\a", "x" and "x\b", and each must exist, so a missing "a" fails although the final
    // directory does not contain it.
    std::string dir = current;
    const char* p = relative ? relative : "";
    bool first = true;
    for (;;) {
        // A leading separator is dropped, not taken as a root: "/a" still starts from current.
        if (isPathSeparator(*p))
            ++p;
        std::string component;
        while (*p && !isPathSeparator(*p) && component.size() < 2046)
            component += *p++;
        if (component.empty())
            break;
        // A single dot is accepted as the first component only, where it leaves the directory as
        // it is.
        if (component == ".") {
            if (!first)
                return "(ERROR)";
        } else if (component == "..") {
            // Going up from the kind's own folder stays there and is no error.
            if (!dir.empty()) {
                std::string trimmed = dir;
                // With the trailing separator left on, the cut below would remove only that
                // separator and not the last component.
                if (endsWithSeparator(trimmed))
                    trimmed.pop_back();
                size_t cut = trimmed.find_last_of("/:\\");
                dir = cut == std::string::npos ? "" : trimmed.substr(0, cut);
                if (!directoryExists(kind, dir))
                    return "(ERROR)";
            }
        } else {
            if (!dir.empty() && !endsWithSeparator(dir))
                dir += "\\";
            dir += component;
            if (!directoryExists(kind, dir))
                return "(ERROR)";
        }
        first = false;
    }
    return dir;
}

bool parseSystemPath(int* kind, std::string* directory, const char* argument, int currentKind,
                     const std::string& currentDirectory, int defaultKind, const std::string& defaultDirectory)
{
    const char* arg = argument ? argument : "";
    int words = 0;
    char word[256];
    // A first pass only counts the words, since one word may be a keyword while several are
    // treated as one path with spaces in it.
    for (const char* p = arg;;) {
        p = getDelimitedToken(' ', p, word, -1, nullptr, sizeof word);
        if (!word[0])
            break;
        ++words;
    }
    arg = skipSpaces(arg);
    // Nothing was typed: the call succeeds and leaves both outputs unwritten, so the caller must
    // have set them beforehand.
    if (words == 0)
        return true;
    std::string result;
    int resultKind = currentKind;
    if (words == 1) {
        getDelimitedToken(' ', arg, word, -1, nullptr, sizeof word);
        struct Keyword {
            const char* name;
            int kind;
        };
        static const Keyword keywords[] = {{"-DOCS", CP_PATH_DOCS},  {"-SAVE", CP_PATH_SAVE},
                                           {"-data", CP_PATH_DATA},  {"-desktop", CP_PATH_DESKTOP},
                                           {"-home", CP_PATH_HOME},  {"-root", CP_PATH_ROOT}};
        if (!std::strcmp(word, ".")) {
            result = currentDirectory;
        } else if (!strcasecmp(word, "-DEFAULT")) {
            resultKind = defaultKind;
            result = defaultDirectory;
        } else {
            bool matched = false;
            // A matching keyword changes the kind and leaves the directory empty, which stands for
            // that kind's own folder.
            for (const Keyword& k : keywords) {
                if (!strcasecmp(word, k.name)) {
                    resultKind = k.kind;
                    matched = true;
                }
            }
            if (!matched)
                result = resolveDirectoryPath(word, currentKind, cp_path(currentDirectory.c_str()));
        }
    } else {
        // The full text goes in, not the first word, so "my maps/old" is walked as "my maps" and
        // then "old".
        result = resolveDirectoryPath(arg, currentKind, cp_path(currentDirectory.c_str()));
    }
    *kind = resultKind;
    *directory = result;
    // Both outputs are written on failure too, and the directory then holds "(ERROR)".
    return result != "(ERROR)";
}

// The results are string literals and must not be freed. getSystemPathKindFromName compares
// against the prefixed forms, so a new kind needs a case here and an entry in its list.
const char* getSystemPathKindName(int kind, bool prefixed)
{
    switch (kind) {
    case CP_PATH_SAVE: return prefixed ? "CP_PATH_SAVE" : "SAVE";
    case CP_PATH_HOME: return prefixed ? "CP_PATH_HOME" : "HOME";
    case CP_PATH_DOCS: return prefixed ? "CP_PATH_DOCS" : "DOCS";
    case CP_PATH_DESKTOP: return prefixed ? "CP_PATH_DESKTOP" : "DESKTOP";
    case CP_PATH_DATA: return prefixed ? "CP_PATH_DATA" : "DATA";
    case CP_PATH_ROOT: return prefixed ? "CP_PATH_ROOT" : "ROOT";
    default: return "SAVE";
    }
}

int getSystemPathKindFromName(const char* name)
{
    for (int kind : {CP_PATH_SAVE, CP_PATH_HOME, CP_PATH_DOCS, CP_PATH_DESKTOP, CP_PATH_DATA, CP_PATH_ROOT})
        if (name && strcasecmp(name, getSystemPathKindName(kind, true)) == 0)
            return kind;
    return CP_PATH_SAVE;
}

bool wildcardMatch(const char* text, const char* pattern, bool caseSensitive)
{
    // The order matters. The backslash comes first, or it would double the ones the later escapes
    // add; "?" and "*" come last, or the dots they produce would be escaped. "*.txt" becomes
    // "*\.txt" and then ".*\.txt".
    static const std::pair<const char*, const char*> escapes[] = {
        {"\\", "\\\\"}, {"^", "\\^"}, {".", "\\."}, {"$", "\\$"}, {"|", "\\|"}, {"(", "\\("}, {")", "\\)"},
        {"[", "\\["},   {"]", "\\]"}, {"+", "\\+"}, {"/", "\\/"}, {"?", "."},   {"*", ".*"}};
    std::string re = pattern ? pattern : "";
    for (const auto& [from, to] : escapes) {
        std::string out;
        const size_t fromLen = std::strlen(from);
        for (size_t i = 0; i < re.size();) {
            if (re.compare(i, fromLen, from) == 0) {
                out += to;
                i += fromLen;
            } else {
                out += re[i++];
            }
        }
        re = out;
    }
    try {
        auto flags = std::regex::ECMAScript;
        if (!caseSensitive)
            flags |= std::regex::icase;
        // The whole text has to match, not a part of it: "*.tx" does not accept "a.txt".
        return std::regex_match(text ? text : "", std::regex(re, flags));
    } catch (const std::regex_error&) {
        cp_log("Warning: wildcard pattern %s is not valid\n", pattern ? pattern : "");
        return false;
    }
}

bool isContainedPath(const char* name)
{
    // A colon is refused anywhere in the name, not just after a drive letter.
    if (isEmpty(name) || isAbsolutePath(name) || std::strchr(name, ':'))
        return false;
    const char* p = name;
    while (*p) {
        const char* start = p;
        while (*p && *p != '/' && *p != '\\')
            ++p;
        // Only a component of exactly two dots is refused, so "a..b" passes. "a/../b" is refused
        // even though it would end up inside.
        if (p - start == 2 && start[0] == '.' && start[1] == '.')
            return false;
        if (*p)
            ++p;
    }
    return true;
}

std::string normalizePath(const char* path)
{
    if (isEmpty(path))
        return "";
    const bool rooted = path[0] == '/' || path[0] == '\\';
    std::vector<std::string> kept;
    size_t climbs = 0; // the leading ".." components of a relative name
    for (const char* p = path; *p;) {
        const char* start = p;
        while (*p && *p != '/' && *p != '\\')
            ++p;
        const std::string component(start, p);
        if (*p)
            ++p;
        if (component.empty() || component == ".")
            continue;
        // climbs counts the kept ".." entries at the front, which a later ".." must not remove.
        // "a/../../b" drops "a", keeps one ".." and gives "..\b".
        if (component != "..") {
            kept.push_back(component);
        } else if (kept.size() > climbs) {
            kept.pop_back();
        } else if (!rooted) {
            kept.push_back(component);
            ++climbs;
        }
    }
    std::string normal = rooted ? "\\" : "";
    for (size_t i = 0; i < kept.size(); ++i)
        normal += (i ? "\\" : "") + kept[i];
    return normal;
}

std::string joinContainedPath(const std::string& root, const char* name, const char* what)
{
    if (!isContainedPath(name)) {
        cp_log("ERROR: %s: the path \"%s\" leaves its folder and is refused\n", what, name ? name : "");
        return "";
    }
    std::string joined = root;
    // An empty root gets no slash, since that would turn the relative name into an absolute one.
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    return joined + cp_path(name);
}
