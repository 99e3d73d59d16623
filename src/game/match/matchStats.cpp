/*
 * Keeps one user's best shot and its weapon in a small settings store on disk. Open settles whose
 * figures the store holds, RebuildFromModel works out unknown ones from the stored rounds, and
 * Update raises them shot by shot. The weapon entry also tells whether a rebuild is due: at -1 the
 * rounds are searched, at another value they are left alone.
 */
#include "matchStats.h"

#include "tempFiles.h"
#include "game/tanks/Player.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/MatchModelRecord.h"

#include "core/formats/Preferences.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kUsername = "Username";
const char* const kHighestHit = "HighestWeaponHit";
const char* const kHighestUsed = "HighestWeaponUsed";

const char* weaponName(int32_t weaponNumber)
{
    const WEAPLIST_STRUCT* weapon = weaponNumber >= 0 ? getWeapon(weaponNumber) : nullptr;
    return weapon ? weapon->name : "No weapon";
}

// A file that is not one this game wrote goes before the store reads it.
void dropOversizedFile(const std::string& path)
{
    FILE* file = cp_openRegularFile(path.c_str(), SIZE_MAX);
    if (!file)
        return;
    const int64_t size = cp_getFileSize(file);
    // Closed before the delete below, since some platforms refuse to delete an open file.
    std::fclose(file);
    if (size > MATCH_STATS_FILE_LIMIT) {
        cp_log("Game: the statistics file %s has %lld bytes; it is made afresh\n", path.c_str(), (long long)size);
        cp_deleteFile(path.c_str());
    }
}

} // namespace

MatchStats::MatchStats(std::unique_ptr<Preferences> store) : store(std::move(store)) {}

MatchStats::~MatchStats() = default;

std::unique_ptr<MatchStats> MatchStats::Open(const std::string& userId, const std::string& userName)
{
    cp_assertGameThread("MatchStats::Open");
    cp_makeDirectory(cp_tempPath("dat").c_str());
    const std::string path = cp_tempPath(("dat/" + fileId(userId) + ".stat").c_str());
    dropOversizedFile(path);
    std::unique_ptr<Preferences> store = Preferences::Create(path.c_str(), 0, 0);
    if (!store)
        return nullptr;
    const std::string stored = store->GetString(kUsername);
    if (stored != userName) {
        // The stored name is kept in step, or a renamed user would lose the figures again at
        // every match.
        if (!stored.empty()) {
            // An empty stored name belongs to nobody, so the figures stay. Under another name both
            // go to -1, which lets RebuildFromModel search again.
            store->SetInt(kHighestHit, -1, false);
            store->SetInt(kHighestUsed, -1, false);
        }
        store->SetString(kUsername, userName.c_str(), true);
    }
    return std::unique_ptr<MatchStats>(new MatchStats(std::move(store)));
}

void MatchStats::RebuildFromModel(KelvadorNetworkModel& model, int32_t player)
{
    if (HighestUsed() != -1)
        return;
    // A player number other than 1 counts as 0.
    const int32_t p = player == 1 ? 1 : 0;
    const auto record = std::make_unique<MatchModelRecord>(model.snapshot());
    // A best stored without its weapon remains the mark to beat. If no round beats it, the weapon
    // stays -1 and the next call searches again.
    int32_t best = HighestHit();
    int32_t weaponNumber = -1;
    int32_t previous = 0;
    // The round the model stands at is left out, and no index passes MODEL_ROUNDS - 1. At round 6
    // the first player's rounds 1, 3 and 5 are read, the second's 2 and 4.
    const int32_t last = std::min(int32_t(record->round) - 1, MODEL_ROUNDS - 1);
    // The player's own rounds: the first player shoots the odd ones, the second the even ones.
    for (int32_t round = p + 1; round <= last; round += 2) {
        const ShotRecord& shot = record->roundShots[round][p];
        // Scores are running totals, so a shot's points are the rise since the player's previous
        // round. Totals of 30, 30 and 75 give 30, 0 and 45, and the third shot wins. On a tie the
        // earlier shot stays.
        const int32_t points = shot.score - previous;
        previous = shot.score;
        if (points <= std::max(best, 0))
            continue;
        best = points;
        Player inventory;
        model.getPlayerInventory(inventory, p, round);
        // A slot means something only in the inventory of its own round, which was fetched above.
        // One outside the filled slots gives weapon -1, though its points still count as the best.
        const int32_t slot = shot.weaponSlot;
        weaponNumber = slot >= 0 && slot < std::min(inventory.inventoryCount, INVENTORY_SLOTS) ? inventory.inventory[slot]
                                                                                              : -1;
    }
    store->SetInt(kHighestUsed, weaponNumber, false);
    store->SetInt(kHighestHit, best, true);
    cp_log("End of game stats init: highest score was %i using %i (%s)\n", best, weaponNumber,
           weaponName(weaponNumber));
}

void MatchStats::Update(int32_t points, int32_t weaponNumber)
{
    cp_assertGameThread("MatchStats::Update");
    // Serves only the name lookup for the log; the store takes weaponNumber as given.
    const int32_t listed = weaponNumber >= 0 && weaponNumber < totalWeapons() ? weaponNumber : 0;
    cp_log("Game: stats: %i points with weapon %i (%s)\n", points, weaponNumber, weaponName(listed));
    // An unknown best of -1 counts as 0 here, so a shot without points is not recorded.
    if (points <= std::max(HighestHit(), 0))
        return;
    store->SetInt(kHighestUsed, weaponNumber, false);
    store->SetInt(kHighestHit, points, true);
}

int32_t MatchStats::HighestHit() const
{
    return store->GetInt(kHighestHit);
}

int32_t MatchStats::HighestUsed() const
{
    return store->GetInt(kHighestUsed);
}

void cleanOldMatchStats()
{
    cp_assertGameThread("cleanOldMatchStats");
    // The length test comes first because size() - 5 would wrap around on a shorter name.
    deleteMonthOldFiles(
        cp_tempPath("dat"),
        [](const std::string& name) { return name.size() > 5 && name.compare(name.size() - 5, 5, ".stat") == 0; },
        cp_getFileAge);
}
