// Command line of vantello-bench (see options.h).
#include "bench/regex/options.h"

#include <charconv>

namespace vantello::bench {

// Turns argv into an Options in one pass from left to right, then checks which options may stand
// together. Two small lambdas fetch an option's value and advance the shared index, so a value is
// not read again as an option. The first error stops the pass with a message, and Options may by
// then be partly filled. Limits that were not given stay at -1 for the caller to resolve. The
// usage text is written by hand, so a new option or a changed default has to be entered there as
// well.
const char* UsageText() {
    return R"(vantello-bench: times our regex engine against peer engines.

Table mode (every workload of <data>/workloads.tsv and <data>/workloads-*.tsv, every engine):
  vantello-bench [--data DIR]... [--only W1,W2] [--engines E1,E2] [--quick]
                 [--time-cap-ms N] [--max-runs N] [--rounds N] [--timeout-ms N] [--in-process]
                 [--list]
  --data DIR        folder with workloads.tsv, any further workloads-*.tsv tables and the
                    haystacks they name; repeat it to add the tables of several folders
                    (default: the first that exists of bench/data in the source tree,
                    ../share/vantello/bench-data from the program's folder, and the shared
                    bench-data folder beside the repository)
  --only W1,W2      run only these workloads
  --engines E1,E2   run only these engines (vantello, std-regex, pcre2-8-jit,
                    pcre2-16-jit, pcre2-interp, re2, v8)
  --quick           fewer runs and shorter limits (cap 250 ms, 10 samples, timeout 10 s)
  --time-cap-ms N   stop timing an engine on a workload after N ms (default 1000)
  --max-runs N      at most N timed samples per engine and workload (default 30)
  --rounds N        measure each workload N times, every engine once per round, and report
                    each engine's middle round (default 3; --quick: 1): a slow spell of the
                    machine then falls on every engine alike instead of on one
  --timeout-ms N    kill an engine's run after N ms and report "timeout" (default 30000)
  --in-process      do not fork a child per run (no timeout, no crash protection)
  --list            list the workloads and engines, measure nothing
  --memory          peak memory of a global search over a 100 MB subject with a million
                    matches, against 3 x its UTF-16 size + 64 bytes per match (our engine)
  --adversarial     time and peak memory of searches built to run away (our engine)

One-workload mode (for external harnesses; prints one line
"count=N checksum=N runs=N median_ns=N compile_ns=N"):
  vantello-bench --pattern-file F --flags (-|i|m|im) --haystack H
                 [--target-ms N] [--max-runs N] [--engine E]
  F is read as UTF-8 (one final line break is dropped), H as UTF-8 converted to UTF-16. Runs
  repeat until N ms have passed or N runs are done; the engine is ours unless --engine says.
)";
}

// Splits at commas and drops empty parts: "a,,b," gives "a" and "b". An empty text gives an empty
// list, which the callers treat as no filter.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= because a trailing comma leaves start at text.size(), still a valid position
    // for find and substr; the last part is then empty and is dropped.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

namespace {

// Accepts a whole non-negative decimal number that fits T and leaves *out alone otherwise.
template <typename T>
bool ParseNumber(const std::string& text, T* out) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "10ms" fails because end stops before the text does, "" and "+5" fail in from_chars, and a
    // number too large for T gives an out-of-range error. Refusing negatives keeps -1 free to mean
    // not given.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return false;
    *out = value;
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like: "--only --quick" makes "--quick" the
        // workload name. Advancing i here makes the outer loop continue after the value.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        // The parameter is generic so that the range check follows the field: max_runs must fit an
        // int, time_cap_ms a 64-bit integer.
        auto number = [&](auto* out) {
            std::string text;
            if (!value(&text)) return false;
            if (!ParseNumber(text, out)) {
                *error = arg + ": not a number: " + text;
                return false;
            }
            return true;
        };
        std::string text;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            o->help = true;
        } else if (arg == "--data") {
            ok = value(&text);
            // Each --data appends a folder, whereas a repeated --only or --engines replaces the
            // earlier list. When the value is missing an empty entry is added, but the test of ok
            // at the end of the loop body then fails the parse.
            o->data_dirs.push_back(text);
        } else if (arg == "--only") {
            ok = value(&text);
            o->only = SplitCommas(text);
        } else if (arg == "--engines") {
            ok = value(&text);
            o->engines = SplitCommas(text);
        } else if (arg == "--quick") {
            o->quick = true;
        } else if (arg == "--time-cap-ms") {
            ok = number(&o->time_cap_ms);
        } else if (arg == "--max-runs") {
            ok = number(&o->max_runs);
        } else if (arg == "--rounds") {
            ok = number(&o->rounds);
            // Zero passes ParseNumber, so it is refused here; the test of ok comes first to keep
            // the message of a failed parse.
            if (ok && o->rounds < 1) {
                *error = "--rounds needs at least 1";
                return false;
            }
        } else if (arg == "--timeout-ms") {
            ok = number(&o->timeout_ms);
        } else if (arg == "--in-process") {
            o->in_process = true;
        } else if (arg == "--list") {
            o->list = true;
        } else if (arg == "--memory") {
            o->memory = true;
        } else if (arg == "--adversarial") {
            o->adversarial = true;
        } else if (arg == "--pattern-file") {
            ok = value(&o->pattern_file);
        } else if (arg == "--flags") {
            ok = value(&o->flags);
        } else if (arg == "--haystack") {
            ok = value(&o->haystack);
        } else if (arg == "--target-ms") {
            ok = number(&o->target_ms);
        } else if (arg == "--engine") {
            ok = value(&o->engine);
        } else {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        }
        // The lambdas have already written the message, so returning is enough.
        if (!ok) return false;
    }
    // These checks wait until the loop has ended because options may come in any order. --flags
    // and --target-ms have non-empty defaults, so their use without a pattern file is not
    // detected.
    if (o->pattern_file.empty() && (!o->haystack.empty() || !o->engine.empty())) {
        *error =
            "--haystack and --engine belong to the one-workload mode, which needs --pattern-file";
        return false;
    }
    if (!o->pattern_file.empty() && o->haystack.empty()) {
        *error = "--pattern-file needs --haystack";
        return false;
    }
    return true;
}

}  // namespace vantello::bench
