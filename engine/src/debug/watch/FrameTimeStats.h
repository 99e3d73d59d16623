// The frame-time window's figures: the intervals between drawn frames since the last reset
// (count, sum, least, greatest, and the 0.75, 0.90, 0.99 and 0.999 quantiles by the extended
// P-square estimator, which keeps a fixed handful of markers however long it runs) and a ring
// of the last 1024 intervals in milliseconds, oldest first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class FrameTimeStats {
public:
    static constexpr int kHistory = 1024;
    static constexpr double kProbabilities[4] = {0.75, 0.90, 0.99, 0.999};

    FrameTimeStats();
    ~FrameTimeStats();
    FrameTimeStats(const FrameTimeStats&) = delete;
    FrameTimeStats& operator=(const FrameTimeStats&) = delete;

    void Add(uint64_t nanoseconds);
    // A history of zeros and no interval counted.
    void Reset();

    uint64_t Count() const;
    // In milliseconds.
    double Minimum() const;
    double Maximum() const;
    double Mean() const;
    double Quantile(int which) const;
    // The ring, oldest first.
    std::vector<float> History() const;

private:
    struct Figures;
    std::unique_ptr<Figures> figures;
};
