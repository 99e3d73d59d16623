/*
 * Takes image source names apart and picks the file that suits a display scale. The URL functions
 * all rest on one parser and differ only in the part they copy out. The scaled look-up splits a
 * name into folder, stem and extension, asks a folder listing for the entries that begin with the
 * stem, keeps those that are the plain file or a percent variant, and chooses among them by scale.
 * The listing is sorted once when built, so one listing can serve many look-ups in the same
 * folder.
 */
#include "imageSource.h"

#include "pathnames.h"

#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The parts of a URL: the scheme before the ':', the host ("localhost" unless exactly two
// separators follow the ':'), and the path from the separator that ends the host.
struct UrlParts {
    const char* scheme;
    size_t schemeLength;
    const char* host;
    size_t hostLength;
    const char* path;
};

// Nothing is copied: the parts point into `text`, apart from the literal "localhost", so they are
// valid only as long as the text is. On false the parts are left unset, which is why callers test
// the result before reading them.
bool parseUrl(const char* text, UrlParts* parts)
{
    if (!text)
        return false;
    const char* colon = std::strchr(text, ':');
    if (!colon || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    const char* p = text;
    while (std::isalpha(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.')
        ++p;
    // The run of scheme characters must end exactly at the first colon; "my pic:/a" stops at the
    // blank and is no URL.
    if (p != colon)
        return false;
    int separators = 0;
    while (isSeparator(colon[1 + separators]))
        ++separators;
    if (separators < 1 || separators > 3)
        return false;
    parts->scheme = text;
    parts->schemeLength = size_t(colon - text);
    if (separators == 2) {
        parts->host = colon + 3;
        parts->hostLength = 0;
        while (parts->host[parts->hostLength] && !isSeparator(parts->host[parts->hostLength]))
            ++parts->hostLength;
        parts->path = parts->host + parts->hostLength;
    } else {
        parts->host = "localhost";
        parts->hostLength = 9;
        parts->path = colon + separators;
    }
    return true;
}

// Digits with an optional fraction: "150", "62.5".
bool isDecimalNumber(const std::string& text)
{
    // Digits are counted on both sides of the point, so "62." and ".5" pass while "." alone fails.
    // The final comparison refuses anything left over, such as a sign or a second point.
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++digits;
    return digits > 0 && i == text.size();
}

bool endsWith(const std::string& text, char c)
{
    return !text.empty() && text.back() == c;
}

// As strcasecmp compares letters in the C locale.
std::string lowerCase(const char* text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

} // namespace

bool isUrl(const char* text)
{
    UrlParts parts;
    return parseUrl(text, &parts);
}

std::string getUrlScheme(const char* text)
{
    UrlParts parts;
    return parseUrl(text, &parts) ? std::string(parts.scheme, parts.schemeLength) : "";
}

std::string getUrlHost(const char* text)
{
    UrlParts parts;
    return parseUrl(text, &parts) ? std::string(parts.host, parts.hostLength) : "";
}

std::string getUrlPath(const char* text)
{
    UrlParts parts;
    return parseUrl(text, &parts) ? std::string(parts.path) : "";
}

// A folder that cannot be opened gives an empty listing, not an error. The real name is kept
// beside the lower-case one because the caller needs it to build the path.
FolderListing::FolderListing(const std::string& directory)
{
    if (CP_DIR* dir = cp_opendir(directory.c_str())) {
        while (CP_DIRENT* entry = cp_readdir(dir))
            entries.emplace_back(lowerCase(entry->name), entry->name);
        cp_closedir(dir);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<std::string> FolderListing::NamesBeginning(const std::string& prefix) const
{
    // Entries are ordered by their lower-case form, so all those sharing a prefix stand together:
    // the binary search finds the first, and the loop ends at the first that differs. An empty
    // prefix returns every entry.
    const std::string lowered = lowerCase(prefix.c_str());
    std::vector<std::string> names;
    for (auto at = std::lower_bound(entries.begin(), entries.end(), lowered,
                                    [](const auto& entry, const std::string& key) { return entry.first < key; });
         at != entries.end() && at->first.compare(0, lowered.size(), lowered) == 0; ++at)
        names.push_back(at->second);
    // cp_readdir's order, in which the first of two equal variants wins.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

// The folder is listed only for names that need it: an SVG is answered before the listing is
// looked at, so it gets an empty one. A bare name is looked up in ".".
std::string getScaledFilename(const char* name, double* scale, double* inverseScale, double wantedScale)
{
    const std::string folder = getFileDirectory(name);
    const bool svg = strcasecmp(getFileExtension(name).c_str(), ".svg") == 0;
    return getScaledFilename(name, scale, inverseScale, wantedScale,
                             svg ? FolderListing() : FolderListing(folder.empty() ? std::string(".") : folder));
}

std::string getScaledFilename(const char* name, double* scale, double* inverseScale, double wantedScale,
                              const FolderListing& listing)
{
    const std::string stem = getFileStem(name);
    const std::string extension = getFileExtension(name);
    if (strcasecmp(extension.c_str(), ".svg") == 0) {
        *scale = wantedScale;
        *inverseScale = 1.0 / wantedScale;
        return cp_path(name);
    }

    const std::string folder = getFileDirectory(name);
    const std::string directory = folder.empty() ? std::string(".") : folder;
    struct Candidate {
        std::string path;
        double scale;
    };
    std::vector<Candidate> candidates;
    // An index, not a pointer, because the vector may move its elements as it grows. It stays -1
    // while no plain file has been seen.
    int plain = -1;
    for (const std::string& entry : listing.NamesBeginning(stem)) {
        const std::string entryStem = getFileStem(entry.c_str());
        // The listing matched the beginning of whole entry names, so the extension and the stem
        // are compared separately here.
        if (strcasecmp(getFileExtension(entry.c_str()).c_str(), extension.c_str()) != 0 ||
            entryStem.size() < stem.size() || strncasecmp(entryStem.c_str(), stem.c_str(), stem.size()) != 0)
            continue;
        const std::string path = directory + "\\" + entry;
        // Equal length after a matching beginning means the same stem. Where names differ only in
        // case, the first one stays the plain file.
        if (entryStem.size() == stem.size()) {
            if (plain < 0)
                plain = int(candidates.size());
            candidates.push_back({path, 1.0});
            continue;
        }
        const std::string rest = entryStem.substr(stem.size());
        // The shortest suffix is three characters, as in "@5p". Names that merely begin alike,
        // such as "button_over" for "button", drop out here.
        if (rest.size() < 3 || rest.front() != '@' || !endsWith(rest, 'p'))
            continue;
        // Cuts off the '@' and the 'p': "@150p" leaves "150", which becomes 1.5 below.
        const std::string number = rest.substr(1, rest.size() - 2);
        if (!isDecimalNumber(number))
            continue;
        candidates.push_back({path, std::strtod(number.c_str(), nullptr) / 100.0});
    }

    // The candidates no longer grow, so pointers to them hold. The strict comparison lets the
    // earlier of two equal scales win.
    const Candidate* chosen = nullptr;
    for (const Candidate& c : candidates)
        if (c.scale >= wantedScale && (!chosen || c.scale < chosen->scale))
            chosen = &c;
    if (!chosen && plain >= 0)
        chosen = &candidates[size_t(plain)];
    // Reached when there is no plain file and no variant is large enough, even if smaller variants
    // exist; the name is then passed on as given.
    if (!chosen) {
        *scale = 1.0;
        *inverseScale = 1.0;
        return cp_path(name);
    }
    *scale = chosen->scale;
    *inverseScale = 1.0 / chosen->scale;
    return cp_path(chosen->path.c_str());
}
