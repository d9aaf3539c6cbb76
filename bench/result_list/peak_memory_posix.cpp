#include <sys/resource.h>

#include "bench/result_list/peak_memory.h"

namespace vantello::bench {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace vantello::bench
