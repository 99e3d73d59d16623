// The main settings file "kv.cfg" is read at every start and written straight back.
//
// Properties: every setting read lies within its limits and every text within 254
// characters; what is saved reads back to the same settings, so saving again gives the same
// text.
#include "game/settings/mainSettings.h"

#include "fuzz/fuzzing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Save("kv.cfg");
    writeFuzzFile(path, data, size);
    loadConfigFile(path);
    const MainSettings& s = mainSettings();
    fuzzRequire(s.player1Color >= 0 && s.player1Color <= 9 && s.player2Color >= 0 && s.player2Color <= 9,
                "colours within 0..9");
    fuzzRequire(s.cpuDifficulty >= 0 && s.cpuDifficulty <= 9, "difficulty within 0..9");
    fuzzRequire(s.musicVolume >= 0 && s.musicVolume <= 100 && s.soundVolume >= 0 && s.soundVolume <= 100,
                "volumes within 0..100");
    fuzzRequire(s.networkExeCRC >= 0, "no negative checksum");
    for (const std::string* text : {&s.player1Name, &s.player2Name, &s.netPlayerName, &s.networkIP2IPAddress,
                                    &s.versionNumber})
        fuzzRequire(text->size() <= 254, "texts within 254 characters");

    fuzzRequire(saveConfigFile(path), "the settings are saved");
    const std::string saved = formatConfig(mainSettings());
    loadConfigFile(path);
    fuzzRequire(formatConfig(mainSettings()) == saved, "what is saved reads back the same");
    return 0;
}
