/*
 * Holds the match settings in a static table and saves them, together with each weapon's removed
 * flag, to an XML-like file. Settings are stored as indexes into their lists of choices, and
 * setMatchSetting clamps each index, including those read from the file. Loading, saving,
 * resetting and changing a setting all assert the game thread, since the table has no lock. The
 * weapon flags live in the weapon list, so that list must be filled before loading.
 */
#include "localSettings.h"

#include "core/tokens.h"
#include "platform/cp_app.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_settingsFile.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The file stores positions in these lists, not the words, so reordering a list changes what saved
// files mean.
const char* const kTerrainTypes[] = {"Hill", "Valley", "Cliff", "Flats", "Random"};
const char* const kSizes[] = {"Small", "Medium", "Large"};
const char* const kTurret[] = {"Absolute"};
const char* const kLevels[] = {"None", "Low", "Medium", "High"};
const char* const kChanges[] = {"Never", "Per Shot", "Per Volley", "Random"};

// Each row holds a label, its choices, their number and the chosen index. The number must match
// the length of the list, because setMatchSetting relies on it for its upper limit.
MatchSetting settings[MATCH_SETTING_COUNT] = {
    {"      Terrain Type :", kTerrainTypes, 5, 0}, {"    Explosion Size :", kSizes, 3, 0},
    {"    Explosion Kick :", kSizes, 3, 0},        {"Turret Orientation :", kTurret, 1, 0},
    {"        Wind Speed :", kLevels, 4, 0},       {"  Wind Variability :", kLevels, 4, 0},
    {"       Wind Change :", kChanges, 4, 0},
};

// The keys pair with the rows of settings by position, so both must be kept in the same order.
const char* const kKeys[MATCH_SETTING_COUNT] = {"terrainType",       "explosionSize", "explosionKick",  "turretOrientation",
                                                "windSpeed",         "windVariability", "windChange"};

// Without a path, the standard local settings file in the home directory is used.
std::string filePath(const char* path)
{
    return path ? cp_path(path) : cp_homePath(cp_settingsFileName(CP_SETTINGS_LOCAL));
}

// Weapon names are the user's text inside a quoted attribute: the five characters that could
// end the value or start markup are written as entities and read back.
std::string escape(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p)
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        default: out += *p;
        }
    return out;
}

std::string unescape(const char* text)
{
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};
    std::string out;
    // A single pass from left to right, so text produced by a replacement is not decoded again:
    // "&amp;lt;" gives "&lt;" and not "<". An ampersand that starts none of the five entities is
    // copied as it is.
    for (const char* p = text; *p;) {
        bool replaced = false;
        for (const auto& e : kEntities)
            if (std::strncmp(p, e.entity, std::strlen(e.entity)) == 0) {
                out += e.c;
                p += std::strlen(e.entity);
                replaced = true;
                break;
            }
        if (!replaced)
            out += *p++;
    }
    return out;
}

} // namespace

MatchSetting* matchSettingsTable()
{
    return settings;
}

int32_t matchSetting(int index)
{
    return index >= 0 && index < MATCH_SETTING_COUNT ? settings[index].value : 0;
}

void setMatchSetting(int index, int32_t value)
{
    cp_assertGameThread("setMatchSetting");
    if (index < 0 || index >= MATCH_SETTING_COUNT)
        return;
    // With 4 choices a value of 9 becomes 3 and -2 becomes 0.
    settings[index].value = std::max(std::min(value, settings[index].choiceCount - 1), 0);
}

void loadLocalSettings(const char* path)
{
    cp_assertGameThread("loadLocalSettings");
    // A settings file that is a pipe is set aside without waiting for a writer.
    std::vector<char> bytes;
    // If the file cannot be read, the settings and weapon flags in memory stay as they are.
    if (!cp_readSettingsFile(filePath(path).c_str(), bytes, CP_READ_FILE_LIMIT))
        return;
    const std::string text(bytes.begin(), bytes.end());
    const char* end = text.data() + text.size();

    XmlTag tag;
    const char* p = readXmlTag(text.c_str(), &tag, end);
    if (std::strcmp(tag.name, "SETTINGS") != 0) {
        cp_log("Settings: %s holds no settings; the match settings keep their defaults\n", filePath(path).c_str());
        cp_setAsideSettingsFile(filePath(path).c_str(), "holds no settings");
    }
    for (int i = 0; i < MATCH_SETTING_COUNT; ++i) {
        // An attribute that is missing sets its setting to 0, the first choice, and does not keep
        // the value in memory. Text that is no number also gives 0 through atoi.
        const char* value = tag.count ? tag.Attribute(kKeys[i]) : nullptr;
        setMatchSetting(i, value ? std::atoi(value) : 0);
    }
    // The first read takes the opening WEAPON_LIST tag and the second the first tag inside it.
    p = readXmlTag(p, &tag, end);
    p = readXmlTag(p, &tag, end);
    // The loop stops at the first tag with another name, normally the closing one of the list.
    while (std::strcmp(tag.name, "WEAPON") == 0) {
        // A weapon line without a name is passed over.
        if (const char* name = tag.Attribute("name")) {
            const char* removed = tag.Attribute("removed");
            // Names that match no weapon are ignored, and weapons the file does not mention keep
            // their flag. A missing "removed" attribute counts as not removed.
            if (WEAPLIST_STRUCT* weapon = getWeaponByName(unescape(name).c_str()))
                weapon->removedFlag = removed && std::atoi(removed) != 0;
        }
        p = readXmlTag(p, &tag, end);
    }
    // A file may mark every weapon as removed; the first one is then put back so that at least one
    // is active.
    if (totalActiveWeapons() <= 0 && totalWeapons() > 0)
        getWeapon(0)->removedFlag = false;
}

bool saveLocalSettings(const char* path)
{
    cp_assertGameThread("saveLocalSettings");
    std::string text = "<SETTINGS\n";
    // The loader finds settings by key, so their order in the file does not matter.
    for (int i = 0; i < MATCH_SETTING_COUNT; ++i)
        text += std::string("  ") + kKeys[i] + "=\"" + std::to_string(settings[i].value) + "\"\n";
    text += "/>\n<WEAPON_LIST>\n";
    for (int i = 0; i < totalWeapons(); ++i) {
        const WEAPLIST_STRUCT* weapon = getWeapon(i);
        // The name must be escaped here because the loader unescapes it before looking up the
        // weapon.
        text += std::string("  <WEAPON name=\"") + escape(weapon->name) + "\" removed=\"" +
                (weapon->removedFlag ? "1" : "0") + "\"/>\n";
    }
    text += "</WEAPON_LIST>\n";
    const std::string file = filePath(path);
    // The whole text is built first and written in one atomic step, so a failed write does not
    // leave a half-written settings file.
    if (!cp_writeFileAtomic(file.c_str(), text.data(), text.size())) {
        cp_log("Unable to write the match settings to %s\n", file.c_str());
        return false;
    }
    return true;
}

// Changes only the values in memory; the file keeps the old ones until saveLocalSettings is
// called.
void resetLocalSettings()
{
    cp_assertGameThread("resetLocalSettings");
    for (MatchSetting& setting : settings)
        setting.value = 0;
    for (int i = 0; i < totalWeapons(); ++i)
        getWeapon(i)->removedFlag = false;
}
