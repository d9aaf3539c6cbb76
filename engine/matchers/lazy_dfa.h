// A lazy DFA over UTF-16 code units that finds the bounds of the leftmost-first match: a forward
// pass finds where the match ends, a reverse pass from that end finds where it starts. States are
// built on demand and cached per search session, up to a memory cap. Programs made of consuming
// instructions, Split, Jump, group marks, \b, \B, ^ and $ are accepted (no lookaheads,
// backreferences or empty-iteration checks): see Supports(). Captures are filled afterwards by
// another matcher on the found span (search.cpp). Tested by tests/engine/semantics_test.cpp (forced
// on) and linearity_test.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/program/program.h"
#include "engine/simd/range_scan.h"

namespace vantello::engine {

// The first unit of every run of units that some instruction tells apart from its neighbours
// (0 excluded): the unit classes of the DFA and of the one-pass matcher. Assertions need \w units
// and line breaks told apart from the others.
std::set<std::uint32_t> ClassBoundaries(const Program& program);

class LazyDfa {
  public:
    // The state cache's default cap (forward and reverse pass each); SearchLimits overrides it.
    static constexpr std::size_t kDefaultCacheBytes = std::size_t(8) << 20;

    // Whether the program has only instructions the DFA understands and few enough unit classes.
    static bool Supports(const Program& program);

    // max_cache_bytes: past this much memory for its states, a pass gives up (kGaveUp).
    explicit LazyDfa(const Program& program, std::size_t max_cache_bytes = kDefaultCacheBytes);

    enum class Outcome { kNoMatch, kFound, kGaveUp };
    struct Bounds {
        std::size_t start = 0;
        std::size_t end = 0;
        std::size_t stop = 0;     // no path of the winning start reads a unit at or after this
        std::size_t reached = 0;  // FindEndingAtTextEnd: where its reverse pass stopped
    };
    // The leftmost-first match starting at or after `from`. `next_candidate(at)` gives the first
    // position >= at where a match may start (npos: none); it is used while no thread is alive.
    // kGaveUp: the state cache exceeded its cap; the caller must use another matcher.
    Outcome Find(std::u16string_view text, std::size_t from, Bounds& bounds,
                 const std::function<std::size_t(std::size_t)>& next_candidate);

    // For programs whose every match ends at the text's end: the leftmost match starting at or
    // after `from`, by the reverse pass alone, run from the text's end back to where no match
    // can start any more (at most to `from`; bounds.reached says where it stopped). Every match
    // ends there, so the leftmost start of one is the leftmost-first match's start. kGaveUp as
    // Find.
    Outcome FindEndingAtTextEnd(std::u16string_view text, std::size_t from, Bounds& bounds);

    // Units scanned plus, per transition computed, the threads of the states it joins (what
    // building it costs); for the step counter.
    std::uint64_t steps() const noexcept { return steps_; }

  private:
    static constexpr std::int32_t kUnknown = -1;
    // What the assertions need to know about a unit next to a position: kOther, kWord (\w),
    // kLine (\n, \r), or kText (no unit: the text's start or end, where ^ and $ hold with or
    // without Multiline).
    static constexpr std::uint8_t kOther = 0, kWord = 1, kLine = 2, kText = 3;
    static constexpr std::uint8_t kContexts = 4;
    static constexpr std::uint8_t kPending = 4;  // the unit after is not known yet
    // A transition is the offset of the target's row in `next`. A state's row starts at
    // id x stride_ + its tag, so the low four bits of a transition say what the target needs
    // and the value indexes the target's row as it is: the scan loops read one entry per unit.
    // kUnknown has every bit set. Forward: kTagMatch, the target holds Match (not first);
    // kTagStop, the target is empty, has Match first or a match one unit back, or is a start
    // state holding Match; kTagStart, a start state; kTagAccel, see Accel. Reverse: kTagMatch,
    // the target may accept (with assertions: for some unit before it); kTagStop, it is empty.
    static constexpr std::int32_t kTagMatch = 1, kTagStop = 2, kTagStart = 4, kTagAccel = 8,
                                  kTagMask = 15;
    struct Cache {
        std::vector<std::vector<std::uint32_t>> states;  // forward: pcs in priority order
        std::vector<std::uint8_t> flags;                 // per state, see kHasMatch...
        // Per state: forward, the unit before its position; reverse, the unit after it.
        std::vector<std::uint8_t> context;
        std::vector<std::uint8_t> resolved;  // per state x context: 0 unknown, 1 no, 2 yes
        // Per state, a block of stride_ entries holding its row: one transition per class, then
        // the state's id.
        std::vector<std::int32_t> next;
        std::vector<std::int32_t> row;  // per state: its row's offset in `next`
        std::unordered_map<std::string, std::int32_t> index;
        std::size_t memory = 0;
    };
    // kMatchBehind: a match ended one unit back (found once an assertion saw the next unit).
    // kOneOrigin: every thread descends from one start thread. kFresh: every thread was started
    // at this very position (no older thread is alive); the start states are the fresh states.
    enum : std::uint8_t {
        kHasMatch = 1,
        kMatchFirst = 2,
        kMatchedBefore = 4,
        kMatchBehind = 8,
        kOneOrigin = 16,
        kFresh = 32
    };

    std::int32_t Intern(Cache& cache, std::vector<std::uint32_t> pcs, std::uint8_t flags,
                        std::uint8_t context);
    std::int32_t Id(const Cache& cache, std::int32_t offset) const {
        return cache.next[std::size_t(offset) + class_count_];
    }
    std::int32_t ForwardTag(std::int32_t state) const;
    std::int32_t ReverseTag(std::int32_t state);
    std::uint8_t StepThreads(std::int32_t state, std::uint32_t cls,
                             std::vector<std::uint32_t>& out);
    std::int32_t ForwardStep(std::int32_t state, std::uint32_t cls);
    void FindAccel(std::int32_t state);
    std::int32_t ReverseStep(std::int32_t state, std::uint32_t cls);
    Outcome Reverse(std::u16string_view text, std::size_t from, Bounds& bounds);
    // The reverse pass from bounds.end down to `from`: the smallest start there of a match
    // ending at bounds.end, npos when there is none.
    Outcome ReverseScan(std::u16string_view text, std::size_t from, const Bounds& bounds,
                        std::size_t& start, std::size_t* reached = nullptr);
    void Closure(std::uint32_t pc, std::vector<std::uint32_t>& out, std::uint8_t before,
                 std::uint8_t after);
    void Resolve(std::int32_t state, std::uint8_t after, std::vector<std::uint32_t>& out);
    bool MatchesAtEnd(std::int32_t state);
    bool AcceptsAt(std::int32_t state, std::uint8_t before);
    void NextGeneration();
    void CountSkip(std::size_t at, std::size_t next);
    void CountAccelSkip(std::size_t at, std::size_t stop);
    std::uint8_t ContextBefore(std::u16string_view text, std::size_t pos) const {
        return !has_assertions_ ? kOther
               : pos == 0       ? kText
                                : context_of_class_[class_of_[text[pos - 1]]];
    }

    const Program& program_;
    std::size_t max_cache_bytes_;
    std::vector<std::uint8_t> class_of_;    // per code unit
    std::vector<char16_t> representative_;  // per class: one unit of it
    std::uint32_t class_count_ = 0;
    std::vector<std::uint32_t> class_size_;  // per class: how many units
    // Entries per state: the classes, the id and room for the tag; a multiple of 16.
    std::uint32_t stride_ = 0;
    bool has_assertions_ = false;
    std::vector<std::uint8_t>
        context_of_class_;             // kOther, kWord or kLine (always kOther without assertions)
    std::vector<std::uint32_t> seen_;  // generation stamps per pc
    std::uint32_t generation_ = 0;
    std::vector<std::uint32_t> stack_;
    // Per context (unit before x 3 + unit after the position reached), per pc: the consuming pcs
    // leading to it (one context only without assertions).
    std::vector<std::vector<std::vector<std::uint32_t>>> predecessors_;
    std::vector<std::uint8_t> mark_;  // scratch, per pc
    Cache forward_, reverse_;
    // Per forward state: whether it leads back to itself over every class but `exits` single
    // units, or (ranges >= 0) over exactly the units of accel_ranges_[ranges].
    struct Accel {
        bool on = false;
        std::uint8_t exits = 0;
        char16_t units[3] = {};
        std::int32_t ranges = -1;
    };
    std::vector<Accel> accel_;
    std::vector<UnitRanges> accel_ranges_;
    static_assert(kContexts == 4, "one kUnknown per context below");
    std::int32_t forward_start_[kContexts] = {kUnknown, kUnknown, kUnknown,
                                              kUnknown};  // row offsets
    std::int32_t reverse_start_[kContexts] = {kUnknown, kUnknown, kUnknown, kUnknown};  // ids
    // Whether next_candidate is asked at start states: it stops when its skips are too short to
    // pay for the calls (the scan loop then runs through start states) and is asked again after
    // a stretch of text, or when a search starts at 0 or before the previous one (a new search).
    bool use_candidates_ = true;
    std::size_t candidate_calls_ = 0;
    std::size_t candidate_skipped_ = 0;
    std::size_t retry_candidates_at_ = 0;
    // The same for the skips of Accel states, whose runs may be short ([a-z]+ing on words):
    // while they are too short to pay for the scan, the scan loop steps through those states.
    bool use_accel_ = true;
    std::size_t accel_calls_ = 0;
    std::size_t accel_skipped_ = 0;
    std::size_t retry_accel_at_ = 0;
    static constexpr std::size_t kFirstAccelRetry = std::size_t(64) << 10;
    std::size_t accel_retry_distance_ = kFirstAccelRetry;
    std::size_t last_from_ = 0;
    std::uint64_t steps_ = 0;
};

}  // namespace vantello::engine
