// Timing and statistics for the regex benchmark.
//
// A measurement repeats one operation: a first run (which also warms caches), then samples until
// the time cap or the run limit is reached, whichever comes first; a first run longer than the
// cap is the only sample. Operations faster than kMinSampleNs are run in batches so one sample
// lasts at least that long (the batch sized from a second, warm run), the clock's resolution then
// no longer matters. The figure reported is
// the median time per run over the samples.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vantello::bench {

struct TimingPolicy {
    std::int64_t cap_ns = 1'000'000'000;  // stop sampling once this much time has been spent
    int max_samples = 30;
    bool batch_small = true;  // false: every sample is one run (runs <= max_samples + 1)
};

struct Timing {
    std::int64_t runs = 0;  // operations executed, the first run included
    int samples = 0;        // samples behind the median
    double median_ns = 0;   // median time per operation
    double min_ns = 0;
};

inline constexpr std::int64_t kMinSampleNs = 20'000;

std::int64_t NowNs();

double Median(std::vector<double> values);
double GeometricMean(const std::vector<double>& values);

// Times `operation` under the policy. Exceptions from the operation propagate.
Timing Measure(const std::function<void()>& operation, const TimingPolicy& policy);

}  // namespace vantello::bench
