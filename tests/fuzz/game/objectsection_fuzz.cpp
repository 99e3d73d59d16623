// The weapon-object sections of weapon packs, read through a class of the tests built on the
// shared framework: an input is the text behind a section's header line. Properties: the
// reader ends inside the text, the record's texts end inside their fields, and the record
// is entered in the action map under its name.
#include "Probe.h"

#include "platform/cp_log.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponpacks.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    installProbes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* end = loadProbeConfig(text.c_str(), "FUZZ");
    fuzzRequire(end >= text.c_str() && end <= text.c_str() + text.size(), "the reader ends inside the text");
    int kind = 0;
    const auto* record = static_cast<const PROBE_STRUCT*>(findAction("FUZZ", &kind));
    fuzzRequire(record && kind == ACTION_BULLET, "the record is entered under its name");
    fuzzRequire(std::strcmp(record->name, "FUZZ") == 0 && endsInField(record->explosionTriggerName) &&
                    endsInField(record->initLuaFunctionName) && endsInField(record->beginLuaFunctionName) &&
                    endsInField(record->endLuaFunctionName) && endsInField(record->doLuaFunctionName) &&
                    endsInField(record->lateDoLuaFunctionName),
                "every text ends inside its field");
    freeWeaponPacks();
    fuzzRequire(findAction("FUZZ", &kind) == nullptr, "freeing the packs forgets the record");
    return 0;
}
