// Finding the picture behind an image source name: "scheme:" URLs naming an image inside a
// bank (host "localhost" stands for the first bank), and scaled variants of a plain file
// ("button@150p.png" is button.png drawn at 150 percent).
#pragma once

#include <string>
#include <utility>
#include <vector>

// "scheme:" (letters, '+', '-', '.'; a letter first) followed by one to three separators.
bool isUrl(const char* text);
// Each is empty when text is no URL.
std::string getUrlScheme(const char* text);
std::string getUrlHost(const char* text);
std::string getUrlPath(const char* text);

// The entries of one folder, listed once, for a caller that finds many names' variants in it:
// a look-up reads only the entries whose names begin as the name does, so a folder of
// thousands of pictures costs one listing, not one for each picture.
class FolderListing {
public:
    FolderListing() = default;
    explicit FolderListing(const std::string& directory);
    // The entries whose names begin with `prefix`, letters compared without regard to case, in
    // the order cp_readdir gives them.
    std::vector<std::string> NamesBeginning(const std::string& prefix) const;
    size_t Size() const { return entries.size(); }

private:
    // Each name after its lower-case form, ordered by that form.
    std::vector<std::pair<std::string, std::string>> entries;
};

// The file that best serves the wanted display scale: the smallest variant at or above it,
// else the plain file. SVG files serve any scale as they are. The name's folder is listed,
// or taken from `listing`, a listing of that folder.
std::string getScaledFilename(const char* name, double* scale, double* inverseScale, double wantedScale);
std::string getScaledFilename(const char* name, double* scale, double* inverseScale, double wantedScale,
                              const FolderListing& listing);
