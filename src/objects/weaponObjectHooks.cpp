// The parts of the weapon-object family that do not depend on a class: environments, debug
// labels, hook runs and launch sounds.
#include "WeaponObjectClass.h"

#include "common/sound/SoundCache.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"
#include "weapons/script/objectenv.h"

#include <cstdio>

namespace {

constexpr double LAUNCH_SOUND_EXPIRY = 60.0;

} // namespace

// A parentSerial of 0 stands for no parent and yields a newly created environment; a nonzero one
// yields a copy of that parent's environment.
uint32_t takeObjectEnvironment(uint32_t parentSerial)
{
    WeapScript& host = getWeapScript();
    return parentSerial ? Lua_CopyObjectENV(&host, parentSerial) : Lua_CreateObjectENV(&host);
}

// Zeroes the caller's serial after the deletion, so a second call with the same variable returns
// at once and the environment is not deleted twice.
void deleteObjectEnvironment(uint32_t& serial)
{
    cp_assertGameThread("deleteObjectEnvironment");
    if (serial == 0)
        return;
    Lua_DeleteObjectENV(&getWeapScript(), serial);
    serial = 0;
}

// The text is built in a 256-byte buffer. snprintf cuts a longer label at 255 characters and still
// terminates it, so a very long record name costs the end of the label and nothing else.
std::string formatHookLabel(const char* labelPrefix, const char* recordName, uint32_t serial, const char* function)
{
    char label[256];
    std::snprintf(label, sizeof label, "%s \"%s\" (s/n=%d function=\"%s\")", labelPrefix, recordName, int(serial),
                  function);
    return label;
}

// A null deltaTime picks the call without arguments; otherwise the hook gets one named number,
// deltaTime, read through the pointer during this call.
void runObjectHook(uint32_t serial, const char* function, const std::string& label, const double* deltaTime)
{
    cp_assertGameThread("runObjectHook");
    WeapScript& host = getWeapScript();
    if (deltaTime)
        RunObjectFunctionWithKwargs(&host, WEAPSCRIPT_SUSPENDING, serial, "thisExport", function, label.c_str(),
                                    nullptr, 1, "deltaTime", SCRIPTVALUE_NUMBER, *deltaTime);
    else
        RunObjectFunction(&host, WEAPSCRIPT_SUSPENDING, serial, "thisExport", function, label.c_str(), nullptr);
}

void playLaunchSound(bool flag, int32_t handle)
{
    if (flag)
        getSoundCache().CachePlay(handle, LAUNCH_SOUND_EXPIRY);
}

void cacheLaunchSound(bool flag, int32_t handle)
{
    if (flag)
        getSoundCache().CacheLoad(handle);
}

void reportRunawayObjectStep(const char* labelPrefix, int moves)
{
    cp_log("ERROR: the %s step moved %d objects and stopped: hooks keep launching more; the rest move in the "
           "next step\n",
           labelPrefix, moves);
}
