// Default data folder of vantello-bench (see data_folder.h).
#include "bench/regex/data_folder.h"

#include <filesystem>
#include <vector>

namespace vantello::bench {

// Collects candidate folders in order of preference and returns the first that is a directory; a
// failed link read or lookup sets ec and moves on instead of throwing.
std::string DefaultDataFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> candidates = {VANTELLO_BENCH_SOURCE_DATA_DIR};
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Two parent steps: /opt/v/bin/vantello-bench gives /opt/v/share/vantello/bench-data.
    if (!ec)
        candidates.push_back(exe.parent_path().parent_path() / "share" / "vantello" / "bench-data");
    candidates.emplace_back(VANTELLO_BENCH_DEFAULT_DATA_DIR);
    for (const fs::path& folder : candidates)
        if (fs::is_directory(folder, ec)) return folder.string();
    return VANTELLO_BENCH_DEFAULT_DATA_DIR;
}

}  // namespace vantello::bench
