#include "mainSettings.h"

#include "core/tokens.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_settingsFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const char* const kFileName = cp_settingsFileName(CP_SETTINGS_MAIN);
constexpr size_t kMaxText = 254;

MainSettings g_settings;

// A decimal integer from the text's leading characters: an optional sign and digits, whatever
// follows them ignored; saturated to 32 bits. Empty when there are no digits.
std::optional<int32_t> leadingInteger(const char* text)
{
    const char* digits = text + (*text == '-' || *text == '+');
    if (*digits < '0' || *digits > '9')
        return std::nullopt;
    int64_t value = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits)
        value = std::min<int64_t>(value * 10 + (*digits - '0'), int64_t(INT32_MAX) + 1);
    if (*text == '-')
        value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A setting the file does not hold, or holds without a number where one belongs, reads as 0,
// false or empty, not as its default.
class ConfigReader {
public:
    explicit ConfigReader(const XmlTag& tag) : tag(tag) {}

    void Bool(const char* key, bool& field) { field = Integer(key, "0") > 0; }

    // A switch the file holds only while it is on: its absence is no fault worth a line.
    void Switch(const char* key, bool& field) { field = tag.Attribute(key) && Integer(key, "0") > 0; }

    void Int(const char* key, int32_t& field, int32_t low, int32_t high)
    {
        field = std::clamp(Integer(key, "0"), low, high);
    }

    void Text(const char* key, std::string& field)
    {
        const char* value = Find(key, "empty");
        field.assign(value ? value : "", value ? std::min(std::char_traits<char>::length(value), kMaxText) : 0);
    }

private:
    const char* Find(const char* key, const char* missing)
    {
        const char* value = tag.Attribute(key);
        if (!value)
            cp_log("Settings: %s has no %s, reading it as %s\n", kFileName, key, missing);
        return value;
    }

    int32_t Integer(const char* key, const char* missing)
    {
        const char* value = Find(key, missing);
        if (!value)
            return 0;
        const auto number = leadingInteger(value);
        if (!number)
            cp_log("Settings: %s has %s=\"%s\", not a number; reading it as 0\n", kFileName, key, value);
        return number.value_or(0);
    }

    const XmlTag& tag;
};

void readSettings(const XmlTag& tag, MainSettings& s)
{
    ConfigReader read(tag);
    read.Switch("logTxt", s.logTxt);
    read.Switch("syncLogTxt", s.syncLogTxt);
    read.Switch("autoCheckSyncLog", s.autoCheckSyncLog);
    read.Int("networkExeCRC", s.networkExeCRC, 0, INT32_MAX);
    read.Bool("networkForceToWindow", s.networkForceToWindow);
    read.Bool("networkIPSupport", s.networkIPSupport);
    read.Text("networkIP2IPAddress", s.networkIP2IPAddress);
    read.Text("player1Name", s.player1Name);
    read.Int("player1Color", s.player1Color, 0, 9);
    read.Text("player2Name", s.player2Name);
    read.Int("player2Color", s.player2Color, 0, 9);
    read.Int("cpuDifficulty", s.cpuDifficulty, 0, 9);
    read.Text("netPlayerName", s.netPlayerName);
    read.Bool("startupCheckUpdates", s.startupCheckUpdates);
    read.Int("musicVolume", s.musicVolume, 0, 100);
    read.Int("soundVolume", s.soundVolume, 0, 100);
    read.Bool("fullscreen", s.fullscreen);
    read.Bool("musicEnabled", s.musicEnabled);
    read.Bool("soundEnabled", s.soundEnabled);
    read.Text("versionNumber", s.versionNumber);
    read.Bool("silenceButtonSfx", s.silenceButtonSfx);
}

void line(std::string& out, const char* key, const std::string& value)
{
    out += "    ";
    out += key;
    out += "=\"";
    // A double quote would end the value early and lose the settings after it on the next read.
    for (char c : value)
        out += c == '"' ? '\'' : c;
    out += "\"\n";
}

void line(std::string& out, const char* key, int32_t value)
{
    line(out, key, std::to_string(value));
}

} // namespace

MainSettings& mainSettings()
{
    return g_settings;
}

void setConfigDefaults()
{
    g_settings = MainSettings{};
}

std::string formatConfig(const MainSettings& s)
{
    std::string out = "<KV_CONFIG\n";
    if (s.logTxt)
        line(out, "logTxt", 1);
    if (s.syncLogTxt)
        line(out, "syncLogTxt", 1);
    if (s.autoCheckSyncLog)
        line(out, "autoCheckSyncLog", 1);
    if (s.autoPlay)
        line(out, "autoPlay", s.autoPlay);
    if (s.warpMode)
        line(out, "warpMode", s.warpMode);
    line(out, "networkExeCRC", s.networkExeCRC);
    line(out, "networkForceToWindow", s.networkForceToWindow);
    line(out, "networkIPSupport", s.networkIPSupport);
    line(out, "networkIP2IPAddress", s.networkIP2IPAddress);
    line(out, "player1Name", s.player1Name);
    line(out, "player1Color", s.player1Color);
    line(out, "player2Name", s.player2Name);
    line(out, "player2Color", s.player2Color);
    line(out, "cpuDifficulty", s.cpuDifficulty);
    line(out, "netPlayerName", s.netPlayerName);
    line(out, "startupCheckUpdates", s.startupCheckUpdates);
    line(out, "musicVolume", s.musicVolume);
    line(out, "soundVolume", s.soundVolume);
    line(out, "fullscreen", s.fullscreen);
    line(out, "musicEnabled", s.musicEnabled);
    line(out, "soundEnabled", s.soundEnabled);
    line(out, "versionNumber", std::string(kMainSettingsVersion));
    line(out, "silenceButtonSfx", s.silenceButtonSfx);
    out += "/>\n";
    return out;
}

bool saveConfigFile(const std::string& path)
{
    const std::string text = formatConfig(g_settings);
    if (cp_writeFileAtomic(path.c_str(), text.data(), text.size()))
        return true;
    cp_log("Settings: unable to write %s\n", path.c_str());
    return false;
}

void loadConfigFile(const std::string& path)
{
    // The computer's play of this device's people is the run's (--autoplay, a test match),
    // never the file's: the main menu reads the file again each time it opens.
    const int32_t autoPlay = g_settings.autoPlay;
    setConfigDefaults();
    g_settings.autoPlay = autoPlay;
    std::vector<char> data;
    if (!cp_readSettingsFile(path.c_str(), data, CP_READ_FILE_LIMIT)) {
        // Missing, or set aside: the defaults are written at once.
        saveConfigFile(path);
        return;
    }
    XmlTag tag;
    readXmlTag(data.data(), &tag, data.data() + data.size());
    // A file of something else is kept for its owner to look at; its settings read as missing
    // ones do, and are written in its place.
    const bool broken = std::strcmp(tag.name, "KV_CONFIG") != 0;
    if (broken)
        cp_setAsideSettingsFile(path.c_str(), "holds no settings");
    readSettings(tag, g_settings);
    if (broken)
        saveConfigFile(path);
}

void loadConfig()
{
    loadConfigFile(cp_homePath(kFileName));
}

void saveConfig()
{
    saveConfigFile(cp_homePath(kFileName));
}
