// Weapon packs of content and mods: an input is the plain text of one pack file, scrambled
// here as the scrambling tool does and read as "weapdata\fuzz.wep". Properties: every text of
// the pack and its weapons ends inside its field, the weapon list stays within a bound of
// the text, and freeing the packs leaves nothing loaded.
#include "core/formats/descramble.h"
#include "platform/cp_log.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Packs are found relative to the resource folder; their log lines name the save folder.
    std::filesystem::current_path(fuzzFolders().Data());
    std::filesystem::create_directories(fuzzFolders().Data("weapdata"));
    cp_setAppName("Kelvador Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    scrambleBuffer(reinterpret_cast<uint8_t*>(text.data()), text.size());
    writeFuzzFile(fuzzFolders().Data("weapdata/fuzz.wep"), text);

    loadWeaponPacks("weapdata\\");
    for (const auto& pack : weaponPacks()) {
        fuzzRequire(endsInField(pack->name) && endsInField(pack->releaseDate) && endsInField(pack->description) &&
                        endsInField(pack->fileName) && endsInField(pack->luaFile),
                    "the pack's texts end inside their fields");
        for (const auto& hook : pack->hookFunctions)
            fuzzRequire(endsInField(hook), "hook names end inside their fields");
    }
    fuzzRequire(size_t(totalWeapons()) <= size / 8 + 1, "a weapon for every few characters at most");
    for (int i = 0; i < totalWeapons(); ++i) {
        const WEAPLIST_STRUCT* weapon = getWeapon(i);
        fuzzRequire(endsInField(weapon->name) && endsInField(weapon->description) &&
                        endsInField(weapon->triggerName) && endsInField(weapon->luaFunctionName),
                    "a weapon's texts end inside their fields");
    }
    freeWeaponPacks();
    fuzzRequire(weaponPacks().empty() && totalWeapons() == 0 && !findTrigger("FUZZ"), "freeing leaves nothing");
    // Every refused input logs; the log of a long run would fill the disk.
    std::filesystem::remove(fuzzFolders().Save("log.txt"));
    return 0;
}
