// The figures an Internet match shows at its end: the opponent's best shot against this
// device's user, in points, and the weapon that scored it. They are kept per user in
// "dat/<user id>.stat" of the temporary folder, a settings store, so that they last from one
// visit of a match to the next. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class KelvadorNetworkModel;
class Preferences;

// A statistics file larger than this is not one this game wrote: it is made afresh.
constexpr int64_t MATCH_STATS_FILE_LIMIT = 4096;

class MatchStats {
public:
    ~MatchStats();

    // The user's store, opened or made; null when the folder cannot hold it. Figures stored
    // under another user name are dropped, and the name taken.
    static std::unique_ptr<MatchStats> Open(const std::string& userId, const std::string& userName);

    // Unknown figures are rebuilt from the rounds the model stores of the given player.
    void RebuildFromModel(KelvadorNetworkModel& model, int32_t player);
    // A shot of the given weapon scored these points; more than the best so far (and more
    // than 0) become the best.
    void Update(int32_t points, int32_t weaponNumber);

    // -1 when unknown.
    int32_t HighestHit() const;
    int32_t HighestUsed() const;

private:
    explicit MatchStats(std::unique_ptr<Preferences> store);

    std::unique_ptr<Preferences> store;
};

// Deletes the statistics files older than a month.
void cleanOldMatchStats();
