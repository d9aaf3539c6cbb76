// The peak resident memory of this process so far, in kilobytes: getrusage in
// peak_memory_posix.cpp, the peak working set in peak_memory_windows.cpp (the build compiles one).
#pragma once

namespace vantello::bench {

long PeakKilobytes();

}  // namespace vantello::bench
