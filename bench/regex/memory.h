// vantello-bench --memory (memory.cpp): peak memory of a large global search against its budget.
#pragma once

namespace vantello::bench {

// Prints one line per case; 0 when every case found the expected matches within its budget.
int RunMemory();

}  // namespace vantello::bench
