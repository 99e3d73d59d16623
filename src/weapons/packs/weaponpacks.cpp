/*
 * Finds weapon pack files, reads them and fills the pack, weapon, trigger and weapon-object lists.
 * loadWeaponPacks clears the previous load, gathers and sorts file names, loads the packs one by
 * one, and resolves trigger commands once at the end. For each pack the file is descrambled in
 * memory, its two header lines create the record, and the body is dispatched by keyword to the
 * section readers. The shared record of the text being read lets those readers report a fault by
 * position alone; it is valid only while loadWeaponPack holds the buffer.
 */
#include "weaponpacks.h"

#include "platform/cp_app.h"
#include "weapons/script/WeapScript.h"
#include "weapons/triggers/triggers.h"
#include "weaponlist.h"

#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "core/tokens.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t MAX_PACK_FILES = 1024;
constexpr int EXTRA_FOLDER_DEPTH = 16;
constexpr size_t MAX_DATA_PATH = 2047;

// Weapons keep a plain pointer to their pack, so each pack has its own allocation and does not
// move when the list grows.
std::vector<std::unique_ptr<WeaponPack>> packs;

// The pack being read, for the reports of its faults.
struct PackText {
    // These point into the buffer of loadWeaponPack and must be cleared before it is freed. The
    // end is the position of the added terminator, not one past it.
    const char* fileName = nullptr;
    const char* start = nullptr;
    const char* end = nullptr;
};
PackText reading;

// Weapon ids of the packs the game ships, so that an id never depends on which other packs
// are present.
const struct {
    const char* fileName;
    int32_t firstWeaponId;
} kKnownPacks[] = {
    {"weaplist.wep", 0},     {"weaplist2.wep", 30},    {"weaplist3.wep", 60},     {"weaplist4.wep", 65},
    {"weaplist5.wep", 80},   {"weaplist6.wep", 85},    {"weaplist7.wep", 100},    {"weaplist8.wep", 105},
    {"weaplist9.wep", 120},  {"weaplist_10.wep", 125}, {"weaplist_11.wep", 130},  {"weaplist_12.wep", 145},
    {"weaplist_13.wep", 150}, {"weaplist_14.wep", 165}, {"weaplist_15.weap", 170},
};

// The section keywords of the weapon-object classes and their action kinds.
const struct {
    const char* keyword;
    int kind;
} kObjectSections[] = {
    {"BULLET:", ACTION_BULLET},     {"EXPLOSION:", ACTION_EXPLOSION},     {"SHRAPNEL:", ACTION_SHRAPNEL},
    {"DIRTBALL:", ACTION_DIRTBALL}, {"CRUISER:", ACTION_CRUISER},         {"FIRE:", ACTION_FIRE},
    {"SUPERBALL:", ACTION_SUPERBALL}, {"ZAPPER:", ACTION_ZAPPER},         {"DIRTSLINGER:", ACTION_DIRTSLINGER},
    {"MAGICWALL:", ACTION_MAGICWALL}, {"DIRTMOVER:", ACTION_DIRTMOVER},   {"TRACER:", ACTION_TRACER},
    {"JUMPJETS:", ACTION_JUMPJETS}, {"LIGHTNING:", ACTION_LIGHTNING},     {"FOG:", ACTION_FOG},
    {"DEBRIS:", ACTION_DEBRIS},
};

// The row number is the hook number: setHook uses the same index here and in the pack's hook
// arrays, so the rows must follow the order of the PACK_HOOK constants.
const struct {
    const char* keyword;
    const char* labelWord;
} kHookKeywords[PACK_HOOK_COUNT] = {
    {"BEGINGAME_LUA:", "BEGINGAME"},   {"ENDGAME_LUA:", "ENDGAME"},       {"DOGAME_LUA:", "DOGAME"},
    {"LATEDOGAME_LUA:", "LATEDOGAME"}, {"BEGINROUND_LUA:", "BEGINROUND"}, {"ENDROUND_LUA:", "ENDROUND"},
};

// A pack outside the table starts at 0 unless its own WEAPON_INDEX: line says otherwise.
int32_t knownFirstWeaponId(const char* fileName)
{
    for (const auto& known : kKnownPacks)
        if (std::strcmp(known.fileName, fileName) == 0)
            return known.firstWeaponId;
    return 0;
}

// A pack file's name carries ".wep" or ".weap" from its first dot on.
bool isPackFileName(const char* name)
{
    // Searching from the first dot means that "my.pack.wep" is not accepted: the text compared is
    // ".pack.wep". Letter case counts as well.
    const char* dot = std::strchr(name, '.');
    return dot && (std::strcmp(dot, ".wep") == 0 || std::strcmp(dot, ".weap") == 0);
}

int lineAt(const PackText& text, const char* at)
{
    int line = 1;
    for (const char* p = text.start; p < at && p < text.end; ++p)
        line += *p == '\n' ? 1 : 0;
    return line;
}

// Copies as much of value as the field holds.
template <size_t N>
void copyCut(char (&field)[N], const char* value)
{
    std::snprintf(field, N, "%s", value);
}

// Reads past a section whose class has no reader: up to a token that begins with "}".
const char* skipSection(const char* text)
{
    char token[1024];
    const char* p = getNextToken(text, token, -1, nullptr, sizeof token);
    // The empty token ends the loop when the text runs out before a closing brace.
    while (token[0] && token[0] != '}')
        p = getNextToken(p, token, -1, nullptr, sizeof token);
    return p;
}

// Either way the result is the position from which the pack body goes on, so a class without a
// reader costs only its own section.
const char* readObjectSection(const char* keyword, int kind, const char* text, const char* name)
{
    if (auto read = getActionClass(kind).loadConfig)
        return read(text, name);
    cp_log("Weapon pack %s:%d: no reader for %s sections in this build; \"%s\" is skipped\n", reading.fileName,
           lineAt(reading, text), keyword, name);
    return skipSection(text);
}

void setHook(WeaponPack& pack, int hook, const char* function, const char* at)
{
    // A name that is too long leaves the hook as it was. The name is what runHook tests, so a hook
    // that was empty stays off.
    if (std::strlen(function) >= sizeof pack.hookFunctions[hook]) {
        reportPackFault(at, "the %s function name \"%s\" is longer than %d characters", kHookKeywords[hook].labelWord,
                        function, int(sizeof pack.hookFunctions[hook]) - 1);
        return;
    }
    std::strcpy(pack.hookFunctions[hook], function);
    char label[256];
    std::snprintf(label, sizeof label, "%s \"%s\" (function=\"%s\")", kHookKeywords[hook].labelWord, pack.name,
                  function);
    // The label is built once here and passed along with each call of the function; it is cut at
    // 255 characters.
    pack.hookLabels[hook] = label;
}

void loadLuaFile(WeaponPack& pack, const char* file, const char* at)
{
    if (std::strlen(file) >= sizeof pack.luaFile) {
        reportPackFault(at, "the Lua file name is longer than %d characters", int(sizeof pack.luaFile) - 1);
        return;
    }
    std::strcpy(pack.luaFile, file);
    std::string path = weaponDataPath(file);
    // An empty path means the name was refused and already logged, so nothing is run.
    if (!path.empty())
        getWeapScript().LoadFile(resolveDataPath(path.c_str()).c_str());
}

// Reads the keyword lines of a pack after its two header lines, up to "DONE" or the end.
void readPackBody(WeaponPack& pack, const char* p, int32_t weaponId)
{
    char keyword[1024];
    char value[2048];
    for (;;) {
        p = getNextToken(p, keyword, -1, nullptr, sizeof keyword);
        if (!keyword[0] || std::strcmp(keyword, "DONE") == 0)
            return;
        // PAUSE takes no value, so it is skipped before the rest of its line would be read as one.
        if (std::strcmp(keyword, "PAUSE") == 0)
            continue;
        // Remembers the keyword's own line for fault reports, as reading the value moves p on.
        const char* at = p;
        p = getRestOfLine(p, value, -1, nullptr, sizeof value);

        if (std::strcmp(keyword, "WEAPON:") == 0) {
            WEAPLIST_STRUCT* added = nullptr;
            // For "weaplist2.wep" ids start at 30, so its first three weapons get 30, 31 and 32,
            // even if the second is refused.
            p = loadWeaponConfig(p, value, weaponId, &added);
            if (added)
                added->pack = &pack;
            // A refused weapon keeps its id, so the ids of the weapons after it stay put.
            ++weaponId;
        } else if (std::strcmp(keyword, "TRIGGER:") == 0) {
            p = loadTriggerConfig(p, value);
        } else if (std::strcmp(keyword, "WEAPON_INDEX:") == 0) {
            // Changes the ids from here on: weapons already read keep theirs, and the next one
            // takes this number.
            weaponId = pack.firstWeaponId = std::atoi(value);
        } else if (std::strcmp(keyword, "NEW_PACK:") == 0) {
            pack.newFlag = std::strcmp(value, "TRUE") == 0;
        } else if (std::strcmp(keyword, "PACK_NUMBER:") == 0) {
            pack.packNumber = std::atoi(value);
        } else if (std::strcmp(keyword, "RELEASE_DATE:") == 0) {
            copyCut(pack.releaseDate, value);
        } else if (std::strcmp(keyword, "PACK_DESCRIPTION:") == 0) {
            copyCut(pack.description, value);
        } else if (std::strcmp(keyword, "LUA_FILE:") == 0) {
            loadLuaFile(pack, value, at);
        } else {
            // Hooks and object sections share this last branch, since both are looked up in
            // tables. A hook named twice keeps its later function.
            for (int hook = 0; hook < PACK_HOOK_COUNT; ++hook)
                if (std::strcmp(keyword, kHookKeywords[hook].keyword) == 0)
                    setHook(pack, hook, value, at);
            for (const auto& section : kObjectSections)
                if (std::strcmp(keyword, section.keyword) == 0)
                    p = readObjectSection(section.keyword, section.kind, p, value);
        }
    }
}

// On success the bytes end with a terminator, which the token readers need to find the end of the
// text.
bool readPackFile(const std::string& path, std::vector<char>& bytes)
{
    if (!cp_readFile(cp_path(path.c_str()).c_str(), bytes))
        return false;
    // Cut before the terminator is added, so that the text itself has at most INT_MAX bytes.
    if (bytes.size() > size_t(INT_MAX))
        bytes.resize(size_t(INT_MAX));
    bytes.push_back('\0');
    // The length leaves out the terminator, which must stay 0.
    descrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size() - 1, cp_path(path.c_str()).c_str());
    return true;
}

} // namespace

// Takes a position in the text rather than a line number. Inside the pack being read it becomes
// file and line; for any other text, or with no pack open, only the message is logged.
void reportPackFault(const char* at, const char* format, ...)
{
    // Longer messages are cut to this buffer by vsnprintf.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (reading.start && at >= reading.start && at <= reading.end)
        cp_contentFault(reading.fileName, "ERROR: weapon pack %s:%d: %s\n", reading.fileName, lineAt(reading, at),
                        message);
    else
        cp_log("ERROR: weapon pack: %s\n", message);
}

// An empty result means refused, and callers test for it before opening anything. An accepted
// "a.lua" becomes "weapdata\a.lua".
std::string weaponDataPath(const char* name)
{
    if (!isContainedPath(name)) {
        cp_log("ERROR: weapon data \"%s\" would leave the data folder and is refused\n", name ? name : "");
        return "";
    }
    return std::string("weapdata\\") + name;
}

// A null path gives an empty string, and a longer one is cut to 2047 characters.
std::string resolveDataPath(const char* path)
{
    return std::string(path ? path : "").substr(0, MAX_DATA_PATH);
}

// Adds bare file names without their folder. Depth counts the levels still allowed below this
// folder, so 0 reads the folder itself and goes no deeper. The maximum applies to the whole list,
// including names that were there before the call.
void findWeaponPackFiles(const char* folder, int depth, std::vector<std::string>& names, size_t maximum)
{
    CP_DIR* dir = cp_opendir(folder);
    if (!dir)
        return;
    while (CP_DIRENT* entry = cp_readdir(dir)) {
        if (names.size() >= maximum)
            break;
        std::string path = std::string(folder) + "\\" + entry->name;
        if (cp_isDirEntry(entry)) {
            // The entries "." and ".." lead back to this folder or its parent and would be walked
            // again until the depth ran out.
            if (depth > 0 && std::strcmp(entry->name, ".") != 0 && std::strcmp(entry->name, "..") != 0)
                findWeaponPackFiles(path.c_str(), depth - 1, names, maximum);
        } else if (isPackFileName(entry->name)) {
            if (cp_isRegularFile(cp_path(path.c_str()).c_str()))
                names.push_back(entry->name);
        }
    }
    cp_closedir(dir);
}

void loadWeaponPacks(const char* folder)
{
    cp_assertGameThread("loadWeaponPacks");
    // Frees the earlier load first, so that a reload replaces the lists instead of adding to them.
    freeWeaponPacks();

    std::vector<std::string> names;
    if (CP_DIR* dir = cp_opendir(folder)) {
        while (CP_DIRENT* entry = cp_readdir(dir)) {
            if (names.size() >= MAX_PACK_FILES)
                break;
            if (!cp_isDirEntry(entry) && isPackFileName(entry->name))
                names.push_back(entry->name);
        }
        cp_closedir(dir);
    }
    if (const char* extra = cp_extraDataPath())
        findWeaponPackFiles(extra, EXTRA_FOLDER_DEPTH, names, MAX_PACK_FILES);

    // Sorting makes the load order independent of the directory listing, and unique needs equal
    // names side by side. A name present in both places is loaded once, and loadWeaponPack decides
    // which copy is read. The order is by character: "weaplist2.wep" comes before
    // "weaplist_10.wep".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        loadWeaponPack(folder, name.c_str());

    // Waits until all packs are read, so that the triggers of every pack are in place.
    resolveTriggerCommands();
}

// Returns false without adding a pack if the file name or pack name is too long or the file cannot
// be read. Faults inside the body are reported but do not undo the load.
bool loadWeaponPack(const char* folder, const char* fileName)
{
    // Checked up front because the name is later copied into the fixed field with strcpy.
    if (std::strlen(fileName) >= sizeof WeaponPack::fileName) {
        cp_log("ERROR: weapon pack %s: the file name is longer than %d characters; the pack is not loaded\n",
               fileName, int(sizeof WeaponPack::fileName) - 1);
        return false;
    }
    std::vector<char> bytes;
    bool read = false;
    std::string path;
    // The extra data folder comes first, so its copy replaces the one in the normal folder.
    if (const char* extra = cp_extraDataPath()) {
        path = std::string(extra) + "\\" + fileName;
        read = readPackFile(path, bytes);
    }
    if (!read) {
        std::string base = folder ? folder : "";
        if (!base.empty() && !isPathSeparator(base.back()))
            base += '\\';
        path = resolveDataPath((base + fileName).c_str());
        read = readPackFile(path, bytes);
    }
    if (!read) {
        // A file that exists but cannot be read is raised as a content fault; a missing one is
        // only logged.
        if (cp_contentFileExists(cp_path(path.c_str()).c_str()))
            cp_contentFault(path.c_str(), "ERROR: weapon pack %s cannot be read\n", path.c_str());
        else
            cp_log("ERROR: weapon pack %s cannot be read\n", path.c_str());
        return false;
    }

    // Set before the header is read, as the check of the pack name already reports by position.
    reading = {fileName, bytes.data(), bytes.data() + bytes.size() - 1};
    char line[1024];
    const char* p = getRestOfLine(bytes.data(), line, -1, nullptr, sizeof line);
    if (std::strlen(line) >= sizeof WeaponPack::name) {
        reportPackFault(bytes.data(), "the pack name is longer than %d characters; the pack is not loaded",
                        int(sizeof WeaponPack::name) - 1);
        reading = {};
        return false;
    }
    auto pack = std::make_unique<WeaponPack>();
    std::strcpy(pack->name, line);
    p = getRestOfLine(p, line, -1, nullptr, sizeof line);
    pack->headerNumber = std::atoi(line);
    pack->firstWeaponId = knownFirstWeaponId(fileName);
    // Taken before the body adds weapons, so it is the list index of this pack's first one: with
    // 12 weapons loaded it is 12.
    pack->firstListPosition = totalWeapons();
    std::strcpy(pack->fileName, fileName);
    // The list must own the pack before the body is read, since the weapons store its address.
    packs.push_back(std::move(pack));

    readPackBody(*packs.back(), p, packs.back()->firstWeaponId);
    // The buffer is freed on return, so later reports must no longer compare against it.
    reading = {};
    return true;
}

// Empties the packs and everything their sections filled, which makes pointers from getWeapon and
// weaponPacks invalid. Calling it with nothing loaded is fine, and loadWeaponPacks does so on the
// first load.
void freeWeaponPacks()
{
    cp_assertGameThread("freeWeaponPacks");
    packs.clear();
    freeTriggers();
    freeWeaponList();
    // Covers the kinds from ACTION_BULLET to ACTION_DEBRIS by number; a kind outside that range
    // would keep its configurations across a reload.
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto freeConfigs = getActionClass(kind).freeConfigs)
            freeConfigs();
}

const std::vector<std::unique_ptr<WeaponPack>>& weaponPacks()
{
    return packs;
}
