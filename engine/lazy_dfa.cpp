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
// Code units are grouped into classes that every instruction treats alike (at most 256), so the
// transition table has one column per class.
#include "engine/lazy_dfa.h"

#include <algorithm>
#include <set>

#include "engine/canonicalize.h"

namespace vantello::engine {
namespace {

constexpr std::size_t kMaxCacheBytes = std::size_t(8) << 20;
constexpr std::size_t kMaxProgramSize = 4000;
constexpr std::int32_t kGiveUp = -2;

// The first unit of every run of units that some instruction tells apart from its neighbours.
std::set<std::uint32_t> ClassBoundaries(const Program& p) {
    std::set<std::uint32_t> b;
    auto range = [&](std::uint32_t lo, std::uint32_t hi) {
        b.insert(lo);
        b.insert(hi + 1);
    };
    for (const Inst& in : p.code) {
        if (in.op == Opcode::kChar) range(in.a, in.a);
        if (in.op == Opcode::kCharFold) {
            range(in.a, in.a);
            for (char16_t e : CaseEquivalents(char16_t(in.a))) range(e, e);
        }
        if (in.op == Opcode::kClass)
            for (const UnitRange& r : p.classes[in.a].ranges()) range(r.first, r.second);
    }
    b.erase(0);
    b.erase(0x10000);
    return b;
}

}  // namespace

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
            case Opcode::kMatch: break;
            default: return false;
        }
    }
    return ClassBoundaries(p).size() < 256;
}

LazyDfa::LazyDfa(const Program& program) : program_(program) {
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
    seen_.assign(program.code.size(), 0);

    // Predecessors for the reverse pass and the entry's closure.
    predecessors_.resize(program.code.size());
    first_.assign(program.code.size(), false);
    std::vector<std::uint32_t> closure;
    for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
        const Opcode op = program.code[pc].op;
        if (op != Opcode::kChar && op != Opcode::kCharFold && op != Opcode::kClass) continue;
        closure.clear();
        NextGeneration();
        Closure(pc + 1, closure);
        for (std::uint32_t t : closure) predecessors_[t].push_back(pc);
    }
    closure.clear();
    NextGeneration();
    Closure(0, closure);
    for (std::uint32_t t : closure) first_[t] = true;
}

// Starts a new set of closure stamps; on wrap-around the old stamps are cleared.
void LazyDfa::NextGeneration() {
    if (++generation_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        generation_ = 1;
    }
}

bool LazyDfa::Accepts(std::uint32_t pc, char16_t unit) const {
    const Inst& in = program_.code[pc];
    switch (in.op) {
        case Opcode::kChar: return unit == in.a;
        case Opcode::kCharFold: return Canonicalize(unit) == in.a;
        case Opcode::kClass: return program_.classes[in.a].Contains(unit);
        default: return false;
    }
}

// Appends the threads reached from `pc` without consuming, in priority order, skipping those
// already stamped with the current generation.
void LazyDfa::Closure(std::uint32_t start, std::vector<std::uint32_t>& out) {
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
            case Opcode::kJump: stack_.push_back(in.a); break;
            case Opcode::kGroupStart:
            case Opcode::kGroupEnd: stack_.push_back(pc + 1); break;
            default: out.push_back(pc); break;  // consuming or Match
        }
    }
}

std::int32_t LazyDfa::Intern(Cache& cache, std::vector<std::uint32_t> pcs, std::uint8_t flags) {
    std::string key(reinterpret_cast<const char*>(pcs.data()), pcs.size() * sizeof(std::uint32_t));
    key.push_back(char(flags));
    const auto it = cache.index.find(key);
    if (it != cache.index.end()) return it->second;
    cache.memory += key.size() * 2 + class_count_ * sizeof(std::int32_t) + 64;
    if (cache.memory > kMaxCacheBytes) return kGiveUp;
    const std::int32_t id = std::int32_t(cache.states.size());
    cache.states.push_back(std::move(pcs));
    cache.flags.push_back(flags);
    cache.next.resize(cache.next.size() + class_count_, kUnknown);
    cache.index.emplace(std::move(key), id);
    return id;
}

std::int32_t LazyDfa::ForwardStep(std::int32_t state, std::uint32_t cls) {
    ++steps_;
    const char16_t unit = representative_[cls];
    const std::uint8_t flags = forward_.flags[std::size_t(state)];
    std::vector<std::uint32_t> out;
    NextGeneration();
    for (std::uint32_t pc : forward_.states[std::size_t(state)]) {
        if (program_.code[pc].op == Opcode::kMatch) break;
        if (Accepts(pc, unit)) Closure(pc + 1, out);
    }
    const bool matched = (flags & (kMatchedBefore | kHasMatch)) != 0;
    if (!matched) Closure(0, out);
    std::uint8_t next_flags = matched ? kMatchedBefore : 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (program_.code[out[i]].op == Opcode::kMatch) next_flags |= i == 0 ? kHasMatch | kMatchFirst : kHasMatch;
    const std::int32_t next = Intern(forward_, std::move(out), next_flags);
    if (next != kGiveUp) forward_.next[std::size_t(state) * class_count_ + cls] = next;
    return next;
}

std::int32_t LazyDfa::ReverseStep(std::int32_t state, std::uint32_t cls) {
    ++steps_;
    const char16_t unit = representative_[cls];
    std::vector<std::uint32_t> out;
    NextGeneration();
    for (std::uint32_t t : reverse_.states[std::size_t(state)]) {
        for (std::uint32_t pc : predecessors_[t]) {
            if (seen_[pc] == generation_) continue;
            seen_[pc] = generation_;
            if (Accepts(pc, unit)) out.push_back(pc);
        }
    }
    std::sort(out.begin(), out.end());
    std::uint8_t flags = 0;
    for (std::uint32_t pc : out)
        if (first_[pc]) flags = kAccept;
    const std::int32_t next = Intern(reverse_, std::move(out), flags);
    if (next != kGiveUp) reverse_.next[std::size_t(state) * class_count_ + cls] = next;
    return next;
}

LazyDfa::Outcome LazyDfa::Find(std::u16string_view text, std::size_t from, Bounds& bounds,
                               const std::function<std::size_t(std::size_t)>& next_candidate) {
    constexpr std::size_t npos = std::u16string_view::npos;
    if (forward_start_ == kUnknown) {
        std::vector<std::uint32_t> start;
        NextGeneration();
        Closure(0, start);
        std::uint8_t flags = 0;
        for (std::size_t i = 0; i < start.size(); ++i)
            if (program_.code[start[i]].op == Opcode::kMatch) flags |= i == 0 ? kHasMatch | kMatchFirst : kHasMatch;
        forward_start_ = Intern(forward_, std::move(start), flags);
        const std::uint32_t match_pc = std::uint32_t(program_.code.size() - 1);
        reverse_start_ = Intern(reverse_, {match_pc}, first_[match_pc] ? kAccept : 0);
        if (forward_start_ == kGiveUp || reverse_start_ == kGiveUp) return Outcome::kGaveUp;
    }

    // Forward: the end of the leftmost-first match.
    const char16_t* const units = text.data();
    const std::size_t n = text.size();
    const std::uint8_t* const class_of = class_of_.data();
    const std::uint32_t classes = class_count_;
    std::int32_t s = forward_start_;
    std::size_t last_end = npos;
    std::size_t p = from;
    for (;;) {
        const std::uint8_t f = forward_.flags[std::size_t(s)];
        if (f & kHasMatch) {
            last_end = p;
            if (f & kMatchFirst) break;
        } else if (forward_.states[std::size_t(s)].empty()) {
            break;
        } else if (s == forward_start_ && p < n) {
            p = next_candidate(p);
            if (p == npos) break;
        }
        if (p >= n) break;
        // Hot loop: follow cached transitions while the state has nothing to report.
        const std::int32_t* const table = forward_.next.data();
        std::int32_t t = table[std::size_t(s) * classes + class_of[units[p]]];
        while (t >= 0 && forward_.flags[std::size_t(t)] == 0 && t != forward_start_ && p + 1 < n) {
            s = t;
            ++p;
            t = table[std::size_t(s) * classes + class_of[units[p]]];
        }
        if (t == kUnknown) t = ForwardStep(s, class_of[units[p]]);
        if (t == kGiveUp) return Outcome::kGaveUp;
        s = t;
        ++p;
    }
    steps_ += p - from;
    if (last_end == npos) return Outcome::kNoMatch;
    bounds.end = last_end;
    bounds.stop = std::min(p + 1, n);

    // Reverse: the smallest start >= from of a match ending there.
    std::int32_t r = reverse_start_;
    std::size_t start = (reverse_.flags[std::size_t(r)] & kAccept) ? last_end : npos;
    for (std::size_t q = last_end; q > from;) {
        --q;
        const std::uint32_t cls = class_of[units[q]];
        std::int32_t t = reverse_.next[std::size_t(r) * classes + cls];
        if (t == kUnknown) t = ReverseStep(r, cls);
        if (t == kGiveUp) return Outcome::kGaveUp;
        r = t;
        ++steps_;
        if (reverse_.states[std::size_t(r)].empty()) break;
        if (reverse_.flags[std::size_t(r)] & kAccept) start = q;
    }
    if (start == npos) return Outcome::kGaveUp;  // cannot happen: the forward pass saw a match
    bounds.start = start;
    return Outcome::kFound;
}

}  // namespace vantello::engine
