/*
 * Turns badge files into an id, a text and a colour, and picks the file that counts.
 * readBulletinBadge starts with id 0 and passes the same outputs to the file reader for one copy
 * and, if needed, the other. This relies on the reader leaving its outputs alone when it fails.
 * The lock is held for each file separately, not across both.
 */
#include "bulletinBadge.h"

#include "menus/downloads/contentDownloads.h"

#include "common/commonServices.h"
#include "core/Color.h"
#include "core/formats/Preferences.h"
#include "core/formats/xmlDoor.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"

#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <mutex>
#include <vector>

namespace pt = boost::property_tree;

namespace {

constexpr size_t kBadgeMaxBytes = xmlReaderLimits(XmlReader::BADGE).bytes;

} // namespace

bool parseBulletinBadge(const std::string& text, BulletinBadge& badge)
{
    // A badge is one element: a file of more is no badge, refused before a tree is built from it.
    pt::ptree tree;
    // A result that tests true means the text was refused; the badge is then left as it was.
    if (readXmlThroughDoor(XmlReader::BADGE, text, tree))
        return false;
    const auto root = tree.get_child_optional("BADGE");
    if (!root)
        return false;
    // Starting from the defaults clears earlier values and supplies the colour used when the
    // attribute is missing.
    badge = BulletinBadge();
    badge.id = root->get<int>("<xmlattr>.id", 0);
    if (!root->get_optional<int>("<xmlattr>.id"))
        badge.id = 0;
    badge.text = root->get<std::string>("<xmlattr>.text", "");
    const std::string color = root->get<std::string>("<xmlattr>.color", badge.color);
    Color parsed;
    // The parsed colour serves only as a test; the badge keeps the text.
    if (parsed.Parse(color))
        badge.color = color;
    return true;
}

void readBulletinBadgeFile(const std::string& path, std::string* text, std::string* color, int* id)
{
    std::lock_guard<std::mutex> guard(bulletinLock());
    // Read only as a regular file: a pipe in the downloaded folder would wait for a writer.
    std::vector<char> bytes;
    const bool read = cp_readFile(path.c_str(), bytes, kBadgeMaxBytes);
    // A missing file is an ordinary case and is not logged, unlike one that cannot be read or
    // parsed.
    if (!read && errno == ENOENT)
        return;
    BulletinBadge badge;
    if (!read || !parseBulletinBadge(std::string(bytes.begin(), bytes.end()), badge)) {
        cp_log("Bulletin: %s is no badge file\n", path.c_str());
        return;
    }
    if (text)
        *text = badge.text;
    if (color)
        *color = badge.color;
    if (id)
        *id = badge.id;
}

int readBulletinBadge(std::string* text, std::string* color)
{
    int id = 0;
    readBulletinBadgeFile(downloadedContentFile("bulletin", "badge.xml"), text, color, &id);
    if (id == 0)
        readBulletinBadgeFile(shippedContentFile("bulletin", "badge.xml"), text, color, &id);
    return id;
}

bool isBulletinUnviewed()
{
    Preferences& save = getCommonSaveData();
    const int viewed = save.Exists("bulletin.viewedId") ? save.GetInt("bulletin.viewedId") : 0;
    // Any difference counts, not only a higher id: with 7 seen, a badge of 5 is unviewed.
    return readBulletinBadge(nullptr, nullptr) != viewed;
}
