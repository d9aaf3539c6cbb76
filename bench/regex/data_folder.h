// Where vantello-bench looks for its data (workload tables and haystacks) when --data is not given.
#pragma once

#include <string>

namespace vantello::bench {

// The first of these folders that exists: bench/data in the source tree the program was built
// from, share/vantello/bench-data beside the installed program (../share/vantello/bench-data from
// its folder), the folder compiled in as the default (the shared bench-data folder beside the
// repository). The compiled-in one when none exists, so that the message names it.
std::string DefaultDataFolder();

}  // namespace vantello::bench
