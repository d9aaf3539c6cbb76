// Command line of vantello-bench.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantello::bench {

struct Options {
    // Table mode.
    std::vector<std::string> data_dirs;  // --data, repeatable; default compiled in
    std::vector<std::string> only;       // --only a,b (workload names)
    std::vector<std::string> engines;    // --engines x,y (peer names)
    bool quick = false;                  // --quick
    std::int64_t time_cap_ms = -1;       // --time-cap-ms, -1: by --quick
    int max_runs = -1;                   // --max-runs, -1: by mode
    int rounds = -1;                     // --rounds, -1: by --quick
    std::int64_t timeout_ms = -1;        // --timeout-ms, -1: by --quick
    bool in_process = false;             // --in-process
    bool list = false;                   // --list
    bool memory = false;                 // --memory: peak memory of a large global search
    bool adversarial = false;            // --adversarial: searches built to run away

    // One-workload mode, chosen by --pattern-file.
    std::string pattern_file;
    std::string flags = "-";
    std::string haystack;
    std::int64_t target_ms = 1000;
    std::string engine;  // --engine, default ours

    bool help = false;
};

// Parses argv. On error returns false with a message in *error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
const char* UsageText();

std::vector<std::string> SplitCommas(const std::string& text);

}  // namespace vantello::bench
