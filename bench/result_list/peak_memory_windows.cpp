/*
 * Asks the system for the memory counters of the current process and returns its peak working set
 * in whole kilobytes, or 0 when the query fails.
 */
#ifndef _WIN32
#error "peak_memory_windows.cpp is the Windows form of peak_memory.h"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// psapi.h needs windows.h first
#include <psapi.h>

#include "bench/result_list/peak_memory.h"

namespace vantello::bench {

long PeakKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return long(counters.PeakWorkingSetSize / 1024);
}

}  // namespace vantello::bench
