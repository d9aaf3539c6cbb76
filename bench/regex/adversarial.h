// vantello-bench --adversarial (adversarial.cpp): time and peak memory of searches built to run
// away (backreferences, nested counted repeats, deeply nested lookaheads), one child each.
#pragma once

namespace vantello::bench {

// Prints one line per case; 0 when every case ended within its time and memory limits.
int RunAdversarial();

}  // namespace vantello::bench
