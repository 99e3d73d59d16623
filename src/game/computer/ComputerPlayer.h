// The computer's side of a turn. It does not know what the weapons really do: it flies up to
// 400 simple trial shots of random angle and power over the dirt mask, keeps the one that
// ended nearest the opponent and fires it. The difficulty decides how many of the trials
// count. When even the best trial misses widely it may drive one move away from the opponent
// and search again; with its turret buried it fires its weakest digger at power 1.
//
// The search is spread over the match's fixed steps, a few whole trials in each, so the screen
// keeps moving and the step in which the computer fires depends on the match alone, never on
// how fast the machine is. It draws only from a generator of its own, so nothing it does
// shifts the match's shared sequence. Game thread only.
#pragma once

#include "game/match/NetRandom.h"

#include <cstdint>

struct WEAPLIST_STRUCT;

class ComputerPlayer {
public:
    // The trials of one search.
    static constexpr int32_t TRIAL_COUNT = 400;
    // The trials of one fixed step: a whole search takes TRIAL_COUNT / TRIALS_PER_STEP steps.
    static constexpr int32_t TRIALS_PER_STEP = 10;
    // A trial that has not ended after this many flight steps (80 seconds of flight) ends
    // where it is: a straight-flying shot aimed upwards would otherwise never come back.
    static constexpr int32_t MAX_TRIAL_STEPS = 20000;
    // No trial has ended yet.
    static constexpr double NO_MISS = 99999.9;

    // A match starts: idle, and the generator seeded (a test run's fixed seed, else the clock).
    void Reset();
    // Starts a search for the current tank; skill trials count for the shot.
    void BeginTurn(int32_t skill);
    // One fixed step: runs the next TRIALS_PER_STEP trials of the search, unless a tank is
    // moving. The search ends in one move of the tank and a new search, or in a fire request
    // (Game::Fire with 1).
    void Think();
    // A value below n from its own generator; 0 for n = 0.
    int32_t Random(int32_t n) { return n <= 0 ? 0 : int32_t(random.Next(uint32_t(n))); }

    // One step of the trial in flight; public for tests and the benchmark, which run a search
    // without slices.
    void SimulateStep();

    bool IsSearching() const { return searching; }
    int32_t GetTrialIndex() const { return trialIndex; }
    int32_t GetChosenAngle() const { return chosenAngle; }
    int32_t GetChosenPower() const { return chosenPower; }
    int32_t GetChosenMiss() const { return chosenMiss; }
    int32_t GetBestAngle() const { return bestAngle; }
    int32_t GetBestPower() const { return bestPower; }
    double GetBestMiss() const { return bestMiss; }
    bool HasMoved() const { return moved; }
    double GetTrialAngle() const { return trialAngle; }
    double GetTrialPower() const { return trialPower; }
    // Where the last trial ended (shown while the computer thinks).
    double GetLastEndX() const { return lastEndX; }
    double GetLastEndY() const { return lastEndY; }
    NetRandom& Generator() { return random; }

private:
    void StartSearch(int32_t skill);
    void PickTrialShot();
    bool TrialEnds();
    void EndTrial();
    // After the last trial: one move away from the opponent, or the shot.
    void FinishSearch();
    // The direction of the move away from the opponent (-1 or +1), or 0 for no move.
    int32_t MoveDirection() const;
    void FireChosen();

    bool searching = false;
    int32_t trialCount = 0;
    int32_t trialIndex = 0;
    int32_t targetTank = -1;
    double trialAngle = 0, trialPower = 0;
    double x = 0, y = 0, vx = 0, vy = 0;
    int32_t trialSteps = 0;
    const WEAPLIST_STRUCT* weapon = nullptr;
    int32_t inDirt = 0;
    int32_t dirtPassesLeft = 0;
    int32_t bestAngle = 0, bestPower = 0;
    double bestMiss = NO_MISS;
    int32_t skill = 0;
    int32_t chosenAngle = 0, chosenPower = 0;
    int32_t chosenMiss = 99999;
    bool moved = false;
    double lastEndX = 0, lastEndY = 0;
    NetRandom random;
};

ComputerPlayer& getComputerPlayer();
