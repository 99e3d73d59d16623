// TRIGGER: sections of weapon packs. An input is the body of a section named FUZZ, which may
// launch itself, a weapon object SHELL or nothing. It is read, resolved, launched and run for
// up to 64 game steps. Properties: reading stays inside the text; a command's program keeps
// within its word limit; no step makes more launches than the work of one step allows.
#include "common/sound/SoundCache.h"
#include "weapons/triggers/triggergame.h"
#include "weapons/triggers/triggers.h"

#include "fuzz/fuzzing.h"

#include <string>

namespace {

int shellRecord;
int launchesThisStep;

void countLaunch(int, void*, uint32_t, double, double, double, double, double, double, double, double, double, double)
{
    ++launchesThisStep;
}

bool twoTanks(int tank, TankPoints* out)
{
    if (tank != 0 && tank != 1)
        return false;
    *out = tank == 0 ? TankPoints{100, 200, 100, 207, 110, 195} : TankPoints{300, 150, 300, 157, 290, 145};
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TriggerGameLinks& links = triggerGameLinks();
    links.getTankPoints = twoTanks;
    links.getTerrainBottom = [] { return 479; };
    links.random = [](uint32_t bound) -> uint32_t { return bound ? bound / 3 : 0; };
    setActionClass(ACTION_BULLET, {countLaunch, nullptr});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    addAction("SHELL", &shellRecord, ACTION_BULLET);
    const char* end = loadTriggerConfig(text.c_str(), "FUZZ");
    fuzzRequire(end >= text.c_str() && end <= text.c_str() + text.size(), "reading stays inside the text");
    for (const auto& command : findTrigger("FUZZ")->commands)
        fuzzRequire(command->program.size() <= 256, "a command's program keeps within its word limit");

    resolveTriggerCommands();
    cacheWeaponSounds("FUZZ");
    launchTrigger("FUZZ", 160, 120, 45, 50, 0, REGISTERS{1, 2, 3, 4}, 0);
    for (int step = 0; step < 64 && triggersActive(); ++step) {
        launchesThisStep = 0;
        DoTriggers(4);
        fuzzRequire(launchesThisStep <= MAX_TRIGGER_WORK_PER_STEP / HEAVY_TRIGGER_COMMAND_WORK,
                    "a step launches no more than its work allows");
    }
    freeTriggers();
    // The sound names the section added, so that the cache does not grow from input to input.
    getSoundCache().CacheFreeAll();
    getSoundCache() = SoundCache();
    return 0;
}
