// The more-games catalogue "catalog.xml": the maker's other games, each with its pictures,
// name, description and platforms, read into plain records. A copy ships in the resource
// folder's "moregames"; a newer one may be downloaded into the save folder's (contentDownloads.h),
// and the downloaded copy is preferred. The catalogue comes from the network: its sizes are
// bounded and its picture names must stay inside the catalogue's folder.
#pragma once

#include "core/formats/xmlDoor.h"

#include <string>
#include <vector>

class Translator;

struct CatalogPlatform {
    std::string type; // "(default)" and "CP_IPHONE" may give the game's badge
    std::string name; // shown in the platform list; may hold translation markers
    std::string badge;
    std::string url;
};

struct CatalogGame {
    std::string id;
    bool hidden = false;
    std::string vignette;
    std::string icon;
    std::string name;
    std::string description;
    std::vector<CatalogPlatform> platforms;
    // The platform whose badge and store address the game shows; -1 when none may.
    int selected = -1;
};

// At most this many games and platforms per game are read. The file comes in through the door
// of downloaded documents (xmlDoor.h): one longer, or of more elements, is refused whole
// before it is parsed.
constexpr size_t kCatalogMaxGames = 200;
constexpr size_t kCatalogMaxPlatforms = 16;
constexpr size_t kCatalogMaxBytes = xmlReaderLimits(XmlReader::CATALOGUE).bytes;
constexpr size_t kCatalogMaxElements = xmlReaderLimits(XmlReader::CATALOGUE).elements;

// The games of the CATALOG root in document order (hidden ones too). False, with a log line,
// when the text does not parse, has no CATALOG root, or a selected platform lacks its badge
// or address: such a catalogue is not used.
bool parseCatalog(const std::string& text, std::vector<CatalogGame>& games);
bool readCatalogFile(const std::string& path, std::vector<CatalogGame>& games);

// The games a player may not have seen: every game but the game itself (id "KELVADOR" in any
// case); hidden games count. 0 when the file is missing or does not parse.
int countCatalogGamesInText(const std::string& text);
// Holds the more-games lock while it reads.
int countCatalogGamesInFile(const std::string& path);
// The downloaded catalogue's count, or the shipped one's when that is 0.
int countCatalogGames();
// countCatalogGames less the count when the screen was last shown ("moreGames.viewedCount"
// of the save data), never below 0.
int getUnviewedGameCount();

// The picture file of the catalogue's folder, or empty when the name would leave the folder.
std::string catalogPicturePath(const std::string& folder, const std::string& name);

// The platform list of a game: its non-empty platform names, each translated, joined by ", ",
// set into the layout's format text (one "%1%" or "%s"). A format that is not one gives the
// list alone.
std::string formatPlatformText(const std::string& format, const std::vector<std::string>& names,
                               const Translator& translator);
