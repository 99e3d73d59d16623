// Loading the weapon packs as the game starts: 20 scrambled packs of 50 weapons each, every
// weapon with its trigger, read from files and parsed from nothing on each round (every load
// first frees the one before).
#include "weapons/script/WeapScript.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include "core/formats/descramble.h"
#include "platform/cp_log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int PACKS = 20;
constexpr int WEAPONS_PER_PACK = 50;

std::string packText(int pack)
{
    std::string text = "Bench Pack " + std::to_string(pack) + "\n1\nVERSION: 1\nPACK_NUMBER: " + std::to_string(pack) +
                       "\nPACK_DESCRIPTION: Weapons for measuring the loader\n";
    for (int w = 0; w < WEAPONS_PER_PACK; ++w) {
        const std::string name = "P" + std::to_string(pack) + "W" + std::to_string(w);
        text += "WEAPON: " + name + "\n{\n    COST: " + std::to_string(100 + w) + "\n    TRIGGER: T_" + name +
                "\n    DESCRIPTION: A weapon of the bench, number " + std::to_string(w) +
                "\n    NEW_WEIGHT: 3\n    DIRT_REMOVAL_RATING: 0.5\n    DAMAGE_CAP: 400\n}\n";
        // Pack 3's weapon 7 is P3W7. It names the trigger T_P3W7, whose looped body launches
        // T_P3W7_CHILD by name. The pack number in each name keeps all weapons and triggers
        // distinct across the 20 packs, so none can stand in for another.
        text += "TRIGGER: T_" + name + "\n{\n    TIMEDELAY: 0\n    COMMAND: T_" + name +
                "_CHILD\n    TYPE: TRIGGER\n    AX: SET 2 * 3\n    ANGLE: + 10\n    LOOP 3\n    TIMEDELAY: 5\n"
                "    COMMAND: NONE\n    ENDLOOP\n}\n";
        text += "TRIGGER: T_" + name + "_CHILD\n{\n    TIMEDELAY: 10\n    COMMAND: NONE\n}\n";
    }
    return text + "DONE\n";
}

// Runs its body once per process, since the benchmark library may enter the calling function
// several times while it settles on an iteration count. The flag is set last, after the files are
// written and the script host is initialised.
void writePacks()
{
    static bool written = false;
    if (written)
        return;
    const auto root = std::filesystem::temp_directory_path() / "kelvador-pack-bench";
    std::filesystem::create_directories(root / "data" / "weapdata");
    std::filesystem::create_directories(root / "save");
    setenv("KELVADOR_SAVE_DIR", (root / "save").c_str(), 1);
    cp_setAppName("Kelvador Bench");
    for (int pack = 0; pack < PACKS; ++pack) {
        std::string bytes = packText(pack);
        // Scrambles the text in place, without the string's terminating zero. The file is then
        // opened in binary mode so that no byte is translated on writing.
        scrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        char name[32];
        std::snprintf(name, sizeof name, "bench_%02d.wep", pack);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can load it.
        std::ofstream(root / "data" / "weapdata" / name, std::ios::binary) << bytes;
    }
    // The timed loop names its folder relative to the working directory, so this has to be the
    // parent of weapdata.
    std::filesystem::current_path(root / "data");
    getWeapScript().Init();
    written = true;
}

void BM_LoadTwentyPacksOfFiftyWeapons(benchmark::State& state)
{
    writePacks();
    for (auto _ : state) {
        loadWeaponPacks("weapdata\\");
        benchmark::DoNotOptimize(totalWeapons());
    }
    // Checks the last load against 20 * 50 = 1,000 weapons. Without this, packs that were rejected
    // or cut short would show up only as a faster loader.
    if (totalWeapons() != PACKS * WEAPONS_PER_PACK)
        state.SkipWithError("the packs did not load whole");
    state.SetItemsProcessed(state.iterations() * PACKS * WEAPONS_PER_PACK);
    // The load frees only what came before it, so the last round's packs are released here.
    freeWeaponPacks();
}
BENCHMARK(BM_LoadTwentyPacksOfFiftyWeapons)->Unit(benchmark::kMillisecond);

} // namespace
