/*
 * Gathers frame intervals in two forms: a Boost accumulator for the running figures, kept in
 * nanoseconds, and a ring of recent intervals, kept in milliseconds. Add feeds both, and the
 * getters convert the accumulator's results to milliseconds as they return them. Both live in one
 * heap object, so a reset replaces them together.
 */
#include "FrameTimeStats.h"

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/extended_p_square.hpp>
#include <boost/accumulators/statistics/max.hpp>
#include <boost/accumulators/statistics/min.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/sum.hpp>
#include <boost/circular_buffer.hpp>

namespace acc = boost::accumulators;

namespace {

using Accumulator =
    acc::accumulator_set<double, acc::stats<acc::tag::count, acc::tag::sum, acc::tag::min, acc::tag::max,
                                            acc::tag::extended_p_square>>;

Accumulator freshAccumulator()
{
    // The estimator needs its probabilities at construction; their order fixes the index that
    // Quantile takes.
    return Accumulator(acc::extended_p_square_probabilities = FrameTimeStats::kProbabilities);
}

constexpr double kNanosecondsPerMillisecond = 1000000.0;

} // namespace

struct FrameTimeStats::Figures {
    Accumulator stats = freshAccumulator();
    // Created full of zeros, so its size stays at kHistory from the start and each new interval
    // pushes out the oldest entry.
    boost::circular_buffer<double> history{size_t(kHistory), size_t(kHistory), 0.0};
};

FrameTimeStats::FrameTimeStats() : figures(std::make_unique<Figures>()) {}

// Defined here, where Figures is complete; the unique_ptr could not delete it from the header.
FrameTimeStats::~FrameTimeStats() = default;

void FrameTimeStats::Add(uint64_t nanoseconds)
{
    figures->history.push_back(double(nanoseconds) / kNanosecondsPerMillisecond);
    figures->stats(double(nanoseconds));
}

void FrameTimeStats::Reset()
{
    figures = std::make_unique<Figures>();
}

uint64_t FrameTimeStats::Count() const
{
    return acc::count(figures->stats);
}

double FrameTimeStats::Minimum() const
{
    // Meaningful only once an interval has been counted; callers check Count first.
    return acc::min(figures->stats) / kNanosecondsPerMillisecond;
}

double FrameTimeStats::Maximum() const
{
    return acc::max(figures->stats) / kNanosecondsPerMillisecond;
}

double FrameTimeStats::Mean() const
{
    // Intervals of 16000000 and 20000000 ns give 18 ms; the test avoids dividing by zero.
    return Count() ? acc::sum(figures->stats) / double(Count()) / kNanosecondsPerMillisecond : 0.0;
}

double FrameTimeStats::Quantile(int which) const
{
    // The index follows kProbabilities, 0 to 3: 2 gives the 0.99 quantile.
    return acc::extended_p_square(figures->stats)[size_t(which)] / kNanosecondsPerMillisecond;
}

std::vector<float> FrameTimeStats::History() const
{
    return std::vector<float>(figures->history.begin(), figures->history.end());
}
