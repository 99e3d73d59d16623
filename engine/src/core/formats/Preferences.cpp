#include "Preferences.h"

#include "core/formats/descramble.h"
#include "core/formats/infoSettingsText.h"
#include "core/formats/treeNesting.h"
#include "platform/display/cp_display.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_settingsFile.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"

#include <boost/property_tree/info_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace pt = boost::property_tree;

namespace {

// Settings files may come to hold session keys: readable by the user alone.
constexpr int SETTINGS_FILE_MODE = 0600;

void platformDisplayMode(int index, int* width, int* height, int* bitsPerPixel)
{
    CP_DISPLAY_MODE mode = {};
    cp_getDisplayMode(index, &mode);
    *width = mode.width;
    *height = mode.height;
    *bitsPerPixel = mode.bitsPerPixel;
}

const EngineSettingsHost BUILT_IN_HOST = {
    cp_getDriverName,
    cp_getDesktopWidth,
    cp_getDesktopHeight,
    cp_getNumDisplayModes,
    platformDisplayMode,
    [](bool on) { cp_setFullscreen(on); },
    [](bool on) { cp_setDesktopRes(on); },
    cp_setWaveFlag,
    cp_setMusicFlag,
};

const EngineSettingsHost* engineHost = &BUILT_IN_HOST;

pt::ptree::path_type keyPath(const char* key)
{
    return pt::ptree::path_type(key ? key : "", '.');
}

// An even three quarters of a desktop dimension.
int windowedDefault(int desktop)
{
    const int d = int(desktop * 0.75);
    return d + d % 2;
}

// True when storing the value under the path would leave a node with both a value and
// children.
bool mixesValueAndSettings(const pt::ptree& root, pt::ptree::path_type path, const std::string& value)
{
    const pt::ptree* node = &root;
    while (!path.empty()) {
        const auto child = node->find(path.reduce());
        if (child == node->not_found())
            return false;
        node = &child->second;
        if (!path.empty() && !node->data().empty())
            return true;
    }
    return !node->empty() && !value.empty();
}

// The JSON reader takes a byte above 127 only as a lead byte (0xC0 to 0xF7) followed by its
// continuation bytes. The writer copies any byte, so other text would be saved into a file
// that can no longer be read.
bool readableAsJson(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i++]);
        if (c < 0x80)
            continue;
        const int trailing = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        if (trailing < 0)
            return false;
        for (int k = 0; k < trailing; ++k, ++i)
            if (i >= text.size() || (uint8_t(text[i]) & 0xC0) != 0x80)
                return false;
    }
    return true;
}

TreeSyntax syntaxOf(int format)
{
    return format == Preferences::FORMAT_INFO ? TreeSyntax::INFO
           : format == Preferences::FORMAT_XML ? TreeSyntax::XML
                                               : TreeSyntax::JSON;
}

// Parses settings text of the format into `out`; false with the reader's message otherwise.
// `trimWhitespace`: XML text values lose white space at both ends and runs inside collapse.
bool parseSettings(int format, const std::string& text, bool trimWhitespace, pt::ptree& out, std::string& error)
{
    if (nestsTooDeeply(text.data(), text.size(), syntaxOf(format))) {
        error = "nested too deeply";
        return false;
    }
    std::istringstream in(text);
    try {
        if (format == Preferences::FORMAT_INFO)
            pt::read_info(in, out);
        else if (format == Preferences::FORMAT_XML)
            pt::read_xml(in, out, pt::xml_parser::no_comments | (trimWhitespace ? pt::xml_parser::trim_whitespace : 0));
        else
            pt::read_json(in, out);
    } catch (const pt::ptree_error& e) {
        error = e.what();
        return false;
    }
    return true;
}

// The text of the tree in the format; false with the writer's message when the format
// cannot hold it.
bool writeSettings(int format, const pt::ptree& tree, std::string& out, std::string& error)
{
    std::ostringstream text;
    try {
        if (format == Preferences::FORMAT_INFO)
            pt::write_info(text, tree, pt::info_writer_make_settings(' ', 4));
        else if (format == Preferences::FORMAT_XML)
            pt::write_xml(text, tree, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
        else
            pt::write_json(text, tree, true);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    out = text.str();
    if (format == Preferences::FORMAT_INFO)
        quoteInfoDirectiveKeys(out);
    return true;
}

// No file at all is no fault: a first run, or one deleted, reads as the defaults.
bool fileMissing(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

} // namespace

Preferences::Preferences() : tree(std::make_unique<pt::ptree>()) {}

Preferences::~Preferences()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    tree.reset();
}

std::unique_ptr<Preferences> Preferences::Create(const char* path, int resetOnError, int scrambleSeed)
{
    auto store = std::make_unique<Preferences>();
    store->SetFilename(path);
    store->SetResetOnError(resetOnError);
    store->SetScrambleSeed(scrambleSeed);
    if (!store->Load()) {
        store->SetAsideUnreadableFile();
        store->Save();
    }
    return store;
}

void Preferences::SetEngineSettingsHost(const EngineSettingsHost* host)
{
    engineHost = host ? host : &BUILT_IN_HOST;
}

void Preferences::SetFilename(const char* path)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    filePath = path ? path : "";
}

void Preferences::SetResetOnError(int flag)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    resetOnError = flag;
}

void Preferences::SetFormat(int value)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    format = value;
}

void Preferences::SetScrambleSeed(int seed)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    scrambleSeed = seed;
}

void Preferences::SetTrimWhitespace(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    trimWhitespace = on;
}

bool Preferences::Load()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (filePath.empty()) {
        filePath = "quorengine.cfg";
        cp_log("you did not init your preferences lol error page\n");
    }
    if (resetOnError) {
        ResetLoad();
        ApplyEngineDefaults();
        return true;
    }
    return !fileMissing(filePath) && ReadFile();
}

bool Preferences::ReadFile()
{
    // A settings file that is a pipe or a device is refused without waiting, and set aside.
    std::vector<char> bytes;
    if (!cp_readSettingsFile(filePath.c_str(), bytes, CP_READ_FILE_LIMIT)) {
        cp_log("Preferences Error: Failed to open %s\n", filePath.c_str());
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    if (scrambleSeed != 0)
        xorStreamSeeded(reinterpret_cast<uint8_t*>(text.data()), text.size(), uint32_t(scrambleSeed));

    // A settings file may hold user data; it never brings in another file.
    if (format == FORMAT_INFO && dropInfoDirectives(text) > 0)
        cp_log("Preferences Error: %s: directives such as #include are not followed\n", filePath.c_str());

    pt::ptree fresh;
    std::string error;
    if (!parseSettings(format, text, trimWhitespace, fresh, error)) {
        cp_log("Preferences Error: Failed to parse file: %s - %s\n", filePath.c_str(), error.c_str());
        return false;
    }
    // Taken only when what the file holds can be saved and read again: otherwise the save
    // that follows every start would write a file the next start sets aside.
    std::string written;
    pt::ptree again;
    if (!writeSettings(format, fresh, written, error) ||
        !parseSettings(format, written, trimWhitespace, again, error)) {
        cp_log("Preferences Error: Failed to parse file: %s - %s (%s)\n", filePath.c_str(),
               "holds what cannot be saved", error.c_str());
        return false;
    }
    tree->swap(fresh);
    return true;
}

// Load applies the engine defaults and saves right after this.
void Preferences::ResetLoad()
{
    if (!fileMissing(filePath) && ReadFile())
        return;
    cp_log("resetting engine preferences to default\n");
    SetAsideUnreadableFile();
}

void Preferences::SetAsideUnreadableFile()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    cp_setAsideSettingsFile(filePath.c_str(), "could not be read");
}

int32_t Preferences::ReadInt(const char* key, int32_t missing)
{
    if (!key)
        return missing;
    const auto value = tree->get_optional<int32_t>(keyPath(key));
    return value ? *value : missing;
}

void Preferences::ApplyEngineDefaults()
{
    const EngineSettingsHost& host = *engineHost;

    struct Flag {
        const char* key;
        int32_t fallback;
        int32_t value;
    } flags[] = {
        {"engine.fullscreen", 1, 0}, {"engine.desktopRes", 0, 0}, {"engine.vsync", 0, 0},
        {"engine.wave", 1, 0},       {"engine.music", 1, 0},
    };
    for (Flag& flag : flags) {
        flag.value = ReadInt(flag.key, flag.fallback);
        if (!Exists(flag.key))
            Put(flag.key, flag.value ? "1" : "0");
    }
    if (!Exists("engine.driver"))
        Put("engine.driver", host.getDriverName());

    const int desktopWidth = host.getDesktopWidth();
    const int desktopHeight = host.getDesktopHeight();
    const int fullWidth = ReadInt("engine.res.fullscreen.width", desktopWidth);
    if (!Exists("engine.res.fullscreen.width"))
        Put("engine.res.fullscreen.width", std::to_string(fullWidth));
    const int fullHeight = ReadInt("engine.res.fullscreen.height", desktopHeight);
    if (!Exists("engine.res.fullscreen.height"))
        Put("engine.res.fullscreen.height", std::to_string(fullHeight));

    bool matched = false;
    const int modes = host.getNumDisplayModes();
    for (int i = 0; i < modes && !matched; ++i) {
        int w = 0, h = 0, bpp = 0;
        host.getDisplayMode(i, &w, &h, &bpp);
        matched = w == fullWidth && h == fullHeight;
    }
    if (!matched) {
        Put("engine.res.fullscreen.width", std::to_string(desktopWidth));
        Put("engine.res.fullscreen.height", std::to_string(desktopHeight));
    }

    const struct {
        const char* key;
        int desktop;
    } windowed[] = {{"engine.res.windowed.width", desktopWidth}, {"engine.res.windowed.height", desktopHeight}};
    for (const auto& w : windowed)
        if (!Exists(w.key) || ReadInt(w.key, -1) > w.desktop)
            Put(w.key, std::to_string(windowedDefault(w.desktop)));

    if (host.setFullscreen)
        host.setFullscreen(flags[0].value != 0);
    if (host.setDesktopRes)
        host.setDesktopRes(flags[1].value != 0);
    if (host.setWaveFlag)
        host.setWaveFlag(flags[3].value != 0);
    if (host.setMusicFlag)
        host.setMusicFlag(flags[4].value != 0);

    Save();
}

bool Preferences::Save()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::string text, error;
    if (!writeSettings(format, *tree, text, error)) {
        cp_log("Preferences Error: %s\n", error.c_str());
        return false;
    }
    if (scrambleSeed != 0)
        xorStreamSeeded(reinterpret_cast<uint8_t*>(text.data()), text.size(), uint32_t(scrambleSeed));
    // Written beside the file and renamed over it, so an interrupted save keeps the old one.
    if (!cp_writeFileAtomic(filePath.c_str(), text.data(), text.size(), SETTINGS_FILE_MODE)) {
        cp_log("Preferences Error: Write to %s failed\n", filePath.c_str());
        return false;
    }
    return true;
}

bool Preferences::Exists(const char* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!key)
        return false;
    try {
        return bool(tree->get_child_optional(keyPath(key)));
    } catch (const std::exception& e) {
        cp_log("!EXCEPTION: %s\n", e.what());
        return false;
    }
}

int32_t Preferences::GetInt(const char* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return ReadInt(key, -1);
}

bool Preferences::GetBool(const char* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const auto value = key ? tree->get_optional<int32_t>(keyPath(key)) : boost::none;
    return value && *value != 0;
}

std::string Preferences::GetString(const char* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return key ? tree->get<std::string>(keyPath(key), "") : std::string();
}

const char* Preferences::GetCString(const char* key)
{
    thread_local std::unordered_map<std::string, std::string> strings;
    std::string& entry = strings[key ? key : ""];
    entry = GetString(key);
    return entry.c_str();
}

bool Preferences::Put(const char* key, const std::string& value)
{
    if (!key)
        return false;
    // An empty key, or one whose last level is empty, names no setting: it would put a value
    // on the root, or on a node the tree cannot create.
    if (!*key || key[std::strlen(key) - 1] == '.') {
        cp_log("Preferences Error: \"%s\" names no setting\n", key);
        return false;
    }
    // JSON cannot hold a setting that has both a value and settings below it, nor text that
    // is not UTF-8; such a change would make every later save fail, or the saved file
    // unreadable, so it is refused and the other settings stay safe.
    if (format != FORMAT_XML && format != FORMAT_INFO) {
        if (mixesValueAndSettings(*tree, keyPath(key), value)) {
            cp_log("Preferences Error: %s cannot hold both a value and settings\n", key);
            return false;
        }
        if (!readableAsJson(key) || !readableAsJson(value)) {
            cp_log("Preferences Error: %s: only UTF-8 text can be stored\n", key);
            return false;
        }
    }
    tree->put(keyPath(key), value);
    return true;
}

void Preferences::SetInt(const char* key, int32_t value, bool save)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (Put(key, std::to_string(value)) && save)
        Save();
}

void Preferences::SetBool(const char* key, bool value, bool save)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (Put(key, value ? "1" : "0") && save)
        Save();
}

void Preferences::SetString(const char* key, const char* value, bool save)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (Put(key, value ? value : "") && save)
        Save();
}
