// Timing and statistics for the regex benchmark (see timing.h).
#include "bench/regex/timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantello::bench {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double GeometricMean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double log_sum = 0;
    for (double v : values) log_sum += std::log(v);
    return std::exp(log_sum / static_cast<double>(values.size()));
}

Timing Measure(const std::function<void()>& operation, const TimingPolicy& policy) {
    Timing timing;
    const std::int64_t begin = NowNs();
    operation();
    const std::int64_t first = std::max<std::int64_t>(NowNs() - begin, 1);
    timing.runs = 1;
    std::vector<double> samples;
    if (first >= policy.cap_ns || policy.max_samples <= 1) {
        samples.push_back(static_cast<double>(first));
    } else {
        // The batch is sized from a second, warm run: the first one also builds what the engine
        // caches (a DFA's first states), so a batch sized from it is too small on short runs, and
        // each sample then times the clock as much as the search.
        std::int64_t warm = first;
        if (policy.batch_small) {
            const std::int64_t t0 = NowNs();
            operation();
            warm = std::max<std::int64_t>(NowNs() - t0, 1);
            ++timing.runs;
        }
        const std::int64_t batch =
            warm >= kMinSampleNs || !policy.batch_small ? 1 : (kMinSampleNs + warm - 1) / warm;
        while (static_cast<int>(samples.size()) < policy.max_samples &&
               NowNs() - begin < policy.cap_ns) {
            const std::int64_t t0 = NowNs();
            for (std::int64_t i = 0; i < batch; ++i) operation();
            samples.push_back(static_cast<double>(NowNs() - t0) / static_cast<double>(batch));
            timing.runs += batch;
        }
    }
    if (samples.empty()) samples.push_back(static_cast<double>(first));
    timing.samples = static_cast<int>(samples.size());
    timing.median_ns = Median(samples);
    timing.min_ns = *std::min_element(samples.begin(), samples.end());
    return timing;
}

}  // namespace vantello::bench
