// The match settings file "local.cfg". Properties: every setting stays within its choices,
// and a file written from what was read reads back to the same settings.
#include "game/settings/localSettings.h"

#include "platform/cp_log.h"

#include "fuzz/fuzzing.h"

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cp_setAppName("Kelvador Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Save("local.cfg");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    resetLocalSettings();
    loadLocalSettings(path.c_str());
    int32_t read[MATCH_SETTING_COUNT];
    for (int i = 0; i < MATCH_SETTING_COUNT; ++i) {
        read[i] = matchSetting(i);
        fuzzRequire(read[i] >= 0 && read[i] < matchSettingsTable()[i].choiceCount, "a setting stays within its choices");
    }
    fuzzRequire(saveLocalSettings(path.c_str()), "the settings can be written back");
    resetLocalSettings();
    loadLocalSettings(path.c_str());
    for (int i = 0; i < MATCH_SETTING_COUNT; ++i)
        fuzzRequire(matchSetting(i) == read[i], "what was written reads back the same");
    return 0;
}
