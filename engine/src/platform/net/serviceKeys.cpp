/*
 * Collects the service keys from two sources into one ServiceKeys, one table naming both the JSON
 * path and the environment variable of each field. The settings file is measured by type, size and
 * bracket depth before its text reaches the parser, and a file that fails a step contributes no
 * key at all. The environment is applied last, so it overrides the file and still works without
 * one. A fault travels as a short fixed phrase from the check that found it to the log.
 */
#include "serviceKeys.h"

#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace {

// One row ties a field, by pointer to member, to its two outside names, so the same loops serve
// every key. A new key needs a field in ServiceKeys and a row here.
struct Source {
    std::string ServiceKeys::*field;
    // A path for the property tree, where the dot separates levels: "backend.url" is the member
    // "url" of the object "backend".
    const char* key;
    const char* environment;
};

const Source kSources[] = {
    {&ServiceKeys::backendUrl, "backend.url", "KELVADOR_BACKEND_URL"},
    {&ServiceKeys::backendStatusUrl, "backend.statusUrl", "KELVADOR_BACKEND_STATUS_URL"},
    {&ServiceKeys::backendAppId, "backend.appId", "KELVADOR_BACKEND_APP_ID"},
    {&ServiceKeys::backendRestKey, "backend.restKey", "KELVADOR_BACKEND_REST_KEY"},
    {&ServiceKeys::backendClientKey, "backend.clientKey", "KELVADOR_BACKEND_CLIENT_KEY"},
    {&ServiceKeys::backendAccountUrl, "backend.accountUrl", "KELVADOR_BACKEND_ACCOUNT_URL"},
    {&ServiceKeys::backendUpdateUrl, "backend.updateUrl", "KELVADOR_BACKEND_UPDATE_URL"},
    {&ServiceKeys::socialAppId, "social.appId", "KELVADOR_SOCIAL_APP_ID"},
    {&ServiceKeys::microblogKey, "microblog.consumerKey", "KELVADOR_MICROBLOG_KEY"},
    {&ServiceKeys::microblogSecret, "microblog.consumerSecret", "KELVADOR_MICROBLOG_SECRET"},
    {&ServiceKeys::moreGamesServer, "downloads.moreGames", "KELVADOR_MOREGAMES_SERVER"},
    {&ServiceKeys::bulletinServer, "downloads.bulletin", "KELVADOR_BULLETIN_SERVER"},
};

// The file holds a dozen short keys two levels deep; anything far larger or deeper is no
// settings file, and the JSON reader recurses once per level.
constexpr off_t SERVICE_FILE_LIMIT = 64 * 1024;
constexpr int SERVICE_FILE_NESTING_LIMIT = 16;

// The deepest nesting of brackets outside strings.
int jsonNesting(const std::string& text)
{
    // Counted in a plain loop, since a recursive count would itself run deep on the text it is
    // meant to stop. {"a":[1]} gives 2, and {"a":"[["} gives 1.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and let its brackets count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// The file's text, or the reason it is no settings file.
bool readServiceFile(const std::string& path, const struct stat& info, std::string& text, const char*& fault)
{
    // Comes before the open, because opening a named pipe would wait for a writer and a device
    // reports no useful size.
    if (!S_ISREG(info.st_mode)) {
        fault = "is not a regular file";
        return false;
    }
    if (info.st_size > SERVICE_FILE_LIMIT) {
        fault = "is too large for a settings file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A failed open sets the stream's failbit, and reading through the buffer iterators does not
    // clear it, so a file that may not be opened ends here with empty text.
    if (!file.good() && !file.eof()) {
        fault = "cannot be read";
        return false;
    }
    // The size is checked again on what was really read, as the file can have grown since the
    // stat.
    if (text.size() > size_t(SERVICE_FILE_LIMIT)) {
        fault = "is too large for a settings file";
        return false;
    }
    if (jsonNesting(text) > SERVICE_FILE_NESTING_LIMIT) {
        fault = "nests too deeply for a settings file";
        return false;
    }
    return true;
}

// A broken file is kept aside, so that every start does not meet it again and its owner can
// look at it.
void setAside(const std::string& path, const char* fault)
{
    // On POSIX the rename replaces an earlier services.cfg.bak, so only the latest broken file is
    // kept.
    const std::string kept = path + ".bak";
    if (std::rename(path.c_str(), kept.c_str()) == 0)
        cp_log("Service keys: services.cfg %s; its keys are not used, and it is kept as services.cfg.bak\n", fault);
    else
        cp_log("Service keys: services.cfg %s; its keys are not used\n", fault);
}

} // namespace

ServiceKeys readServiceKeys()
{
    ServiceKeys keys;
    const std::string path = cp_homePath("services.cfg");
    struct stat info;
    // A missing file is no fault: nothing is logged or renamed, and the environment alone supplies
    // the keys.
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        if (info.st_mode & 077)
            cp_log("Service keys: services.cfg may be read by other users; make it its owner's alone (chmod 600)\n");
        std::string text;
        const char* fault = nullptr;
        if (readServiceFile(path, info, text, fault)) {
            boost::property_tree::ptree tree;
            try {
                // Parses the very text that was measured; reading the file again could bring in
                // other content.
                std::istringstream in(text);
                boost::property_tree::read_json(in, tree);
                for (const Source& s : kSources)
                    keys.*s.field = tree.get<std::string>(s.key, "");
            } catch (const std::exception&) {
                // The parser's message quotes the file; the keys stay out of the log.
                fault = "is not a JSON settings file";
                // All fields are emptied, so a failure part way leaves no mixture of file values
                // and blanks.
                keys = ServiceKeys();
            }
        }
        if (fault)
            setAside(path, fault);
    }
    // A variable that is set but empty also counts and blanks the file's value; only an unset one
    // leaves it.
    for (const Source& s : kSources)
        if (const char* value = std::getenv(s.environment))
            keys.*s.field = value;
    return keys;
}
