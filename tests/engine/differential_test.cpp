// Differential test against Node.js's RegExp over the part of the flavour that modern JavaScript
// shares with it. A seeded generator makes a few thousand patterns and subjects; one Node process
// runs them all (cases and results go through JSON files). Skipped when node is not installed.
//
// Left out on purpose, because the flavour differs from modern JavaScript there: '.' against \r,
// U+2028, U+2029 (subjects hold none of them); Multiline anchors; \s; non-ASCII text and
// IgnoreCase beyond ASCII; \c; class escapes as range ends; quantified groups that contain
// captures or backreferences (the flavour keeps captures between iterations); backreferences to
// groups not opened yet (octal here); and syntax accepted only by leniency.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// A generated piece of pattern and what the quantifier rule needs to know about it.
struct Piece {
    std::string text;
    bool has_capture = false;  // contains a capturing group
    bool has_backref = false;
    bool is_capture_only = false;  // a capturing group with no capture or backreference inside
    bool quantifiable = true;
};

class PatternGenerator {
  public:
    explicit PatternGenerator(std::uint32_t seed) : rng_(seed) {}

    std::string Pattern() {
        groups_ = 0;
        return Disjunction(3).text;
    }

    std::string Subject() {
        static const char kAlphabet[] = "aabbcAB 1_-";
        std::string s;
        const int len = Uniform(0, 12);
        for (int i = 0; i < len; ++i) s.push_back(kAlphabet[Uniform(0, int(sizeof kAlphabet) - 2)]);
        return s;
    }

    bool Chance(int percent) { return Uniform(0, 99) < percent; }

  private:
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    Piece Disjunction(int depth) {
        Piece result = Alternative(depth);
        while (Chance(20)) {
            Piece next = Alternative(depth);
            result.text += "|" + next.text;
            result.has_capture |= next.has_capture;
            result.has_backref |= next.has_backref;
        }
        result.is_capture_only = false;
        return result;
    }

    Piece Alternative(int depth) {
        Piece result;
        const int terms = Uniform(0, 4);
        for (int i = 0; i < terms; ++i) {
            Piece term = Term(depth);
            result.text += term.text;
            result.has_capture |= term.has_capture;
            result.has_backref |= term.has_backref;
        }
        return result;
    }

    Piece Term(int depth) {
        Piece atom = Atom(depth);
        const bool may_repeat =
            atom.quantifiable && !atom.has_backref && (!atom.has_capture || atom.is_capture_only);
        if (may_repeat && Chance(35)) {
            static const char* const kQuantifiers[] = {"*",     "+",     "?",   "{2}",
                                                       "{1,3}", "{0,2}", "{2,}"};
            atom.text += kQuantifiers[Uniform(0, 6)];
            if (Chance(30)) atom.text += "?";
            atom.is_capture_only = false;
        }
        return atom;
    }

    Piece Atom(int depth) {
        Piece p;
        const int kind = Uniform(0, depth > 0 ? 15 : 9);
        switch (kind) {
            case 0:
            case 1:
            case 2:
                p.text = std::string(1, "abc"[Uniform(0, 2)]);
                break;
            case 3: {
                // No "[]" or "[^]": node reads them the ES3 way (an empty class, any unit),
                // where a ']' right after '[' or '[^' is a member here.
                static const char* const kClasses[] = {"[ab]",   "[^a]",   "[a-c]",
                                                       "[^ab1]", "[\\d_]", "[A-b]"};
                p.text = kClasses[Uniform(0, 5)];
                break;
            }
            case 4: {
                static const char* const kEscapes[] = {"\\d", "\\w",   "\\W",     "\\D", "\\.",
                                                       "\\-", "\\x61", "\\u0062", "\\_"};
                p.text = kEscapes[Uniform(0, 8)];
                break;
            }
            case 5:
                p.text = ".";
                break;
            case 6: {
                static const char* const kAssertions[] = {"^", "$", "\\b", "\\B"};
                p.text = kAssertions[Uniform(0, 3)];
                p.quantifiable = false;
                break;
            }
            case 7:
                if (groups_ > 0) {
                    // Only groups already opened: the flavour reads a later group's number as
                    // octal.
                    p.text = "\\" + std::to_string(Uniform(1, std::min(groups_, 9))) + "(?:)";
                    p.has_backref = true;
                    p.quantifiable = false;
                } else {
                    p.text = "a";
                }
                break;
            case 8:
            case 9:
                p.text = std::string(1, " 1"[Uniform(0, 1)]);
                break;
            case 10:
            case 11:
            case 12: {
                ++groups_;
                Piece body = Disjunction(depth - 1);
                p.text = "(" + body.text + ")";
                p.has_capture = true;
                p.has_backref = body.has_backref;
                p.is_capture_only = !body.has_capture && !body.has_backref;
                break;
            }
            case 13: {
                Piece body = Disjunction(depth - 1);
                p.text = "(?:" + body.text + ")";
                p.has_capture = body.has_capture;
                p.has_backref = body.has_backref;
                break;
            }
            default: {
                Piece body = Disjunction(depth - 1);
                p.text = (Chance(50) ? "(?=" : "(?!") + body.text + ")";
                p.has_capture = body.has_capture;
                p.has_backref = body.has_backref;
                p.quantifiable = false;  // Annex B allows it, but keep to the common syntax
                break;
            }
        }
        return p;
    }

    std::mt19937 rng_;
    int groups_ = 0;
};

bool NodeAvailable() {
    return std::system("node --version > /dev/null 2>&1") == 0;
}

std::string Narrow(std::u16string_view s) {
    return std::string(s.begin(), s.end());
}

// Our matches in Node's result shape.
nlohmann::json OurMatches(const Pattern& re, const std::string& subject) {
    const std::u16string s = U16(subject);
    const MatchList all = re.FindAll(s, true);
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < all.size(); ++i) {
        nlohmann::json m = nlohmann::json::array();
        const auto slots = all.slots(i);
        m.push_back(slots[0]);
        for (std::size_t g = 0; g < slots.size() / 2; ++g) {
            if (slots[2 * g] < 0) {
                m.push_back(nullptr);
            } else {
                m.push_back(Narrow(std::u16string_view(s).substr(
                    std::size_t(slots[2 * g]), std::size_t(slots[2 * g + 1] - slots[2 * g]))));
            }
        }
        out.push_back(m);
    }
    return out;
}

TEST(Differential, AgreesWithNodeOnTheSharedSubset) {
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed";
    constexpr std::uint32_t kSeed = 20240611;
    constexpr int kPatterns = 1500;
    constexpr int kSubjectsPerPattern = 3;
    PatternGenerator gen(kSeed);
    nlohmann::json cases = nlohmann::json::array();
    for (int i = 0; i < kPatterns; ++i) {
        const std::string pattern = gen.Pattern();
        const bool ignore_case = gen.Chance(25);
        for (int k = 0; k < kSubjectsPerPattern; ++k)
            cases.push_back({{"p", pattern}, {"i", ignore_case}, {"s", gen.Subject()}});
    }

    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "vantello_diff_cases_" + std::to_string(::getpid()) + ".json";
    const std::string out = dir + "vantello_diff_results_" + std::to_string(::getpid()) + ".json";
    std::ofstream(in) << cases.dump();
    const std::string command = "node \"" VANTELLO_ENGINE_TEST_DIR
                                "/differential/run_cases.js\" \"" +
                                in + "\" \"" + out + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    nlohmann::json results;
    std::ifstream(out) >> results;
    std::remove(in.c_str());
    std::remove(out.c_str());
    ASSERT_EQ(results.size(), cases.size());

    int compared = 0, mismatches = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string pattern = cases[i]["p"];
        const std::string subject = cases[i]["s"];
        const bool ignore_case = cases[i]["i"];
        const std::string where =
            "pattern /" + pattern + "/" + (ignore_case ? "i" : "") + " on \"" + subject + "\"";
        if (results[i].is_object()) {
            ADD_FAILURE() << "node rejected " << where << ": " << results[i]["error"];
            continue;
        }
        nlohmann::json ours;
        try {
            ours = OurMatches(
                Pattern::Compile(U16(pattern), ignore_case ? unsigned(kIgnoreCase) : 0u), subject);
        } catch (const Error& e) {
            ADD_FAILURE() << "we rejected " << where << ": " << e.what() << " at " << e.offset();
            continue;
        }
        ++compared;
        if (ours != results[i]) {
            if (++mismatches <= 20)
                ADD_FAILURE() << where << "\n  node: " << results[i].dump()
                              << "\n  ours: " << ours.dump();
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(compared, int(cases.size()));
}

}  // namespace
}  // namespace vantello::engine::testing
