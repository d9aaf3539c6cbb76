// vantello-bench --adversarial: each search that used to freeze the tool or exhaust memory, run
// with the default work bound as the window and vantello-match run it. Each case runs in a forked
// child (pattern and subject built there), so that its peak resident set size (getrusage
// ru_maxrss) is its own; the time covers compiling and the first search (Global off), and the
// compile alone is shown beside it. The
// limits checked: an answer or an error within 2 s, a peak under 1 GB.
#include "bench/regex/adversarial.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/regex/child_process.h"
#include "engine/pattern.h"

namespace vantello::bench {
namespace {

constexpr double kMaxSeconds = 2.0;
constexpr double kMaxPeakMb = 1000.0;

std::u16string Repeat(std::u16string_view unit, std::size_t count) {
    std::u16string s;
    s.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) s += unit;
    return s;
}

std::u16string Alphanumerics185() {
    const std::u16string alphanumerics =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return (alphanumerics + alphanumerics + alphanumerics).substr(0, 185);
}

struct AdversarialCase {
    const char* label;
    std::u16string (*pattern)();
    std::u16string (*subject)();
};

const AdversarialCase kCases[] = {
    {"(a*)\\1b on 400,000 a", [] { return std::u16string(u"(a*)\\1b"); },
     [] { return std::u16string(400'000, u'a'); }},
    {"(a*)\\1b on 1,000,000 a", [] { return std::u16string(u"(a*)\\1b"); },
     [] { return std::u16string(1'000'000, u'a'); }},
    {"(.*)\\1b on 1,000,000 a", [] { return std::u16string(u"(.*)\\1b"); },
     [] { return std::u16string(1'000'000, u'a'); }},
    {"(a+)\\1*b on 1,000,000 a", [] { return std::u16string(u"(a+)\\1*b"); },
     [] { return std::u16string(1'000'000, u'a'); }},
    // The same with the unit every match holds at the end, past a line break: no start before
    // it can be ruled out by it, so the search runs to the bound.
    {"(a*)\\1b on 1,000,000 a, \\n, b", [] { return std::u16string(u"(a*)\\1b"); },
     [] { return std::u16string(1'000'000, u'a') + u"\nb"; }},
    {"(?:a{1,1000}){1,1000}b on 1,000 a", [] { return std::u16string(u"(?:a{1,1000}){1,1000}b"); },
     [] { return std::u16string(1'000, u'a'); }},
    {"(?:a{1,1000}){1,1000}b on 10,000 a", [] { return std::u16string(u"(?:a{1,1000}){1,1000}b"); },
     [] { return std::u16string(10'000, u'a'); }},
    {"(?:a{1,1000}){1,1000}b on 1,000,000 a",
     [] { return std::u16string(u"(?:a{1,1000}){1,1000}b"); },
     [] { return std::u16string(1'000'000, u'a'); }},
    {"(?:a{1,1000}){1,1000}b on 1,000,001 a",
     [] { return std::u16string(u"(?:a{1,1000}){1,1000}b"); },
     [] { return std::u16string(1'000'001, u'a'); }},
    {"((a{1,30}){1,30}){1,30}b on 100,000 a",
     [] { return std::u16string(u"((a{1,30}){1,30}){1,30}b"); },
     [] { return std::u16string(100'000, u'a'); }},
    {"(?=( x 10,000, a, )) x 10,000 on empty",
     [] { return Repeat(u"(?=(", 10'000) + u"a" + Repeat(u"))", 10'000); },
     [] { return std::u16string(); }},
    {"(?=( x 20,000, a, )) x 20,000 on empty",
     [] { return Repeat(u"(?=(", 20'000) + u"a" + Repeat(u"))", 20'000); },
     [] { return std::u16string(); }},
    {"(?=( x 1,000, a, )) x 1,000 on 100,000 b, a",
     [] { return Repeat(u"(?=(", 1'000) + u"a" + Repeat(u"))", 1'000); },
     [] { return std::u16string(100'000, u'b') + u"a"; }},
    {"(?= nested 400,000 deep on aaaa",
     [] { return Repeat(u"(?=", 400'000) + u"a" + Repeat(u")", 400'000); },
     [] { return std::u16string(u"aaaa"); }},
    {"(b)?(?:.+.+)+y\\1 on 18 a", [] { return std::u16string(u"(b)?(?:.+.+)+y\\1"); },
     [] { return std::u16string(18, u'a'); }},
    // Without a y (or a !) these are answered at once: no match starts past the last unit that
    // every match holds. With one at the end, past a line break, they run to the bound, on plain
    // instructions (too long a subject for the keyed memo) and on lookups in a keyed memo of
    // megabytes: the two should take about as long.
    {"^(x)(?:a+a+)+y\\1 on x, 5,000,000 a", [] { return std::u16string(u"^(x)(?:a+a+)+y\\1"); },
     [] { return u"x" + std::u16string(5'000'000, u'a'); }},
    {"(.+){0,500}\\1! on 185 letters, digits", [] { return std::u16string(u"(.+){0,500}\\1!"); },
     [] { return Alphanumerics185(); }},
    {"^(x)(?:a+a+)+y\\1 on x, 5,000,000 a, \\n, y",
     [] { return std::u16string(u"^(x)(?:a+a+)+y\\1"); },
     [] { return u"x" + std::u16string(5'000'000, u'a') + u"\ny"; }},
    {"(.+){0,500}\\1! on 185 letters, digits, \\n, !",
     [] { return std::u16string(u"(.+){0,500}\\1!"); }, [] { return Alphanumerics185() + u"\n!"; }},
    {"(.+?){0,500}\\1! on 185 letters, digits, \\n, !",
     [] { return std::u16string(u"(.+?){0,500}\\1!"); },
     [] { return Alphanumerics185() + u"\n!"; }},
};

// Counted repeats whose copies would not fit a program (compiled as counters), the same nested,
// and a pattern of a million literal units: the compile column shows their compile time alone.
const AdversarialCase kCountCases[] = {
    {"a{0,4000000} on aaa", [] { return std::u16string(u"a{0,4000000}"); },
     [] { return std::u16string(u"aaa"); }},
    {"a{4000000} on aaa", [] { return std::u16string(u"a{4000000}"); },
     [] { return std::u16string(u"aaa"); }},
    {"a{2000000} on aaa", [] { return std::u16string(u"a{2000000}"); },
     [] { return std::u16string(u"aaa"); }},
    {"(?:a{1,2000}){1,2000}b on 1,000 a", [] { return std::u16string(u"(?:a{1,2000}){1,2000}b"); },
     [] { return std::u16string(1'000, u'a'); }},
    {"(?:a{0,65535}){0,65535} on 1,000 a",
     [] { return std::u16string(u"(?:a{0,65535}){0,65535}"); },
     [] { return std::u16string(1'000, u'a'); }},
    {"(?:a{0,65535}){0,65535} on 1,000,000 a",
     [] { return std::u16string(u"(?:a{0,65535}){0,65535}"); },
     [] { return std::u16string(1'000'000, u'a'); }},
    {"1,000,000-unit literal on 1,000,000 a", [] { return Repeat(Alphanumerics185(), 5406); },
     [] { return std::u16string(1'000'000, u'a'); }},
    {"(a*)\\1b on 399,999 a, b", [] { return std::u16string(u"(a*)\\1b"); },
     [] { return std::u16string(399'999, u'a') + u"b"; }},
    {"^(a+)+\\1$ on 100,000 a, b", [] { return std::u16string(u"^(a+)+\\1$"); },
     [] { return std::u16string(100'000, u'a') + u"b"; }},
    {"(?=(a+))\\1b on 1,000,000 a, cb", [] { return std::u16string(u"(?=(a+))\\1b"); },
     [] { return std::u16string(1'000'000, u'a') + u"cb"; }},
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

int RunCaseInChild(const AdversarialCase& c) {
    const std::u16string pattern = c.pattern();
    const std::u16string subject = c.subject();
    const auto t0 = std::chrono::steady_clock::now();
    std::string outcome;
    double compile_seconds = 0;
    try {
        const engine::Pattern re = engine::Pattern::Compile(pattern, 0);
        compile_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const engine::MatchList matches = re.FindAll(subject, false);
        outcome = matches.size() == 0
                      ? "no match"
                      : "match at " + std::to_string(matches.start(0)) + ", " +
                            std::to_string(matches.end(0) - matches.start(0)) + " units";
    } catch (const engine::Error& e) {
        outcome = "error " + std::to_string(e.number());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double peak_mb = double(PeakRssKb()) * 1024 / 1e6;
    const bool within = seconds <= kMaxSeconds && peak_mb <= kMaxPeakMb;
    std::printf("%-47s %-26s %8.3f %10.4f %9.1f  %s\n", c.label, outcome.c_str(), seconds,
                compile_seconds, peak_mb, within ? "within" : "OVER");
    return within ? 0 : 1;
}

}  // namespace

int RunAdversarial() {
    std::printf(
        "compile + first search with the default work bound, one child process per case;\n"
        "limits: %.0f s and %.0f MB peak RSS (MB = 10^6 bytes); 5090: too complex, 5017: "
        "syntax\n\n",
        kMaxSeconds, kMaxPeakMb);
    std::printf("%-47s %-26s %8s %10s %9s\n", "case", "outcome", "s", "compile s", "peak MB");
    int status = 0;
    std::vector<const AdversarialCase*> cases;
    for (const AdversarialCase& c : kCases) cases.push_back(&c);
    for (const AdversarialCase& c : kCountCases) cases.push_back(&c);
    for (const AdversarialCase* each : cases) {
        const AdversarialCase& c = *each;
        const std::optional<int> waited = RunInChild([&c] { return RunCaseInChild(c); });
        if (!waited) return 2;
        const int wstatus = *waited;
        if (!WIFEXITED(wstatus)) std::printf("%-47s crashed\n", c.label);
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) status = 1;
    }
    return status;
}

}  // namespace vantello::bench
