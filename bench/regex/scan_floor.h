// The floor for a search that finds nothing in our representation: one plain vectorised pass over
// the UTF-16 text looking for a code unit that does not occur in it. No regex engine searching
// UTF-16 can report "no match" faster than it reads the text once; the benchmark measures this
// pass beside the engines (on the no-match workload) so their time can be set against it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bench/regex/timing.h"
#include "bench/regex/workloads.h"

namespace vantello::bench {

// Position of the first `unit` in `text`, or text.size(). SSE2, or AVX2 or AVX-512BW when the
// processor has them (chosen once, at the first call), four vectors per step, no other work.
std::size_t FindUnit(std::u16string_view text, char16_t unit);

// A unit that does not occur in `text` (the highest free one, so never a common character).
char16_t AbsentUnit(std::u16string_view text);

struct ScanFloor {
    bool ok = false;
    Timing timing;
    std::string message;  // why there is no figure
};

// Times FindUnit for an absent unit over the haystack's UTF-16 text under the same policy as the
// engines. Checks first, untimed, that FindUnit agrees with std::find on a unit that does occur.
ScanFloor MeasureScanFloor(const Haystack& haystack, const TimingPolicy& policy);

}  // namespace vantello::bench
