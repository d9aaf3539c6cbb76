// The scan for runs of one class: a global search through it gives what the backtracker gives,
// on random texts long enough for the sixteen-unit rounds (ASCII blocks, blocks with other
// units: Latin-1, Cyrillic, surrogates; the text's end), and every scan level the CPU has finds
// the same runs. Which programs take the scan at all.
#include "engine/matchers/class_run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// Every run a global search finds at `level`, as "start:end" pairs.
std::string RunsAt(const ClassRun& run, ScanLevel level, std::u16string_view text) {
    std::string out;
    std::size_t from = 0, start = 0, end = 0;
    while (run.Find(level, text, from, start, end)) {
        out += std::to_string(start) + ":" + std::to_string(end) + " ";
        from = end;
    }
    return out;
}

TEST(ClassRun, FindsWhatTheBacktrackerFinds) {
    const char16_t* const patterns[] = {u"\\w+",  u"[a-c]{2,}", u"\\d{3,}",
                                        u"[^ ]+", u"x+",        u"[\\u0430-\\u044f]+"};
    // Word units, separators, and units past ASCII (one of them in the last class).
    const std::u16string alphabet = u"abcxyzABC019_ ,.-\u00e9\u0431\U0001F600";
    std::mt19937 random(11);
    std::size_t matches = 0;  // the random texts do hold runs
    for (const char16_t* pattern : patterns) {
        const Pattern re = Pattern::Compile(pattern, 0);
        ASSERT_NE(re.program().class_run, nullptr) << Printable(pattern);
        for (std::size_t length : {0, 1, 15, 16, 17, 31, 33, 64, 100, 257}) {
            for (int round = 0; round < 6; ++round) {
                // Mostly ASCII, so that whole sixteen-unit blocks are ASCII; runs of one unit
                // long enough to cross a block.
                std::u16string text;
                while (text.size() < length) {
                    const char16_t unit = random() % 8 == 0 ? alphabet[random() % alphabet.size()]
                                                            : alphabet[random() % 17];
                    text.append(random() % 5 == 0 ? std::size_t(1 + random() % 20) : 1, unit);
                }
                text.resize(length);
                const std::string want = Describe(re, text, true, MatcherChoice::kBacktracker);
                EXPECT_EQ(Describe(re, text, true), want)
                    << Printable(pattern) << " " << Printable(text);
                if (want != "none") ++matches;
                const std::string portable =
                    RunsAt(*re.program().class_run, ScanLevel::kPortable, text);
                for (ScanLevel level : {ScanLevel::kSse2, ScanLevel::kAvx2, ScanLevel::kAvx512}) {
                    if (level > BestScanLevel()) continue;
                    EXPECT_EQ(RunsAt(*re.program().class_run, level, text), portable)
                        << Printable(pattern) << " " << Printable(text);
                }
            }
        }
    }
    EXPECT_GT(matches, 150u);
}

TEST(ClassRun, OnlyForOneClassRepeatedGreedilyAndNothingElse) {
    struct Row {
        const char16_t* pattern;
        unsigned flags;
        bool scanned;
    };
    const Row rows[] = {
        {u"\\w+", 0, true},      {u"[a-z]{3,}", kIgnoreCase, true},
        {u"a+", 0, true},        {u"\\w*", 0, false},
        {u"\\w+?", 0, false},    {u"(\\w+)", 0, false},
        {u"\\w{2,5}", 0, false}, {u"\\w+x", 0, false},
        {u"\\b\\w+", 0, false},  {u"a+", kIgnoreCase, false},  // a folded unit, not a class
        {u"\\wa+", 0, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Pattern::Compile(row.pattern, row.flags).program().class_run != nullptr,
                  row.scanned)
            << Printable(row.pattern);
}

}  // namespace
}  // namespace vantello::engine::testing
