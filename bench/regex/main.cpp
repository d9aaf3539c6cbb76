// vantello-bench: times our regex engine against std::regex, PCRE2 (8-bit JIT, 16-bit JIT and
// interpreter), RE2 and V8 on the workloads of the shared bench-data folder and a few of our own,
// or one workload for an external harness.
//
// Flow: options.cpp parses the command line; workloads.cpp reads the workload tables of the data
// folders and converts each haystack once; runner.cpp compiles and times one engine on one workload
// (timing.cpp holds the statistics), normally in a forked child; report.cpp prints the tables and
// the target checks (compile_times.cpp the compile-time lines). The engines sit behind peer.h, one
// adapter file each; scan_floor.cpp measures the plain UTF-16 scan that the no-match workload is
// judged against; own_workloads.cpp adds our own rows.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/regex/adversarial.h"
#include "bench/regex/data_folder.h"
#include "bench/regex/memory.h"
#include "bench/regex/options.h"
#include "bench/regex/own_workloads.h"
#include "bench/regex/peer.h"
#include "bench/regex/report.h"
#include "bench/regex/result_lookup.h"
#include "bench/regex/runner.h"
#include "bench/regex/scan_floor.h"
#include "bench/regex/text.h"
#include "bench/regex/workloads.h"

// Turns the parsed options into one kind of run and its outcome into the exit status. Table mode
// gathers workloads from the data folders, narrows them and the engines by name, measures every
// pair in rounds and hands the results to the report. Harness mode measures a single pair in this
// process and prints one line. Results hold pointers into the workload list, so that list has to
// be final before measuring starts. Engine names, peers and per-engine results share one order,
// which is how a column finds its engine.
extern char** environ;

namespace vantello::bench {
namespace {

// An empty list selects every engine; otherwise the result follows the order of the names. An
// unknown name gives an empty result with *error set, so callers test for empty.
std::vector<std::unique_ptr<Peer>> SelectPeers(const std::vector<std::string>& wanted,
                                               std::string* error) {
    auto all = AllPeers();
    if (wanted.empty()) return all;
    std::vector<std::unique_ptr<Peer>> chosen;
    for (const auto& name : wanted) {
        bool found = false;
        for (auto& p : all) {
            // A peer chosen for an earlier name has been moved out and left null in the list,
            // hence the null test before name().
            if (p && p->name() == name) {
                chosen.push_back(std::move(p));
                found = true;
                break;
            }
        }
        if (!found) {
            std::string available;
            // Asks for a new list because some entries of the first may already have been moved
            // out, and the message should name them too.
            for (const auto& p : AllPeers()) {
                available += ' ';
                available += p->name();
            }
            *error = "engine '" + name +
                     "' is not built into this program (available:" + available + ")";
            return {};
        }
    }
    return chosen;
}

#ifdef VANTELLO_BENCH_HAVE_ENGINE
// `vantello-bench --memory` started anew: a forked child of this process would count the
// haystacks and results already in memory in its peak resident size. Returns its exit status.
int RunMemoryInFreshProcess() {
    // The new process writes to the same stdout; without the flush, text still buffered here would
    // come out after its lines when the output is a file or pipe.
    std::fflush(stdout);
    // The link resolves to this same binary in the new process too, so neither argv[0] nor the
    // working directory matters.
    char self[] = "/proc/self/exe";
    char flag[] = "--memory";
    char* argv[] = {self, flag, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self, nullptr, nullptr, argv, environ) != 0) return 2;
    int wstatus = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status; it counts as 2, the same as one that could
    // not be started.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 2;
}
#endif

// One-workload mode: one line for an external harness.
int RunHarness(const Options& o) {
    PatternFlags flags;
    if (!ParseFlags(o.flags, &flags)) {
        std::fprintf(stderr, "vantello-bench: --flags must be -, i, m or im\n");
        return 2;
    }
    auto pattern_text = ReadFile(o.pattern_file);
    if (!pattern_text) {
        std::fprintf(stderr, "vantello-bench: cannot read pattern file %s\n",
                     o.pattern_file.c_str());
        return 2;
    }
    // Drops one line break, LF or CRLF, that an editor adds: "ab\r\n" becomes "ab", while "ab\n\n"
    // keeps its first newline as part of the pattern.
    if (!pattern_text->empty() && pattern_text->back() == '\n') pattern_text->pop_back();
    if (!pattern_text->empty() && pattern_text->back() == '\r') pattern_text->pop_back();
    const auto haystack = LoadHaystack(o.haystack, o.haystack);
    if (!haystack) {
        std::fprintf(stderr, "vantello-bench: cannot read haystack %s\n", o.haystack.c_str());
        return 2;
    }
    std::string error;
    // With a single name the result holds one peer or none, so peers[0] is the engine once the
    // empty case has returned.
    const auto peers = SelectPeers({o.engine.empty() ? std::string(kOurEngine) : o.engine}, &error);
    if (peers.empty()) {
        std::fprintf(stderr, "vantello-bench: %s\n", error.c_str());
        return 2;
    }
    RunSettings settings;
    // The measurement runs in this process, without a child.
    settings.isolate = false;
    // Milliseconds to nanoseconds: the default 1000 becomes 1,000,000,000. A run limit of 0 or the
    // unset -1 becomes 1000 samples.
    settings.timing.cap_ns = o.target_ms * 1'000'000;
    settings.timing.max_samples = o.max_runs > 0 ? o.max_runs : 1000;
    settings.timing.batch_small = false;
    const Measurement m = RunOne(*peers[0], MakePattern(*pattern_text, flags), *haystack, settings);
    if (!m.ok()) {
        // Status 1 means the engine failed on the workload; 2 is kept for bad arguments,
        // unreadable files and unknown engines, so a harness can tell them apart.
        std::fprintf(stderr, "vantello-bench: %s: %s\n", StatusText(m.status), m.message.c_str());
        return 1;
    }
    std::printf("count=%llu checksum=%llu runs=%d median_ns=%.0f compile_ns=%.0f\n",
                static_cast<unsigned long long>(m.tally.count),
                static_cast<unsigned long long>(m.tally.checksum), m.samples, m.median_ns,
                m.compile_ns);
    return 0;
}

// Checks all input before measuring, so a mistyped name costs no benchmark time. Status 2 reports
// bad input; a folder without tables, a skipped haystack or an exceeded memory budget still ends
// with 0.
int RunTable(const Options& o) {
    const std::vector<std::string> data_dirs =
        o.data_dirs.empty() ? std::vector<std::string>{DefaultDataFolder()} : o.data_dirs;
    std::vector<std::string> tables;
    for (const auto& dir : data_dirs) {
        const auto found = WorkloadTables(dir);
        // One folder without tables ends the whole run, even when other --data folders have some.
        if (found.empty()) {
            std::printf(
                "vantello-bench: no benchmark data: %s has no workloads.tsv or "
                "workloads-*.tsv.\n"
                "Nothing measured. Point --data at a folder with workload tables and their "
                "haystacks.\n",
                dir.c_str());
            return 0;
        }
        tables.insert(tables.end(), found.begin(), found.end());
    }
    std::vector<Workload> workloads;
    std::string error;
    for (const auto& table : tables) {
        if (!LoadWorkloads(table, &workloads, &error)) {
            std::fprintf(stderr, "vantello-bench: %s\n", error.c_str());
            return 2;
        }
    }
    // Names must be unique across all tables because --only and the report identify a workload by
    // name. Each pair is compared once, and the message names both tables.
    for (std::size_t i = 0; i < workloads.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (workloads[i].name == workloads[j].name) {
                std::fprintf(stderr,
                             "vantello-bench: workload '%s' is named in both %s/%s and %s/%s\n",
                             workloads[i].name.c_str(), workloads[j].data_dir.c_str(),
                             workloads[j].table.c_str(), workloads[i].data_dir.c_str(),
                             workloads[i].table.c_str());
                return 2;
            }
        }
    }
    for (auto& w : OwnWorkloads()) {
        // A haystack our own rows do not generate comes from the first data folder.
        w.data_dir = data_dirs.front();
        workloads.push_back(std::move(w));
    }
    if (!o.only.empty()) {
        // The chosen list follows the order of --only, not of the tables. Workloads are copied
        // rather than moved, so the source list stays intact for the names that follow.
        std::vector<Workload> chosen;
        for (const auto& name : o.only) {
            bool found = false;
            for (const auto& w : workloads) {
                if (w.name == name) chosen.push_back(w), found = true;
            }
            if (!found) {
                std::fprintf(stderr, "vantello-bench: no workload named '%s' (see --list)\n",
                             name.c_str());
                return 2;
            }
        }
        workloads = std::move(chosen);
    }
    const auto peers = SelectPeers(o.engines, &error);
    // Either a name was not found, and error says which, or the program has no engines at all and
    // error is empty.
    if (peers.empty()) {
        std::fprintf(stderr, "vantello-bench: %s\n",
                     error.empty() ? "no engine selected" : error.c_str());
        return 2;
    }
    // Built in the order of peers, the same order in which by_engine is filled below; the two must
    // stay aligned.
    std::vector<std::string> engine_names;
    for (const auto& p : peers) engine_names.emplace_back(p->name());

    // Listing comes after the filters, so it shows just what --only and --engines leave and still
    // rejects unknown names.
    if (o.list) {
        std::printf("workloads in %s:\n", Join(tables, ", ").c_str());
        for (const auto& w : workloads) {
            std::printf("  %-32s %-3s %-44s %s\n", w.name.c_str(), FlagsText(w.flags).c_str(),
                        w.haystack_path.c_str(), w.pattern.c_str());
        }
        std::printf("engines:\n");
        // name() returns a string_view, which need not end in a null character, so it is copied to
        // a string for %s.
        for (const auto& p : peers)
            std::printf("  %-13s %s\n", std::string(p->name()).c_str(), p->description().c_str());
        return 0;
    }

    RunSettings settings;
    // A negative value means the option was not given, so an explicit 0 is kept as a cap of 0.
    // With --quick alone the cap is 250 ms, or 250,000,000 ns.
    settings.timing.cap_ns = (o.time_cap_ms >= 0 ? o.time_cap_ms
                              : o.quick          ? 250
                                                 : 1000) *
                             1'000'000;
    // Unlike the time cap, a limit of 0 counts as not given here and falls back to 10 or 30
    // samples.
    settings.timing.max_samples = o.max_runs > 0 ? o.max_runs : o.quick ? 10 : 30;
    settings.timeout_ms = o.timeout_ms >= 0 ? o.timeout_ms : o.quick ? 10'000 : 30'000;
    settings.compile_samples = o.quick ? 3 : 5;
    settings.isolate = !o.in_process;
    const int rounds_per_workload = o.rounds > 0 ? o.rounds : o.quick ? 1 : 3;

    std::printf("vantello-bench: %zu workloads from %s and our own\n", workloads.size(),
                Join(tables, ", ").c_str());
    // The string built for the child-process text is a temporary; it lives until the end of this
    // full expression, so its c_str() is still valid while printf runs.
    std::printf(
        "timing: per engine and workload, a warm-up run then samples until %lld ms or %d samples; "
        "runs under %lld us are batched; median reported; %d round(s), every engine once per "
        "round, the middle round reported; %s\n",
        static_cast<long long>(settings.timing.cap_ns / 1'000'000), settings.timing.max_samples,
        static_cast<long long>(kMinSampleNs / 1000), rounds_per_workload,
        settings.isolate ? ("each run in a child process, killed after " +
                            std::to_string(settings.timeout_ms) + " ms")
                               .c_str()
                         : "in-process");
    std::printf("engines:\n");
    for (const auto& p : peers)
        std::printf("  %-13s %s\n", std::string(p->name()).c_str(), p->description().c_str());
#ifndef VANTELLO_BENCH_HAVE_ENGINE
    std::printf(
        "  (our engine is not built into this program yet: the engine target did not exist at "
        "configure time)\n");
#endif

    HaystackCache haystacks;
    std::vector<WorkloadResult> results;
    for (const auto& w : workloads) {
        const Haystack* haystack = haystacks.Get(w);
        // A skipped workload adds no entry to results, so the summary covers just the workloads
        // that were measured.
        if (!haystack) {
            std::printf("\n== %s: haystack %s/%s cannot be read, skipped\n", w.name.c_str(),
                        w.data_dir.c_str(), w.haystack_path.c_str());
            continue;
        }
        const PatternSpec pattern = MakePattern(w.pattern, w.flags);
        WorkloadResult result;
        // Points into workloads, which must not grow, shrink or be reassigned while results is in
        // use.
        result.workload = &w;
        result.haystack_bytes = haystack->file_bytes;
        // Every engine once per round, so that the rounds interleave the engines in time.
        std::vector<std::vector<Measurement>> rounds(peers.size());
        // The engine loop is the inner one: two engines and three rounds run as A B A B A B.
        // rounds[e] collects the measurements of engine e.
        for (int round = 0; round < rounds_per_workload; ++round)
            for (std::size_t e = 0; e < peers.size(); ++e)
                rounds[e].push_back(RunOne(*peers[e], pattern, *haystack, settings));
        for (auto& engine_rounds : rounds)
            result.by_engine.push_back(MiddleRound(std::move(engine_rounds)));
        // The plain scan is measured for this one workload, on the same haystack and with the same
        // timing limits as the engines, so the two are comparable.
        if (w.name == kNoMatchWorkload)
            result.scan_floor = MeasureScanFloor(*haystack, settings.timing);
        // Printed at once so that progress shows during a long run, and before result is moved
        // away on the next line.
        PrintWorkloadBlock(engine_names, result);
        results.push_back(std::move(result));
    }
    PrintSummary(engine_names, results);
#ifdef VANTELLO_BENCH_HAVE_ENGINE
    // The memory check covers our engine alone and belongs to a full run, so any --only or an
    // engine list without ours leaves it out.
    if (o.only.empty() &&
        std::find(engine_names.begin(), engine_names.end(), kOurEngine) != engine_names.end()) {
        std::printf("\n== Memory budget (vantello-bench --memory, in a fresh process)\n");
        const int memory = RunMemoryInFreshProcess();
        std::printf(
            "memory budget (peak RSS <= 3 x UTF-16 size + 64 B per match, every case): %s\n",
            memory == 0 ? "met" : "NOT met");
    }
#endif
    return 0;
}

}  // namespace
}  // namespace vantello::bench

// Parsing errors come first, so --help beside an unknown option still reports the error. After
// that help wins, then the memory and adversarial modes, and last the choice between table and
// harness.
int main(int argc, char** argv) {
    using namespace vantello::bench;
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "vantello-bench: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.memory || options.adversarial) {
#ifdef VANTELLO_BENCH_HAVE_ENGINE
        // With both options given, --memory wins and the adversarial searches do not run.
        return options.memory ? RunMemory() : RunAdversarial();
#else
        std::fprintf(
            stderr,
            "vantello-bench: --memory and --adversarial need our engine, which is not built into "
            "this program\n");
        return 2;
#endif
    }
    // The pattern file alone selects harness mode; ParseOptions has already made sure that a
    // haystack came with it.
    return options.pattern_file.empty() ? RunTable(options) : RunHarness(options);
}
