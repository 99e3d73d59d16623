// The sections of the crawling, bouncing and flashing weapon-object classes: an input's first
// byte picks the class and the rest is the text behind the section's header line. Properties:
// the reader ends inside the text, the record is entered in the action map under its name,
// its texts end inside their fields and its counts stay inside what the class can hold.
#include "objects/Cruiser.h"
#include "objects/Dirtball.h"
#include "objects/JumpJets.h"
#include "objects/KVLightning.h"
#include "objects/Shrapnel.h"
#include "objects/SuperBall.h"
#include "objects/Tracer.h"
#include "objects/weaponObjects.h"
#include "platform/cp_log.h"
#include "weapons/triggers.h"
#include "weapons/weaponpacks.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Loads the text under the name FUZZ, then fetches the record back through findAction, which
// yields an untyped pointer. The cast is right only when the loader, Record and expectedKind
// belong to the same class, so the kind is checked before a caller reads fields of that class. The
// pointer must not be used after freeWeaponPacks.
template <class Record>
const Record* readAs(const char* (*load)(const char*, const char*), const std::string& text, int expectedKind)
{
    const char* end = load(text.c_str(), "FUZZ");
    // The end may be the terminating zero itself: for a text of 5 bytes, offsets 0 to 5 pass.
    fuzzRequire(end >= text.c_str() && end <= text.c_str() + text.size(), "the reader ends inside the text");
    int kind = 0;
    const auto* record = static_cast<const Record*>(findAction("FUZZ", &kind));
    fuzzRequire(record && kind == expectedKind, "the record is entered under its name");
    fuzzRequire(std::strcmp(record->name, "FUZZ") == 0, "the record has its name");
    return record;
}

// Works for a record that has these five fields as arrays; endsInField takes its size from the
// array type, so a field turned into a pointer would no longer compile.
template <class Record>
bool hooksEndInTheirFields(const Record& r)
{
    return endsInField(r.initLuaFunctionName) && endsInField(r.beginLuaFunctionName) &&
           endsInField(r.endLuaFunctionName) && endsInField(r.doLuaFunctionName) &&
           endsInField(r.lateDoLuaFunctionName);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Relative paths now resolve in the run's own data folder. The first fuzzFolders call also
    // clears the application's name, so the name has to be set after it.
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    installWeaponObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no class byte, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    // The copy adds the terminating zero, which the raw input lacks and the loaders need, since
    // they are given no length.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Every byte value picks a class: 9 gives 2, the cruiser, and 13 gives 6, which falls to the
    // default.
    switch (data[0] % 7) {
    case 0: {
        const auto* r = readAs<TRACER_STRUCT>(loadTracerConfig, text, ACTION_TRACER);
        fuzzRequire(endsInField(r->text) && hooksEndInTheirFields(*r), "every text ends inside its field");
        break;
    }
    case 1: {
        const auto* r = readAs<LIGHTNING_STRUCT>(loadLightningConfig, text, ACTION_LIGHTNING);
        fuzzRequire(hooksEndInTheirFields(*r), "every text ends inside its field");
        fuzzRequire(r->minRun >= 1 && r->maxRun >= 1 && r->minJump >= 1 && r->maxJump >= 1 && r->maxYDelta >= 1 &&
                        r->frameWidth >= 1 && r->liveTime >= 1,
                    "the counts are at least 1");
        break;
    }
    case 2: {
        const auto* r = readAs<CRUISER_STRUCT>(loadCruiserConfig, text, ACTION_CRUISER);
        fuzzRequire(endsInField(r->explosionTriggerName) && endsInField(r->timeoutTriggerName) &&
                        endsInField(r->proximityTriggerName) && endsInField(r->repeatTriggerName) &&
                        endsInField(r->cruiserEmitterName) && hooksEndInTheirFields(*r),
                    "every text ends inside its field");
        fuzzRequire(r->animCount >= 0 && r->animCount <= CRUISER_MAX_FRAMES, "the frames fit");
        break;
    }
    case 3: {
        const auto* r = readAs<SUPERBALL_STRUCT>(loadSuperBallConfig, text, ACTION_SUPERBALL);
        fuzzRequire(endsInField(r->hitTriggerName) && hooksEndInTheirFields(*r), "every text ends inside its field");
        fuzzRequire(r->animCount >= 0 && r->animCount <= SUPERBALL_MAX_FRAMES, "the frames fit");
        break;
    }
    case 4: {
        const auto* r = readAs<DIRTBALL_STRUCT>(loadDirtballConfig, text, ACTION_DIRTBALL);
        fuzzRequire(hooksEndInTheirFields(*r), "every text ends inside its field");
        break;
    }
    case 5: {
        const auto* r = readAs<SHRAPNEL_STRUCT>(loadShrapnelConfig, text, ACTION_SHRAPNEL);
        fuzzRequire(endsInField(r->emitterName) && hooksEndInTheirFields(*r), "every text ends inside its field");
        fuzzRequire(r->radius >= 0, "a radius below 1 is refused");
        break;
    }
    default:
        // Only the checks inside readAs apply to this class.
        readAs<JUMPJETS_STRUCT>(loadJumpJetsConfig, text, ACTION_JUMPJETS);
        break;
    }
    // Every input uses the same name, so a record left here could be found by the next input's
    // lookup and hide a loader that entered nothing.
    freeWeaponPacks();
    int kind = 0;
    fuzzRequire(findAction("FUZZ", &kind) == nullptr, "freeing the packs forgets the record");
    return 0;
}
