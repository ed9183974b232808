// Timing of batches of operations, and the figures drawn from the batches of many rounds.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace tessarin::bench {

// Microseconds per operation over one batch of reps operations.
template <class Operation>
double timeBatch(int reps, Operation&& operation) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < reps; ++i) operation();
    QueryPerformanceCounter(&end);
    return 1e6 * static_cast<double>(end.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart) / reps;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The two sides of one comparison, one time per operation for each round.
struct Comparison {
    std::vector<double> plugin;
    std::vector<double> bare;

    double pluginMedian() const { return median(plugin); }
    double bareMedian() const { return median(bare); }
    double ratio() const { return bareMedian() > 0 ? pluginMedian() / bareMedian() : 0.0; }
    // The spread of the per-round ratios.
    double lowestRatio() const { return extremeRatio(false); }
    double highestRatio() const { return extremeRatio(true); }

  private:
    double extremeRatio(bool highest) const {
        double out = 0.0;
        for (size_t i = 0; i < plugin.size() && i < bare.size(); ++i) {
            const double r = bare[i] > 0 ? plugin[i] / bare[i] : 0.0;
            if (i == 0 || (highest ? r > out : r < out)) out = r;
        }
        return out;
    }
};

// Enough operations for a batch to take about the target time, from a time per operation.
inline int repsFor(double microsPerOperation, double targetMillis, int lowest, int highest) {
    if (microsPerOperation <= 0) return highest;
    const double reps = targetMillis * 1000.0 / microsPerOperation;
    return std::clamp(static_cast<int>(reps), lowest, highest);
}

// Two operations timed in alternating batches of about the target time each, so that noise
// hits both alike: the first is the comparison's plug-in side, the second its bare side, and
// the one that goes first changes every round.
template <class First, class Second>
Comparison interleaved(int rounds, double batchMillis, First&& first, Second&& second) {
    const int firstReps = repsFor(timeBatch(2, first), batchMillis, 3, 200000);
    const int secondReps = repsFor(timeBatch(2, second), batchMillis, 3, 200000);
    Comparison out;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) out.plugin.push_back(timeBatch(firstReps, first));
        out.bare.push_back(timeBatch(secondReps, second));
        if (!(i % 2)) out.plugin.push_back(timeBatch(firstReps, first));
    }
    return out;
}

}  // namespace tessarin::bench
