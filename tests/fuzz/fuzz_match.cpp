// Fuzz target: the matchers. For a pattern, a subject and flags (input: flags byte with bit 2 =
// global, then pattern and subject separated by a 0xFE byte):
//   - FindAll (global and not), Test and Search agree with one another and are consistent:
//     matches in order, each starting where the iteration rule allows, slots inside the subject,
//     group spans starting inside the match (ending inside it too unless lookaheads are involved);
//   - every matcher that tests can force gives the same matches and captures as the automatic one;
//   - the pattern compiled for subjects no longer than this one (Pattern::CompileCapped) finds
//     the same matches;
//   - on small inputs, all of them agree with the reference backtracker (reference_matcher.h).
// Searches run under a small work bound (kErrTooComplex): patterns with backreferences may reach
// it, and are then skipped; a pattern without may be refused only when program size x subject
// length is beyond it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/matchers/lazy_dfa.h"
#include "engine/matchers/one_pass.h"
#include "engine/matchers/pike_vm.h"
#include "engine/pattern.h"
#include "engine/program/program.h"
#include "engine/search.h"
#include "engine/syntax/parser.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference_matcher.h"

using namespace vantello;
using engine::MatcherChoice;

namespace {

constexpr std::size_t kMaxPattern = 200, kMaxSubject = 2000;  // keeps executions fast
constexpr std::size_t kRefPattern = 30, kRefSubject = 64;     // differential sizes
constexpr std::uint64_t kRefSteps = 200'000;
const engine::SearchLimits kLimits{.max_work = 20'000'000};

// Programs above this size are not compiled a second time for the capped check.
constexpr std::size_t kMaxCappedCheck = 100'000;

// Whether a search of the program on a subject of n units may end in kErrTooComplex.
bool MayBeTooComplex(const engine::Program& program, std::size_t n) {
    return program.has_backrefs || std::uint64_t(program.code.size()) * (n + 1) > kLimits.max_work;
}

using Matches = std::vector<std::vector<std::int32_t>>;

std::string Show(const Matches& ms) {
    if (ms.empty()) return "none";
    std::string out;
    for (const auto& m : ms) {
        out += out.empty() ? "[" : " ; [";
        for (std::size_t i = 0; i < m.size(); i += 2)
            out += (i ? " " : "") + std::to_string(m[i]) + "," + std::to_string(m[i + 1]);
        out += "]";
    }
    return out;
}

Matches FromList(const engine::MatchList& list) {
    Matches ms;
    for (std::size_t i = 0; i < list.size(); ++i)
        ms.emplace_back(list.slots(i).begin(), list.slots(i).end());
    return ms;
}

// FindAll's iteration with one forced matcher (as tests/engine's Describe does).
Matches Forced(const engine::Pattern& re, std::u16string_view subject, bool global,
               MatcherChoice choice) {
    // The program a search of this subject runs (copies the compile left for later).
    const std::shared_ptr<const engine::Program> program = re.ProgramFor(subject.size());
    engine::Searcher searcher(*program, subject, choice, kLimits);
    std::vector<std::int32_t> slots(program->SlotCount());
    Matches ms;
    std::size_t from = 0;
    while (from <= subject.size() && searcher.Search(from, slots)) {
        ms.push_back(slots);
        if (!global) break;
        from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
    }
    return ms;
}

// The same iteration over the reference; nullopt when it gave up.
std::optional<Matches> Reference(const engine::Node& root, const engine::Program& program,
                                 std::u16string_view subject, bool global) {
    fuzz::ReferenceMatcher ref(root, program.group_count, program.flags, subject, kRefSteps);
    std::vector<std::int32_t> slots;
    Matches ms;
    std::size_t from = 0;
    while (from <= subject.size()) {
        const auto outcome = ref.Search(from, slots);
        if (outcome == fuzz::ReferenceMatcher::Outcome::kGaveUp) return std::nullopt;
        if (outcome == fuzz::ReferenceMatcher::Outcome::kNoMatch) break;
        ms.push_back(slots);
        if (!global) break;
        from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
    }
    return ms;
}

void CheckConsistent(const Matches& ms, std::size_t n, bool global, bool has_lookahead,
                     const fuzz::FuzzInput& in) {
    if (!global && ms.size() > 1) fuzz::Fail("more than one match without global", in);
    std::size_t from = 0;
    for (const auto& m : ms) {
        const std::int32_t s = m[0], e = m[1];
        if (s < 0 || std::size_t(s) < from || e < s || std::size_t(e) > n)
            fuzz::Fail("match out of order or outside the subject: " + Show(ms), in);
        for (std::size_t g = 2; g < m.size(); g += 2) {
            const std::int32_t b = m[g], f = m[g + 1];
            if (b == -1 && f == -1) continue;
            if (b < s || f < b || std::size_t(f) > n || (!has_lookahead && f > e))
                fuzz::Fail("group span outside the match: " + Show(ms), in);
        }
        from = s == e ? std::size_t(e) + 1 : std::size_t(e);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput in = fuzz::DecodeInput(data, size, 2);
    const std::u16string& pattern = in.fields[0];
    const std::u16string& subject = in.fields[1];
    if (pattern.size() > kMaxPattern || subject.size() > kMaxSubject) return 0;
    std::optional<engine::Pattern> compiled;
    try {
        compiled = engine::Pattern::Compile(pattern, in.flags);
    } catch (const engine::Error&) {
        return 0;  // fuzz_parse checks the errors
    }
    const engine::Pattern& re = *compiled;
    // The program the searches of this subject run (Pattern::ProgramFor).
    const std::shared_ptr<const engine::Program> searched = re.ProgramFor(subject.size());
    const engine::Program& program = *searched;

    Matches all, first;
    bool test = false;
    try {
        all = FromList(re.FindAll(subject, in.global, nullptr, &kLimits));
        first = FromList(re.FindAll(subject, false, nullptr, &kLimits));
        test = re.Test(subject, &kLimits);
    } catch (const engine::Error& e) {
        if (e.number() == engine::kErrTooComplex && MayBeTooComplex(program, subject.size()))
            return 0;
        fuzz::Fail("FindAll/Test threw " + std::to_string(e.number()), in);
    }
    CheckConsistent(all, subject.size(), in.global, program.has_lookahead, in);
    if (test != !first.empty()) fuzz::Fail("Test disagrees with FindAll", in);
    if (!all.empty() && all[0] != first[0])
        fuzz::Fail("first match differs between global and not", in);

    // A fresh Search from where the iteration searched finds the same match.
    {
        std::vector<std::int32_t> slots(program.SlotCount());
        std::size_t from = 0;
        for (const auto& m : all) {
            if (!re.Search(subject, from, slots, nullptr, &kLimits) || slots != m)
                fuzz::Fail(
                    "Search from " + std::to_string(from) + " differs from FindAll: " + Show(all),
                    in);
            from = m[0] == m[1] ? std::size_t(m[1]) + 1 : std::size_t(m[1]);
        }
        if (in.global && from <= subject.size() &&
            re.Search(subject, from, slots, nullptr, &kLimits))
            fuzz::Fail("Search finds a match after FindAll's last: " + Show(all), in);
    }

    // Compiled for subjects no longer than this one, counted repeats bounded beyond its length
    // become open loops: the matches must stay the same.
    // Skipped for huge programs (b{1000000}), whose second compile alone takes seconds here.
    if (pattern.find(u'{') != std::u16string::npos && program.code.size() <= kMaxCappedCheck) {
        const auto cap = std::uint32_t(std::max<std::size_t>(subject.size(), 1));
        Matches capped;
        try {
            capped = FromList(engine::Pattern::CompileCapped(pattern, in.flags, cap)
                                  .FindAll(subject, in.global, nullptr, &kLimits));
        } catch (const engine::Error& e) {
            if (e.number() != engine::kErrTooComplex || !MayBeTooComplex(program, subject.size()))
                fuzz::Fail("capped program threw " + std::to_string(e.number()), in);
            capped = all;
        }
        if (capped != all)
            fuzz::Fail("capped program: " + Show(capped) + " but full: " + Show(all), in);
    }

    // Every matcher that can be forced, as each says it can run. The backtracker runs
    // everything (backreference programs always run on it).
    std::vector<std::pair<const char*, MatcherChoice>> choices = {
        {"backtracker", MatcherChoice::kBacktracker}};
    if (engine::PikeVm::Supports(program)) choices.push_back({"pike vm", MatcherChoice::kPikeVm});
    // The lazy DFA finds the bounds; captures then come from a matcher run on that span.
    if (engine::LazyDfa::Supports(program)) choices.push_back({"lazy dfa", MatcherChoice::kDfa});
    // The one-pass table, from every candidate start, where the program is one-pass.
    if (engine::OnePassPlan::For(program)) choices.push_back({"one-pass", MatcherChoice::kOnePass});
    for (const auto& [name, choice] : choices) {
        Matches forced;
        try {
            forced = Forced(re, subject, in.global, choice);
        } catch (const engine::Error& e) {
            if (e.number() == engine::kErrTooComplex && MayBeTooComplex(program, subject.size()))
                return 0;
            fuzz::Fail(std::string(name) + " threw " + std::to_string(e.number()), in);
        }
        if (forced != all)
            fuzz::Fail(std::string(name) + ": " + Show(forced) + " but auto: " + Show(all), in);
    }

    // The automatic plan with the fallbacks it reaches on some inputs only forced: captures
    // memoised from the start, the keyed memo after a few steps, the scans without vectors.
    {
        engine::SearchLimits fallbacks = kLimits;
        fallbacks.captures_memo_from_start = true;
        fallbacks.keyed_memo_after = 3;
        fallbacks.scan_level = engine::ScanLevel::kPortable;
        Matches forced;
        try {
            forced = FromList(re.FindAll(subject, in.global, nullptr, &fallbacks));
        } catch (const engine::Error& e) {
            if (e.number() == engine::kErrTooComplex && MayBeTooComplex(program, subject.size()))
                return 0;
            fuzz::Fail("forced fallbacks threw " + std::to_string(e.number()), in);
        }
        if (forced != all)
            fuzz::Fail("forced fallbacks: " + Show(forced) + " but auto: " + Show(all), in);
    }

    if (pattern.size() <= kRefPattern && subject.size() <= kRefSubject) {
        const engine::ParsedPattern parsed = engine::Parse(pattern);
        const std::optional<Matches> want = Reference(*parsed.root, program, subject, in.global);
        if (want && *want != all)
            fuzz::Fail("engine: " + Show(all) + " but reference: " + Show(*want), in);
    }
    return 0;
}
