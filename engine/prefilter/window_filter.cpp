#include "engine/prefilter/window_filter.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <span>

#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"
#include "engine/simd/unit_scan.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_WINDOW_X86 1
#endif

namespace vantello::engine {

namespace {

// Whether the units at `at` onwards are ones `literal` accepts, position by position.
bool OccursAt(const char16_t* units, std::size_t at, std::span<const UnitChoice> literal) {
    for (std::size_t k = 0; k < literal.size(); ++k)
        if (!literal[k].Accepts(units[at + k])) return false;
    return true;
}

#if defined(VANTELLO_WINDOW_X86)
// The lanes of `units` that hold a unit `choice` accepts.
__attribute__((target("avx512bw"))) inline __mmask32 AcceptedLanes(__m512i units,
                                                                   const UnitChoice& choice) {
    __mmask32 lanes = 0;
    for (std::size_t k = 0; k < choice.count; ++k)
        lanes |= _mm512_cmpeq_epi16_mask(units, _mm512_set1_epi16(std::int16_t(choice.units[k])));
    return lanes;
}

// Whether `literal` (two positions or more) starts at some i in [first, last] (its units all
// within the text): 32 starts at a time are tested for its first two positions with masked
// loads, which read no unit past last + 1, and only those are compared in full.
__attribute__((target("avx512bw"))) bool OccursAvx512(const char16_t* units, std::size_t first,
                                                      std::size_t last,
                                                      std::span<const UnitChoice> literal) {
    for (std::size_t i = first; i <= last; i += 32) {
        const std::size_t count = std::min<std::size_t>(32, last - i + 1);
        const __mmask32 lanes = count == 32 ? __mmask32(~0u) : __mmask32((1u << count) - 1);
        __mmask32 hits =
            lanes & AcceptedLanes(_mm512_maskz_loadu_epi16(lanes, units + i), literal[0]);
        if (hits == 0) continue;
        hits &= AcceptedLanes(_mm512_maskz_loadu_epi16(lanes, units + i + 1), literal[1]);
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t at = i + std::size_t(__builtin_ctz(hits));
            if (OccursAt(units, at + 2, literal.subspan(2))) return true;
        }
    }
    return false;
}
#endif

constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

// The instructions a pc goes on to (at most two) and the units it consumes on the way: one for a
// consuming instruction, which goes on to pc + 1, none along ForEachEpsilonSuccessor's edges.
// For() takes no program with backreferences or lookaheads, so every edge is one of these.
// Assertions and empty-iteration checks are followed as if they held: a filter built on more
// paths than can match only rejects fewer starts.
struct Edges {
    std::uint32_t to[2] = {0, 0};
    int count = 0;
    std::uint32_t consumed = 0;
};
Edges EdgesOf(const Program& program, std::uint32_t pc) {
    Edges edges;
    if (IsConsuming(program.code[pc].op)) {
        edges.to[edges.count++] = pc + 1;
        edges.consumed = 1;
    } else {
        ForEachEpsilonSuccessor(program, pc,
                                [&](std::uint32_t to) { edges.to[edges.count++] = to; });
    }
    return edges;
}

// The most units a path from pc 0 to Match consumes; nullopt when the program has a cycle (a
// loop) or the length passes kMaxWindow.
std::optional<std::uint32_t> LongestMatch(const Program& program) {
    const std::size_t size = program.code.size();
    // Depth-first, iteratively: 0 unvisited, 1 on the stack, 2 done.
    std::vector<std::uint8_t> state(size, 0);
    std::vector<std::uint32_t> longest(size, 0);
    std::vector<std::pair<std::uint32_t, int>> stack{{0, 0}};
    state[0] = 1;
    while (!stack.empty()) {
        auto& [pc, next] = stack.back();
        const Edges edges = EdgesOf(program, pc);
        if (next < edges.count) {
            const std::uint32_t to = edges.to[next++];
            if (state[to] == 1) return std::nullopt;  // a cycle
            if (state[to] == 0) {
                state[to] = 1;
                stack.emplace_back(to, 0);
            }
            continue;
        }
        std::uint32_t best = 0;
        for (int k = 0; k < edges.count; ++k) best = std::max(best, longest[edges.to[k]]);
        longest[pc] = best + edges.consumed;
        if (longest[pc] > WindowFilter::kMaxWindow) return std::nullopt;
        state[pc] = 2;
        stack.pop_back();
    }
    return longest[0];
}

// The fewest units consumed on a path from pc 0 to each pc (kUnreached: none).
std::vector<std::uint32_t> ShortestPrefixes(const Program& program) {
    std::vector<std::uint32_t> shortest(program.code.size(), kUnreached);
    std::deque<std::uint32_t> pending{0};
    shortest[0] = 0;
    while (!pending.empty()) {
        const std::uint32_t pc = pending.front();
        pending.pop_front();
        const Edges edges = EdgesOf(program, pc);
        for (int k = 0; k < edges.count; ++k) {
            const std::uint32_t to = edges.to[k];
            if (shortest[pc] + edges.consumed >= shortest[to]) continue;
            shortest[to] = shortest[pc] + edges.consumed;
            // 0-1 breadth first: a free edge goes to the front.
            if (edges.consumed)
                pending.push_back(to);
            else
                pending.push_front(to);
        }
    }
    return shortest;
}

}  // namespace

std::shared_ptr<const WindowFilter> WindowFilter::For(const Program& program) {
    if (program.has_backrefs || program.has_lookahead || program.code.empty()) return nullptr;
    const std::optional<std::uint32_t> longest = LongestMatch(program);
    if (!longest) return nullptr;
    const std::vector<std::uint32_t> shortest = ShortestPrefixes(program);

    // Literals: runs of two or more instructions that accept a few units each, each named by its
    // first pc, that every path through that pc reads in full; a run starts where a path can
    // enter it (after another instruction, or at a branch target). Only those with a unit or
    // more before them count.
    const std::vector<Inst>& code = program.code;
    const std::vector<bool> targets = BranchTargets(program);
    std::vector<std::optional<UnitChoice>> small(code.size());
    for (std::uint32_t pc = 0; pc < code.size(); ++pc) small[pc] = UnitChoiceOf(program, code[pc]);
    std::vector<bool> cut(code.size(), false);
    auto filter = std::make_shared<WindowFilter>();
    for (std::uint32_t pc = 0; pc < code.size(); ++pc) {
        if (!small[pc] || (pc > 0 && small[pc - 1] && !targets[pc])) continue;
        if (shortest[pc] == kUnreached || shortest[pc] == 0) continue;
        std::vector<UnitChoice> literal;
        for (std::uint32_t at = pc; at < code.size() && small[at]; ++at)
            literal.push_back(*small[at]);
        if (literal.size() < 2) continue;
        // The same text at several places: one search from the least offset covers them.
        auto same = std::find_if(filter->required_.begin(), filter->required_.end(),
                                 [&](const Required& r) { return r.literal == literal; });
        if (same != filter->required_.end()) {
            same->min_offset = std::min(same->min_offset, shortest[pc]);
        } else {
            if (filter->required_.size() == kMaxLiterals) return nullptr;
            filter->required_.push_back(Required{std::move(literal), shortest[pc]});
        }
        cut[pc] = true;
    }
    if (filter->required_.empty() || ReachesMatchAvoiding(program, cut)) return nullptr;
    filter->max_length_ = *longest;
    return filter;
}

bool WindowFilter::Allows(std::u16string_view text, std::size_t start) const {
    const ScanLevel level = BestScanLevel();
    return Allows(level, text, start);
}

bool WindowFilter::Allows(ScanLevel level, std::u16string_view text, std::size_t start) const {
    const bool vector = level == ScanLevel::kAvx512 && BestScanLevel() == ScanLevel::kAvx512;
    const std::size_t window_end = std::min(text.size(), start + max_length_);
    const char16_t* const units = text.data();
    for (const Required& r : required_) {
        const std::size_t length = r.literal.size();
        if (start + r.min_offset + length > window_end) continue;
        const std::size_t first = start + r.min_offset;
        const std::size_t last = window_end - length;
#if defined(VANTELLO_WINDOW_X86)
        if (vector) {
            if (OccursAvx512(units, first, last, r.literal)) return true;
            continue;
        }
#endif
        // Windows are short: a plain loop costs less than setting up a substring search.
        for (std::size_t i = first; i <= last; ++i)
            if (OccursAt(units, i, r.literal)) return true;
    }
    return false;
}

}  // namespace vantello::engine
