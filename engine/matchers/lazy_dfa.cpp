// Forward pass (leftmost-first, as RE2's DFA): a state is the ordered list of the threads alive
// at a position (consuming instructions and Match, highest priority first) after the epsilon
// closure, plus whether a match was already seen. Stepping over a unit advances the threads in
// order; a Match in the list cuts every lower-priority thread (they could only give less preferred
// matches), and once a match was seen no new start thread is added. The last position at which a
// state holds Match is the end of the leftmost-first match; the scan stops when no thread is left
// or when Match is the highest-priority thread.
//
// Reverse pass (longest match, sets only): from the end, a state is the set of consuming
// instructions that, executed at the current position, lead to Match at the end. The smallest
// position >= the search start where the entry's closure meets that set is the match start: no
// match starts before the leftmost-first one, and that one ends at the end found.
//
// Assertions (\b, \B, ^ and $), as RE2 and Rust's regex do for \b: a forward state records
// what the unit before its position is (word, line break, other, or none: the text's start, the
// one context where ^ without Multiline holds; the text's end is the same for $), so ^ is
// decided in the closure; \b, \B and $ also need the unit after the position, so the closure
// keeps them as pending threads, decided when the next unit is stepped over (or at the end of
// the text) before the consuming threads advance. A Match reached that way ended one unit back
// (kMatchBehind). A reverse state records the unit after its position instead; the closure
// between a consuming instruction and the set it leads to is taken with both neighbours known,
// and whether the entry's closure meets a state is decided with the unit before it.
//
// Code units are grouped into classes that every instruction treats alike (at most 256), so the
// transition table has one column per class; with assertions, \w units and line breaks are
// classes of their own.
#include "engine/matchers/lazy_dfa.h"

#include <algorithm>
#include <set>

#include "engine/check.h"
#include "engine/matchers/keep_computed.h"
#include "engine/program/instruction.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

constexpr std::size_t kMaxProgramSize = 4000;
constexpr std::int32_t kGiveUp = -2;
constexpr std::uint32_t kMaxAccelClasses = 16;

}  // namespace

std::set<std::uint32_t> ClassBoundaries(const Program& p) {
    std::set<std::uint32_t> b;
    auto range = [&](std::uint32_t lo, std::uint32_t hi) {
        b.insert(lo);
        b.insert(hi + 1);
    };
    for (const Inst& in : p.code) {
        // ^ and $ without Multiline look at the text's bounds only, no unit.
        if (IsAssertion(in.op) && in.op != Opcode::kLineStart && in.op != Opcode::kLineEnd) {
            range('0', '9');
            range('A', 'Z');
            range('_', '_');
            range('a', 'z');
            range('\n', '\n');
            range('\r', '\r');
        }
        if (IsConsuming(in.op)) {
            const CharClass units = AcceptedUnits(p, in);
            for (const UnitRange& r : units.ranges()) range(r.first, r.second);
        }
    }
    b.erase(0);
    b.erase(0x10000);
    return b;
}

// Keep in sync with Closure (every instruction accepted here has a case there) and with the
// switch of SpanCaptures::MatchAt, which fills the captures of these programs.
bool LazyDfa::Supports(const Program& p) {
    if (p.code.size() > kMaxProgramSize) return false;
    for (const Inst& in : p.code) {
        switch (in.op) {
            case Opcode::kChar:
            case Opcode::kCharFold:
            case Opcode::kClass:
            case Opcode::kSplit:
            case Opcode::kJump:
            case Opcode::kGroupStart:
            case Opcode::kGroupEnd:
            case Opcode::kWordBoundary:
            case Opcode::kNotWordBoundary:
            case Opcode::kLineStart:
            case Opcode::kLineEnd:
            case Opcode::kLineStartMulti:
            case Opcode::kLineEndMulti:
            case Opcode::kMatch:
                break;
            default:
                return false;
        }
    }
    return ClassBoundaries(p).size() < 256;
}

LazyDfa::LazyDfa(const Program& program, std::size_t max_cache_bytes)
    : program_(program), max_cache_bytes_(max_cache_bytes) {
    const std::set<std::uint32_t> bounds = ClassBoundaries(program);
    class_of_.resize(0x10000);
    representative_.push_back(0);
    std::uint8_t cls = 0;
    auto next_bound = bounds.begin();
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        if (next_bound != bounds.end() && *next_bound == u) {
            ++cls;
            ++next_bound;
            representative_.push_back(char16_t(u));
        }
        class_of_[u] = cls;
    }
    class_count_ = std::uint32_t(representative_.size());
    // Classes are runs of units: a class's size is the distance to the next one's first unit.
    class_size_.resize(class_count_);
    for (std::uint32_t c = 0; c < class_count_; ++c)
        class_size_[c] = (c + 1 < class_count_ ? std::uint32_t(representative_[c + 1]) : 0x10000u) -
                         representative_[c];
    stride_ = (class_count_ + 1 + 2 * std::uint32_t(kTagMask)) & ~std::uint32_t(kTagMask);
    seen_.assign(program.code.size(), 0);
    mark_.assign(program.code.size(), 0);
    for (const Inst& in : program.code) has_assertions_ = has_assertions_ || IsAssertion(in.op);
    context_of_class_.assign(class_count_, kOther);
    if (has_assertions_)
        for (std::uint32_t c = 0; c < class_count_; ++c) {
            const char16_t u = representative_[c];
            context_of_class_[c] = IsWordUnit(u)              ? kWord
                                   : (u == '\n' || u == '\r') ? kLine
                                                              : kOther;
        }

    // Predecessors for the reverse pass, per context of the position after the consuming pc.
    predecessors_.resize(has_assertions_ ? kContexts * kContexts : 1);
    std::vector<std::uint32_t> closure;
    for (std::size_t ctx = 0; ctx < predecessors_.size(); ++ctx) {
        predecessors_[ctx].resize(program.code.size());
        for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
            if (!IsConsuming(program.code[pc].op)) continue;
            closure.clear();
            NextGeneration();
            Closure(pc + 1, closure, std::uint8_t(ctx / kContexts), std::uint8_t(ctx % kContexts));
            for (std::uint32_t t : closure) predecessors_[ctx][t].push_back(pc);
        }
    }
}

// Starts a new set of closure stamps; on wrap-around the old stamps are cleared.
void LazyDfa::NextGeneration() {
    if (++generation_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        generation_ = 1;
    }
}

// Appends the threads reached from `pc` without consuming, in priority order, skipping those
// already stamped with the current generation. `before`/`after`: the units around the position
// (after == kPending: not known yet; \b, \B and $ are then appended as pending threads).
void LazyDfa::Closure(std::uint32_t start, std::vector<std::uint32_t>& out, std::uint8_t before,
                      std::uint8_t after) {
    stack_.clear();
    stack_.push_back(start);
    while (!stack_.empty()) {
        const std::uint32_t pc = stack_.back();
        stack_.pop_back();
        if (seen_[pc] == generation_) continue;
        seen_[pc] = generation_;
        const Inst& in = program_.code[pc];
        switch (in.op) {
            case Opcode::kSplit:
                stack_.push_back(in.b);
                stack_.push_back(in.a);
                break;
            case Opcode::kJump:
                stack_.push_back(in.a);
                break;
            case Opcode::kGroupStart:
            case Opcode::kGroupEnd:
                stack_.push_back(pc + 1);
                break;
            case Opcode::kLineStart:
                if (before == kText) stack_.push_back(pc + 1);
                break;
            case Opcode::kLineStartMulti:
                if (before == kLine || before == kText) stack_.push_back(pc + 1);
                break;
            case Opcode::kLineEnd:
            case Opcode::kLineEndMulti:
                if (after == kPending) {
                    out.push_back(pc);
                } else if (after == kText || (after == kLine && in.op == Opcode::kLineEndMulti)) {
                    stack_.push_back(pc + 1);
                }
                break;
            case Opcode::kWordBoundary:
            case Opcode::kNotWordBoundary:
                if (after == kPending) {
                    out.push_back(pc);
                } else if (((before == kWord) != (after == kWord)) ==
                           (in.op == Opcode::kWordBoundary)) {
                    stack_.push_back(pc + 1);
                }
                break;
            default:
                out.push_back(pc);
                break;  // consuming or Match
        }
    }
}

std::int32_t LazyDfa::Intern(Cache& cache, std::vector<std::uint32_t> pcs, std::uint8_t flags,
                             std::uint8_t context) {
    std::string key(reinterpret_cast<const char*>(pcs.data()), pcs.size() * sizeof(std::uint32_t));
    key.push_back(char(flags));
    key.push_back(char(context));
    const auto it = cache.index.find(key);
    if (it != cache.index.end()) return it->second;
    cache.memory += key.size() * 2 + stride_ * sizeof(std::int32_t) + 64;
    if (cache.memory > max_cache_bytes_) return kGiveUp;
    const std::int32_t id = std::int32_t(cache.states.size());
    cache.states.push_back(std::move(pcs));
    cache.flags.push_back(flags);
    cache.context.push_back(context);
    cache.resolved.resize(cache.resolved.size() + kContexts, 0);
    cache.next.resize(cache.next.size() + stride_, kUnknown);
    if (&cache == &forward_) {
        accel_.emplace_back();
        FindAccel(id);
    }
    const std::int32_t tag = &cache == &forward_ ? ForwardTag(id) : ReverseTag(id);
    cache.row.push_back(id * std::int32_t(stride_) + tag);
    cache.next[std::size_t(cache.row.back()) + class_count_] = id;
    cache.index.emplace(std::move(key), id);
    return id;
}

// What the forward scan must do on entering the state (kTagMatch...). An empty start state is
// not a stop: the next position starts afresh (^ after a unit that is no line break).
std::int32_t LazyDfa::ForwardTag(std::int32_t state) const {
    const std::uint8_t flags = forward_.flags[std::size_t(state)];
    const bool start = (flags & kFresh) != 0;
    std::int32_t tag = start ? kTagStart : 0;
    if (flags & kHasMatch) tag |= start ? kTagMatch | kTagStop : kTagMatch;
    if ((flags & (kMatchFirst | kMatchBehind)) ||
        (!start && forward_.states[std::size_t(state)].empty()))
        tag |= kTagStop;
    if (accel_[std::size_t(state)].on && !(tag & kTagStop)) tag |= kTagAccel;
    return tag;
}

// What the reverse scan must do on entering the state; with assertions, whether it accepts is
// decided here for every unit before it, so the scan only reads `resolved`.
std::int32_t LazyDfa::ReverseTag(std::int32_t state) {
    if (reverse_.states[std::size_t(state)].empty()) return kTagStop;
    bool accepts = false;
    for (std::uint8_t before = 0; before < (has_assertions_ ? kContexts : 1); ++before)
        accepts = AcceptsAt(state, before) || accepts;
    return accepts ? kTagMatch : 0;
}

// The state's threads with its pending assertions decided by the unit after its position.
void LazyDfa::Resolve(std::int32_t state, std::uint8_t after, std::vector<std::uint32_t>& out) {
    NextGeneration();
    const std::uint8_t before = forward_.context[std::size_t(state)];
    for (std::uint32_t pc : forward_.states[std::size_t(state)]) Closure(pc, out, before, after);
}

// Whether a pending assertion of the state leads to a Match at the end of the text.
bool LazyDfa::MatchesAtEnd(std::int32_t state) {
    std::uint8_t& known = forward_.resolved[std::size_t(state) * kContexts];
    if (known == 0) {
        std::vector<std::uint32_t> resolved;
        Resolve(state, kText, resolved);
        known = 1;
        for (std::uint32_t pc : resolved)
            if (program_.code[pc].op == Opcode::kMatch) known = 2;
    }
    return known == 2;
}

// The threads and flags of the state after stepping `state` over a unit of class `cls`.
std::uint8_t LazyDfa::StepThreads(std::int32_t state, std::uint32_t cls,
                                  std::vector<std::uint32_t>& out) {
    const char16_t unit = representative_[cls];
    const std::uint8_t flags = forward_.flags[std::size_t(state)];
    const std::uint8_t context = context_of_class_[cls];
    std::vector<std::uint32_t> threads;
    if (has_assertions_) {
        Resolve(state, context, threads);
    } else {
        threads = forward_.states[std::size_t(state)];
    }
    NextGeneration();
    bool matched_here = false;
    for (std::uint32_t pc : threads) {
        if (program_.code[pc].op == Opcode::kMatch) {
            matched_here = true;
            break;
        }
        if (Accepts(program_, program_.code[pc], unit)) Closure(pc + 1, out, context, kPending);
    }
    const std::size_t advanced = out.size();
    const bool matched = (flags & (kMatchedBefore | kHasMatch)) != 0 || matched_here;
    if (!matched) Closure(0, out, context, kPending);
    std::uint8_t next_flags = matched ? kMatchedBefore : 0;
    if (matched_here && has_assertions_) next_flags |= kMatchBehind;
    // A start thread whose pcs are all taken by older threads adds nothing (the older ones have
    // priority), so the origin stays single.
    if (advanced == 0 && !matched) {
        next_flags |= kFresh | kOneOrigin;
    } else if ((flags & kOneOrigin) && out.size() == advanced) {
        next_flags |= kOneOrigin;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (program_.code[out[i]].op == Opcode::kMatch)
            next_flags |= i == 0 ? kHasMatch | kMatchFirst : kHasMatch;
    return next_flags;
}

std::int32_t LazyDfa::ForwardStep(std::int32_t state, std::uint32_t cls) {
    ++steps_;
    std::vector<std::uint32_t> out;
    const std::uint8_t next_flags = StepThreads(state, cls, out);
    steps_ += out.size() + forward_.states[std::size_t(state)].size();  // the state's cost
    const std::int32_t next = Intern(forward_, std::move(out), next_flags, context_of_class_[cls]);
    if (next == kGiveUp) return kGiveUp;
    forward_.next[std::size_t(forward_.row[std::size_t(state)]) + cls] =
        forward_.row[std::size_t(next)];
    return forward_.row[std::size_t(next)];
}

// Whether the state steps back to itself over every class but a few single units, or over a
// few unit ranges, which the scan then skips with a vectorised search instead of stepping
// ([\s\S]*, .* and the like; .*[^A-Z] reading capitals). Tried only with few classes, since
// every class is stepped over once (without making states).
void LazyDfa::FindAccel(std::int32_t state) {
    Accel& accel = accel_[std::size_t(state)];
    if (class_count_ > kMaxAccelClasses || (forward_.flags[std::size_t(state)] & kFresh)) return;
    std::uint8_t exits = 0;
    bool singles = true;
    std::vector<UnitRange> loop;
    std::vector<std::uint32_t> out;
    for (std::uint32_t cls = 0; cls < class_count_; ++cls) {
        out.clear();
        const std::uint8_t flags = StepThreads(state, cls, out);
        const std::size_t self = std::size_t(state);
        if (flags == forward_.flags[self] && context_of_class_[cls] == forward_.context[self] &&
            out == forward_.states[self]) {
            const char16_t last = char16_t(representative_[cls] + class_size_[cls] - 1);
            if (!loop.empty() && loop.back().second + 1 == representative_[cls])
                loop.back().second = last;
            else
                loop.emplace_back(representative_[cls], last);
            continue;
        }
        if (exits == std::size(accel.units) || class_size_[cls] != 1)
            singles = false;
        else
            accel.units[exits++] = representative_[cls];
    }
    if (singles) {
        accel.exits = exits;
        accel.on = true;
        return;
    }
    UnitRanges ranges;
    if (!ranges.Assign(CharClass(std::move(loop)))) return;
    accel.ranges = std::int32_t(accel_ranges_.size());
    accel_ranges_.push_back(ranges);
    accel.on = true;
}

// Whether the entry's closure, taken where the unit before is `before`, meets the state.
bool LazyDfa::AcceptsAt(std::int32_t state, std::uint8_t before) {
    std::uint8_t& known = reverse_.resolved[std::size_t(state) * kContexts + before];
    if (known == 0) {
        std::vector<std::uint32_t> entry;
        NextGeneration();
        Closure(0, entry, before, reverse_.context[std::size_t(state)]);
        for (std::uint32_t pc : reverse_.states[std::size_t(state)]) mark_[pc] = 1;
        known = 1;
        for (std::uint32_t pc : entry)
            if (mark_[pc]) known = 2;
        for (std::uint32_t pc : reverse_.states[std::size_t(state)]) mark_[pc] = 0;
    }
    return known == 2;
}

std::int32_t LazyDfa::ReverseStep(std::int32_t state, std::uint32_t cls) {
    ++steps_;
    const char16_t unit = representative_[cls];
    const std::uint8_t context = context_of_class_[cls];
    const auto& predecessors =
        predecessors_[has_assertions_ ? context * kContexts + reverse_.context[std::size_t(state)]
                                      : 0];
    std::vector<std::uint32_t> out;
    NextGeneration();
    for (std::uint32_t t : reverse_.states[std::size_t(state)]) {
        for (std::uint32_t pc : predecessors[t]) {
            if (seen_[pc] == generation_) continue;
            seen_[pc] = generation_;
            if (Accepts(program_, program_.code[pc], unit)) out.push_back(pc);
        }
    }
    std::sort(out.begin(), out.end());
    steps_ += out.size() + reverse_.states[std::size_t(state)].size();  // the state's cost
    const std::int32_t next = Intern(reverse_, std::move(out), 0, context);
    if (next == kGiveUp) return kGiveUp;
    reverse_.next[std::size_t(reverse_.row[std::size_t(state)]) + cls] =
        reverse_.row[std::size_t(next)];
    return reverse_.row[std::size_t(next)];
}

// Skips shorter than this on average do not pay for the call that found them: the scan loop
// steps through a start state in about the time it takes to read one unit.
constexpr std::size_t kMinMeanSkip = 16;
constexpr std::size_t kCallsBeforeJudging = 64;
// After giving up on next_candidate, it is tried again once the scan has gone this far.
constexpr std::size_t kRetryCandidatesAfter = std::size_t(64) << 10;

void LazyDfa::CountSkip(std::size_t at, std::size_t next) {
    ++candidate_calls_;
    candidate_skipped_ += next == std::u16string_view::npos ? kMinMeanSkip : next - at;
    if (candidate_calls_ >= kCallsBeforeJudging) {
        use_candidates_ = candidate_skipped_ >= candidate_calls_ * kMinMeanSkip;
        candidate_calls_ = 0;
        candidate_skipped_ = 0;
        retry_candidates_at_ = at + kRetryCandidatesAfter;
    }
}

void LazyDfa::CountAccelSkip(std::size_t at, std::size_t stop) {
    ++accel_calls_;
    accel_skipped_ += stop - at;
    if (accel_calls_ >= kCallsBeforeJudging) {
        use_accel_ = accel_skipped_ >= accel_calls_ * kMinMeanSkip;
        accel_calls_ = 0;
        accel_skipped_ = 0;
        // Each failed retry costs a round of short skips: retries grow further apart.
        if (!use_accel_) {
            retry_accel_at_ = at + accel_retry_distance_;
            accel_retry_distance_ *= 2;
        }
    }
}

// Forward scan loop: transitions carry the target's tag (lazy_dfa.h), so quiet states and
// states holding a lower-priority Match (\w+ inside a word) are crossed without leaving the
// loop; it leaves for unknown transitions, states that end the scan or report a match one unit
// back, self-loop states (skipped up to their next exit unit by a vectorised search) and start
// states while next_candidate is used. The outer loop handles those.
LazyDfa::Outcome LazyDfa::Find(std::u16string_view text, std::size_t from, Bounds& bounds,
                               const std::function<std::size_t(std::size_t)>& next_candidate) {
    constexpr std::size_t npos = std::u16string_view::npos;
    if (forward_start_[kOther] == kUnknown) {
        // One start state per unit before the position (all the same without assertions).
        for (std::uint8_t ctx = 0; ctx < kContexts; ++ctx) {
            std::vector<std::uint32_t> start;
            NextGeneration();
            Closure(0, start, has_assertions_ ? ctx : kOther, kPending);
            std::uint8_t flags = kFresh | kOneOrigin;
            for (std::size_t i = 0; i < start.size(); ++i)
                if (program_.code[start[i]].op == Opcode::kMatch)
                    flags |= i == 0 ? kHasMatch | kMatchFirst : kHasMatch;
            const std::int32_t id =
                Intern(forward_, std::move(start), flags, has_assertions_ ? ctx : kOther);
            if (id == kGiveUp) {
                forward_start_[kOther] = kUnknown;
                return Outcome::kGaveUp;
            }
            forward_start_[ctx] = forward_.row[std::size_t(id)];
        }
    }
    // A search of a new text (or from its start again) judges next_candidate afresh.
    if (from == 0 || from < last_from_) {
        use_candidates_ = true;
        candidate_calls_ = 0;
        candidate_skipped_ = 0;
        use_accel_ = true;
        accel_calls_ = 0;
        accel_skipped_ = 0;
        accel_retry_distance_ = kFirstAccelRetry;
    }
    last_from_ = from;
    // Forward: the end of the leftmost-first match. `s` is a row offset.
    const char16_t* const units = text.data();
    const std::size_t n = text.size();
    const std::uint8_t* const class_of = class_of_.data();
    std::int32_t s = forward_start_[ContextBefore(text, from)];
    std::size_t last_end = npos;
    std::size_t origin = from;  // where the last start state was entered
    std::size_t p = from;
    for (;;) {
        if (!use_candidates_ && p >= retry_candidates_at_) use_candidates_ = true;
        if (!use_accel_ && p >= retry_accel_at_) use_accel_ = true;
        std::int32_t id = Id(forward_, s);
        const std::uint8_t f = forward_.flags[std::size_t(id)];
        if (f & kFresh) origin = p;
        if (f & kMatchBehind) last_end = p - 1;
        if (f & kHasMatch) {
            last_end = p;
            if (f & kMatchFirst) break;
        } else if (!(f & kFresh)) {
            if (forward_.states[std::size_t(id)].empty()) break;
        } else if (p < n && use_candidates_) {
            const std::size_t next = next_candidate(p);
            // A search that starts on a candidate (the caller resumes right after a match)
            // says nothing about how far the skips go.
            if (p != from || next != p) CountSkip(p, next);
            if (next == npos) break;
            if (next != p) {
                // A start state there: asking next_candidate again would only return p.
                p = next;
                s = forward_start_[ContextBefore(text, p)];
                origin = p;
                id = Id(forward_, s);
                if (forward_.flags[std::size_t(id)] & kHasMatch) continue;
            }
        }
        if ((s & kTagAccel) && use_accel_ && p < n) {
            // Every unit up to the next exit unit keeps the state: so does its Match.
            const Accel& accel = accel_[std::size_t(id)];
            std::size_t stop = n;
            if (accel.ranges >= 0) {
                stop = accel_ranges_[std::size_t(accel.ranges)].SpanEnd(units, p, n);
            } else if (accel.exits != 0) {
                stop = FindAnyUnit(text, p, {accel.units, accel.exits});
                if (stop == kNotFound) stop = n;
            }
            CountAccelSkip(p, stop);
            if (f & kHasMatch) last_end = stop;
            p = stop;
        }
        if (p >= n) {
            if (has_assertions_ && MatchesAtEnd(id)) last_end = n;
            break;
        }
        // Unsigned inside the loop: offsets there are never negative (kUnknown leaves it), and
        // a 32-bit unsigned offset needs no sign extension before it indexes the table, one
        // cycle less on the loop's chain of dependent loads.
        const std::uint32_t* const table =
            reinterpret_cast<const std::uint32_t*>(forward_.next.data());
        const std::uint32_t leave =
            kTagStop | (use_candidates_ ? kTagStart : 0) | (use_accel_ ? kTagAccel : 0);
        std::size_t end = use_candidates_ ? n : std::min(n, retry_candidates_at_);
        if (!use_accel_) end = std::min(end, retry_accel_at_);
        // Held 64 bits wide: a 32-bit load already clears the upper half, so indexing with the
        // loaded value needs no extension on the chain.
        std::size_t row = std::uint32_t(s);
        std::uint32_t next = std::uint32_t(kUnknown);
        // Selects rather than branches for the bookkeeping: which units cross a match or start
        // state depends on the text, and mispredicted branches cost more than the selects.
        while (p < end) {
            // The class picks the base, off the chain; the row indexes from it, so each step's
            // only dependent work is the load itself (keep_computed.h).
            const std::uint32_t* base = table + class_of[units[p]];
            KeepComputed(base);
            next = base[row];
            if (next & leave) break;
            ++p;
            last_end = (next & kTagMatch) ? p : last_end;
            origin = (next & kTagStart) ? p : origin;
            row = next;
        }
        s = std::int32_t(row);
        if (p >= end) continue;
        std::int32_t t = std::int32_t(next);
        if (t < 0) t = ForwardStep(Id(forward_, s), class_of[units[p]]);
        if (t == kGiveUp) return Outcome::kGaveUp;
        s = t;
        ++p;
    }
    steps_ += p - from;
    if (last_end == npos) return Outcome::kNoMatch;
    VANTELLO_ENGINE_CHECK(last_end >= from && last_end <= n);
    bounds.end = last_end;
    bounds.stop = std::min(p + 1, n);
    // No start thread is added once a match was seen, so the state where the scan stopped tells
    // whether the winning thread started at `origin`: then no reverse pass is needed.
    if (forward_.flags[std::size_t(Id(forward_, s))] & kOneOrigin) {
        bounds.start = origin;
        return Outcome::kFound;
    }
    return Reverse(text, from, bounds);
}

// Reverse: the smallest start >= from of a match ending at bounds.end.
LazyDfa::Outcome LazyDfa::Reverse(std::u16string_view text, std::size_t from, Bounds& bounds) {
    std::size_t start = std::u16string_view::npos;
    if (ReverseScan(text, from, bounds, start) == Outcome::kGaveUp) return Outcome::kGaveUp;
    // The forward pass saw a match ending at bounds.end, so some start of it lies in [from, end].
    VANTELLO_ENGINE_CHECK(start != std::u16string_view::npos);
    if (start == std::u16string_view::npos)
        return Outcome::kGaveUp;  // without checks: let another matcher decide
    bounds.start = start;
    return Outcome::kFound;
}

LazyDfa::Outcome LazyDfa::FindEndingAtTextEnd(std::u16string_view text, std::size_t from,
                                              Bounds& bounds) {
    bounds.end = text.size();
    bounds.stop = text.size();
    std::size_t start = std::u16string_view::npos;
    if (ReverseScan(text, from, bounds, start, &bounds.reached) == Outcome::kGaveUp)
        return Outcome::kGaveUp;
    if (start == std::u16string_view::npos) return Outcome::kNoMatch;
    bounds.start = start;
    return Outcome::kFound;
}

// The loop leaves only for unknown transitions and the empty state.
LazyDfa::Outcome LazyDfa::ReverseScan(std::u16string_view text, std::size_t from,
                                      const Bounds& bounds, std::size_t& start,
                                      std::size_t* reached) {
    constexpr std::size_t npos = std::u16string_view::npos;
    const char16_t* const units = text.data();
    const std::uint8_t* const class_of = class_of_.data();
    const std::size_t last_end = bounds.end;
    const std::uint8_t after_end = !has_assertions_ ? kOther
                                   : last_end == text.size()
                                       ? kText
                                       : context_of_class_[class_of[units[last_end]]];
    if (reverse_start_[after_end] == kUnknown) {
        const std::uint32_t match_pc = std::uint32_t(program_.code.size() - 1);
        const std::int32_t id = Intern(reverse_, {match_pc}, 0, after_end);
        if (id == kGiveUp) return Outcome::kGaveUp;
        reverse_start_[after_end] = id;
    }
    const std::int32_t first = reverse_start_[after_end];
    start = AcceptsAt(first, ContextBefore(text, last_end)) ? last_end : npos;
    // Unsigned offsets, as in the forward loop.
    std::size_t r = std::uint32_t(reverse_.row[std::size_t(first)]);
    const std::int32_t* table = reverse_.next.data();
    std::size_t q = last_end;
    while (q > from) {
        const std::uint32_t cls = class_of[units[q - 1]];
        const std::int32_t* base = table + cls;  // off the chain, as in the forward loop
        KeepComputed(base);
        std::int32_t t = base[r];
        if (t < 0) {
            t = ReverseStep(Id(reverse_, std::int32_t(r)), cls);
            if (t == kGiveUp) return Outcome::kGaveUp;
            table = reverse_.next.data();
        }
        --q;
        r = std::uint32_t(t);
        if (t & kTagMask) {
            if (t & kTagStop) break;
            if (!has_assertions_ ||
                reverse_.resolved[std::size_t(table[std::size_t(r) + class_count_]) * kContexts +
                                  ContextBefore(text, q)] == 2)
                start = q;
        }
    }
    steps_ += last_end - q;
    if (reached) *reached = q;
    return Outcome::kFound;
}

}  // namespace vantello::engine
