// The section readers of every weapon-object class of the build: an input's first byte picks
// the class, the rest is the text behind the section's header line. Properties: the reader
// ends inside the text, the record is entered in the action map under its name with its
// class's kind, and freeing the packs forgets it.
#include "objects/weaponObjects.h"
#include "platform/cp_log.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponpacks.h"

#include "fuzz/fuzzing.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<int> kinds;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    installWeaponObjects();
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (getActionClass(kind).loadConfig)
            kinds.push_back(kind);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || kinds.empty())
        return 0;
    const int kind = kinds[data[0] % kinds.size()];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* end = getActionClass(kind).loadConfig(text.c_str(), "FUZZ");
    fuzzRequire(end >= text.c_str() && end <= text.c_str() + text.size(), "the reader ends inside the text");
    int found = 0;
    fuzzRequire(findAction("FUZZ", &found) != nullptr && found == kind, "the record is entered under its name");
    freeWeaponPacks();
    fuzzRequire(findAction("FUZZ", &found) == nullptr, "freeing the packs forgets the record");
    return 0;
}
