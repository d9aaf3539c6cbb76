// Looking things up in a workload's results (see result_lookup.h).
#include "bench/regex/result_lookup.h"

#include <cstdio>

#include "bench/regex/peer.h"

namespace vantello::bench {

int IndexOf(const std::vector<std::string>& engines, std::string_view name) {
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (engines[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// The result points into r.by_engine, so it is valid only while r lives and that vector is not
// resized. The index comes from engines, which must therefore be in the same order.
const Measurement* Find(const std::vector<std::string>& engines, const WorkloadResult& r,
                        std::string_view name) {
    const int i = IndexOf(engines, name);
    return i < 0 ? nullptr : &r.by_engine[static_cast<std::size_t>(i)];
}

// *name is written only when a measurement is returned; on null it keeps what the caller had.
// Without a good result of ours, the first success in list order is taken, so the order of engines
// decides the reference.
const Measurement* Reference(const std::vector<std::string>& engines, const WorkloadResult& r,
                             std::string* name) {
    const Measurement* ours = Find(engines, r, kOurEngine);
    if (ours && ours->ok()) {
        *name = std::string(kOurEngine);
        return ours;
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (r.by_engine[i].ok()) {
            *name = engines[i];
            return &r.by_engine[i];
        }
    }
    return nullptr;
}

bool SameAnswer(const Measurement& a, const Measurement& b) {
    return a.tally.count == b.tally.count && a.tally.checksum == b.tally.checksum;
}

// One agreeing engine is enough. With ours at 10/50 and others at 10/50 and 9/48 the answer is
// true; with 9/48 alone it is false. It is also true when there is nothing to judge: ours is
// absent or failed, or no other engine succeeded.
bool OursAgreesWithAPeer(const std::vector<std::string>& engines, const WorkloadResult& r) {
    const Measurement* ours = Find(engines, r, kOurEngine);
    if (!ours || !ours->ok()) return true;
    bool any_peer = false;
    for (const Measurement& m : r.by_engine) {
        // A failed engine is no witness either way, so it neither agrees nor sets any_peer.
        if (&m == ours || !m.ok()) continue;
        any_peer = true;
        if (SameAnswer(m, *ours)) return true;
    }
    return !any_peer;
}

// Keeps about three significant digits by dropping decimals as the value grows. The thresholds
// look at the unrounded value, so 9.996 still takes two decimals and prints "10.00x".
std::string Ratio(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer,
                  value >= 100  ? "%.0fx"
                  : value >= 10 ? "%.1fx"
                                : "%.2fx",
                  value);
    return buffer;
}

// The separator goes in front of a part once out has text: "a" and "b" with "; " give "a; b", and
// an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

}  // namespace vantello::bench
