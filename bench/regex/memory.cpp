// vantello-bench --memory: peak memory of a global search over a large subject with many
// matches, against the budget of about 3 x the subject's UTF-16 size + 64 bytes per match
// (captures included). Each case runs in a forked child so that its peak resident set size
// (getrusage ru_maxrss) is its own; the subject is built in the child, directly as UTF-16.
#include "bench/regex/memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/regex/child_process.h"
#include "engine/pattern.h"

namespace vantello::bench {
namespace {

constexpr std::size_t kUnits = 50'000'000;  // 100 MB of UTF-16
// 50 units, one match each: a million matches over the subject.
constexpr char16_t kBlock[] = u"lorem ipsum dolor sit amet, consec 12345-67890 ab\n";
static_assert(sizeof(kBlock) / sizeof(char16_t) - 1 == 50);

struct MemoryCase {
    const char16_t* pattern;
    const char* label;
    const char* path;  // which matcher the strategy picks, for the reader
};

constexpr MemoryCase kCases[] = {
    {u"(\\d+)-(\\d+)", "(\\d+)-(\\d+)", "lazy DFA bounds + captures on the span"},
    {u"(\\d+)-(?=\\d)(\\d+)", "(\\d+)-(?=\\d)(\\d+)", "Pike VM + lookahead table"},
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

int RunCaseInChild(const MemoryCase& c) {
    std::u16string subject;
    subject.reserve(kUnits);
    while (subject.size() + 50 <= kUnits) subject.append(kBlock, 50);
    const engine::Pattern re = engine::Pattern::Compile(c.pattern, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const engine::MatchList matches = re.FindAll(subject, true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double subject_mb = double(subject.size() * sizeof(char16_t)) / 1e6;
    const double peak_mb = double(PeakRssKb()) * 1024 / 1e6;
    const double budget_mb = 3 * subject_mb + 64.0 * double(matches.size()) / 1e6;
    std::printf("%-22s %-40s %10zu %9.1f %9zu %7.2f %9.1f %9.1f  %s\n", c.label, c.path,
                subject.size(), subject_mb, matches.size(), seconds, peak_mb, budget_mb,
                peak_mb <= budget_mb ? "within" : "OVER");
    if (matches.size() != subject.size() / 50) return 1;
    return peak_mb <= budget_mb ? 0 : 3;
}

}  // namespace

int RunMemory() {
    std::printf(
        "global FindAll over a %zu-unit subject (UTF-16), peak RSS of a child process per case;\n"
        "budget = 3 x subject UTF-16 size + 64 bytes per match (MB = 10^6 bytes)\n\n",
        kUnits);
    std::printf("%-22s %-40s %10s %9s %9s %7s %9s %9s\n", "pattern", "matcher", "units", "UTF16 MB",
                "matches", "s", "peak MB", "budget MB");
    int status = 0;
    for (const MemoryCase& c : kCases) {
        const std::optional<int> waited = RunInChild([&c] { return RunCaseInChild(c); });
        if (!waited) return 2;
        const int wstatus = *waited;
        if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3) {
            status = 1;  // over budget, as its line says
        } else if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
            std::printf("%-22s failed (wrong match count or crash)\n", c.label);
            status = 1;
        }
    }
    return status;
}

}  // namespace vantello::bench
