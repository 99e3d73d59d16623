#include "catalog.h"

#include "menus/downloads/contentDownloads.h"

#include "common/commonServices.h"
#include "core/Translator.h"
#include "core/formats/Preferences.h"
#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <boost/format.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <mutex>
#include <strings.h>
#include <vector>

namespace pt = boost::property_tree;

namespace {

bool equalsNoCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool readBounded(const std::string& path, std::string& text)
{
    // Read only as a regular file: a pipe in a downloaded folder would wait for a writer.
    std::vector<char> bytes;
    if (!cp_readFile(path.c_str(), bytes, kCatalogMaxBytes)) {
        if (errno == EFBIG)
            cp_log("MoreGames: %s is longer than a catalogue may be\n", path.c_str());
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The CATALOG element, or null (with a log line) when the text is no catalogue.
bool parseTree(const std::string& text, pt::ptree& tree)
{
    const XmlRefusal refusal = readXmlThroughDoor(XmlReader::CATALOGUE, text, tree);
    switch (refusal.kind) {
    case XmlRefusal::NONE: break;
    case XmlRefusal::TOO_LARGE: cp_log("MoreGames: the catalogue is longer than a catalogue may be\n"); return false;
    case XmlRefusal::TOO_DEEP: cp_log("MoreGames: the catalogue is nested too deeply\n"); return false;
    case XmlRefusal::TOO_MANY_ELEMENTS:
        cp_log("MoreGames: the catalogue holds more than %zu elements\n", kCatalogMaxElements);
        return false;
    case XmlRefusal::NOT_XML:
        cp_log("MoreGames: the catalogue does not parse: %s (line %zu)\n", refusal.message.c_str(), refusal.line);
        return false;
    case XmlRefusal::NO_MEMORY: cp_log("MoreGames: the catalogue needs more memory than there is\n"); return false;
    }
    if (!tree.get_child_optional("CATALOG")) {
        cp_log("MoreGames: the catalogue has no CATALOG root\n");
        return false;
    }
    return true;
}

std::string attribute(const pt::ptree& element, const char* name, const char* fallback = "")
{
    return element.get<std::string>(std::string("<xmlattr>.") + name, fallback);
}

} // namespace

bool parseCatalog(const std::string& text, std::vector<CatalogGame>& games)
{
    games.clear();
    pt::ptree tree;
    if (!parseTree(text, tree))
        return false;
    for (const auto& [tag, element] : tree.get_child("CATALOG")) {
        if (tag != "GAME")
            continue;
        if (games.size() == kCatalogMaxGames) {
            cp_log("MoreGames: the catalogue lists more than %zu games; the rest are left out\n", kCatalogMaxGames);
            break;
        }
        CatalogGame game;
        game.id = attribute(element, "id");
        game.hidden = equalsNoCase(attribute(element, "hidden", "FALSE"), "TRUE");
        game.vignette = attribute(element, "vignette");
        game.icon = attribute(element, "icon");
        game.name = attribute(element, "name");
        game.description = attribute(element, "description");
        for (const auto& [osTag, os] : element) {
            if (osTag != "OS" || game.platforms.size() == kCatalogMaxPlatforms)
                continue;
            CatalogPlatform platform{attribute(os, "type"), attribute(os, "name"), attribute(os, "badge"),
                                     attribute(os, "url")};
            if (game.selected < 0 && (equalsNoCase(platform.type, "(default)") || equalsNoCase(platform.type, "CP_IPHONE"))) {
                if (platform.badge.empty() || platform.url.empty()) {
                    cp_log("MoreGames: a platform of \"%s\" has no badge or address\n", game.name.c_str());
                    games.clear();
                    return false;
                }
                game.selected = int(game.platforms.size());
            }
            game.platforms.push_back(std::move(platform));
        }
        games.push_back(std::move(game));
    }
    return true;
}

bool readCatalogFile(const std::string& path, std::vector<CatalogGame>& games)
{
    std::string text;
    games.clear();
    return readBounded(path, text) && parseCatalog(text, games);
}

int countCatalogGamesInText(const std::string& text)
{
    pt::ptree tree;
    if (!parseTree(text, tree))
        return 0;
    int count = 0;
    for (const auto& [tag, element] : tree.get_child("CATALOG"))
        if (tag == "GAME" && !equalsNoCase(attribute(element, "id"), "KELVADOR"))
            ++count;
    return count;
}

int countCatalogGamesInFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(moreGamesLock());
    std::string text;
    if (!readBounded(path, text))
        return 0;
    return countCatalogGamesInText(text);
}

int countCatalogGames()
{
    const int downloaded = countCatalogGamesInFile(downloadedContentFile("moregames", "catalog.xml"));
    return downloaded != 0 ? downloaded : countCatalogGamesInFile(shippedContentFile("moregames", "catalog.xml"));
}

int getUnviewedGameCount()
{
    Preferences& save = getCommonSaveData();
    const int viewed = save.Exists("moreGames.viewedCount") ? save.GetInt("moreGames.viewedCount") : 0;
    return std::max(0, countCatalogGames() - viewed);
}

std::string catalogPicturePath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return "";
    return joinContainedPath(folder, name.c_str(), "MoreGames");
}

std::string formatPlatformText(const std::string& format, const std::vector<std::string>& names,
                               const Translator& translator)
{
    std::string list;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        if (!list.empty())
            list += ", ";
        list += translator.TranslateMarkers(name.c_str());
    }
    try {
        boost::format text(translator.TranslateMarkers(format.c_str()));
        text % list;
        return text.str();
    } catch (const boost::io::format_error&) {
        return list;
    }
}
