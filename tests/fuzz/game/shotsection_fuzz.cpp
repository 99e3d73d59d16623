// The BULLET: and EXPLOSION: sections of weapon packs: the first byte of an input chooses the
// class, the rest is the text behind the section's header line. Properties: the reader ends
// inside the text, the record's names end inside their fields, counts and lengths stay within
// their arrays, and the record is entered in the action map under its name.
#include "objects/projectiles/Bullet.h"
#include "objects/blasts/Explosion.h"

#include "platform/cp_log.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponpacks.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    installBullets();
    installExplosions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool explosion = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* end = explosion ? loadExplosionConfig(text.c_str(), "FUZZ") : loadBulletConfig(text.c_str(), "FUZZ");
    fuzzRequire(end >= text.c_str() && end <= text.c_str() + text.size(), "the reader ends inside the text");
    int kind = 0;
    void* found = findAction("FUZZ", &kind);
    fuzzRequire(found && kind == (explosion ? ACTION_EXPLOSION : ACTION_BULLET), "the record is entered under its name");
    if (explosion) {
        const auto* r = static_cast<const EXPLOSION_STRUCT*>(found);
        fuzzRequire(endsInField(r->name) && endsInField(r->initLuaFunctionName) &&
                        endsInField(r->lateDoLuaFunctionName),
                    "every text ends inside its field");
        fuzzRequire(r->explosionSpeed > 0 && std::isfinite(r->explosionSpeed), "the speed stays a positive number");
    } else {
        const auto* r = static_cast<const BULLET_STRUCT*>(found);
        fuzzRequire(endsInField(r->name) && endsInField(r->explosionTriggerName) &&
                        endsInField(r->bulletEmitterName) && endsInField(r->repeatTriggerName) &&
                        endsInField(r->homingTargetObjectName) && endsInField(r->lateDoLuaFunctionName),
                    "every text ends inside its field");
        fuzzRequire(r->bulletAnimCount >= 0 && r->bulletAnimCount <= BULLET_ANIM_FRAMES &&
                        r->bulletPlasmaAnimCount >= 0 && r->bulletPlasmaAnimCount <= BULLET_ANIM_FRAMES,
                    "the picture lists stay within their arrays");
        fuzzRequire(r->trailLength <= MAX_TRAIL_LENGTH, "the trail stays within the stored points");
        fuzzRequire(std::isfinite(r->bulletSpeed) && std::isfinite(r->movementTimeScalar),
                    "no real field holds a number that is not finite");
    }
    freeWeaponPacks();
    fuzzRequire(findAction("FUZZ", &kind) == nullptr, "freeing the packs forgets the record");
    return 0;
}
