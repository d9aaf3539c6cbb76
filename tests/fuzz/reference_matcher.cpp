/*
 * Matches by walking the syntax tree with continuations: a node that can consume text calls `cont`
 * with the position it reached, and the answer says whether the whole rest of the pattern matched.
 * True unwinds straight to Search, while false makes the caller try its next choice. Search tries
 * the start positions in order, Match dispatches on the node kind, and MatchSeq and MatchRepeat
 * build the continuations that chain children and iterations. All of them share the captures in
 * caps_ and the step and depth budgets, whose exhaustion throws GaveUp up to Search.
 */
#include "tests/fuzz/reference_matcher.h"

#include <array>

#include "engine/syntax/canonicalize.h"

namespace vantello::fuzz {
namespace {

using engine::Node;
using engine::NodeKind;

// Continuations run inside the frames that call them, so depth grows with the matched text as well
// as with pattern nesting: a* over "aaa" nests a Match for each 'a' inside the one for the repeat.
constexpr std::uint32_t kMaxDepth = 1500;  // Match() frames; keeps well inside the 8 MB stack

// For every canonical form, the units that map to it: built once from engine::Canonicalize
// alone, so that classes under IgnoreCase follow ES3's "some member has the same canonical
// form" without the engine's case closure.
const std::vector<std::vector<char16_t>>& UnitsByCanonical() {
    // Allocated once on first use and kept for the whole process, so the returned reference stays
    // valid.
    static const auto* table = [] {
        auto* t = new std::vector<std::vector<char16_t>>(0x10000);
        // The counter is wider than char16_t, which would wrap to 0 before reaching 0x10000 and
        // never end the loop.
        for (std::uint32_t u = 0; u < 0x10000; ++u)
            (*t)[engine::Canonicalize(char16_t(u))].push_back(char16_t(u));
        return t;
    }();
    return *table;
}

// Tests the listed ranges alone, both ends included; negation is left to ClassHas.
bool InRanges(const Node& node, char16_t unit) {
    for (const auto& [lo, hi] : node.ranges)
        if (unit >= lo && unit <= hi) return true;
    return false;
}

}  // namespace

// Keeps a reference to the tree and a view of the subject, so both must outlive the matcher. The
// step cap is one budget for the matcher's lifetime: neither a new start position nor another
// Search refills it.
ReferenceMatcher::ReferenceMatcher(const Node& root, std::uint32_t group_count, unsigned flags,
                                   std::u16string_view subject, std::uint64_t step_cap)
    : root_(root),
      group_count_(group_count),
      ignore_case_((flags & 1u) != 0),
      multiline_((flags & 2u) != 0),
      s_(subject),
      steps_left_(step_cap) {}

void ReferenceMatcher::Tick() {
    if (steps_left_ == 0) throw GaveUp{};
    --steps_left_;
}

bool ReferenceMatcher::SameUnit(char16_t a, char16_t b) const {
    return a == b || (ignore_case_ && engine::Canonicalize(a) == engine::Canonicalize(b));
}

// With ignore-case, /[a]/ accepts 'A' because 'a' shares its canonical form and lies in the range.
// For /[^a]/ the same lookup finds 'A', and the comparison with `positive` then rejects it.
bool ReferenceMatcher::ClassHas(const Node& node, char16_t unit) const {
    bool found = InRanges(node, unit);
    if (!found && ignore_case_) {
        for (char16_t other : UnitsByCanonical()[engine::Canonicalize(unit)])
            if (InRanges(node, other)) {
                found = true;
                break;
            }
    }
    return found == node.positive;  // [^...] inverts after the case lookup, as in ES3
}

// A position at or past the end counts as a non-word character, which lets \b match after a final
// letter.
bool ReferenceMatcher::IsWord(std::size_t pos) const {
    if (pos >= s_.size()) return false;
    const char16_t c = s_[pos];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `slots` is written only on a match; the other outcomes leave the caller's vector as it was.
ReferenceMatcher::Outcome ReferenceMatcher::Search(std::size_t from,
                                                   std::vector<std::int32_t>& slots) {
    try {
        // The end position itself is tried, since a pattern can match empty there. A `from` beyond
        // the end gives kNoMatch.
        for (std::size_t start = from; start <= s_.size(); ++start) {
            // Pair 0 is the whole match, hence the extra group. Clearing here keeps
            // back-references from seeing captures of an earlier Search.
            caps_.assign(2 * (std::size_t(group_count_) + 1), -1);
            // The outermost continuation accepts the first end that reaches it, so the order in
            // which nodes try their choices decides which match wins.
            const bool found = Match(root_, start, [&](std::size_t end) {
                caps_[0] = std::int32_t(start);
                caps_[1] = std::int32_t(end);
                return true;
            });
            if (found) {
                slots = caps_;
                return Outcome::kMatch;
            }
        }
        return Outcome::kNoMatch;
    } catch (const GaveUp&) {
        return Outcome::kGaveUp;
    }
}

bool ReferenceMatcher::MatchSeq(const Node& node, std::size_t index, std::size_t pos,
                                const Cont& cont) {
    if (index == node.children.size()) return cont(pos);
    // The lambda captures by reference, which holds because it is called only while this frame is
    // still active.
    return Match(*node.children[index], pos,
                 [&](std::size_t p) { return MatchSeq(node, index + 1, p, cont); });
}

// ES3's RepeatMatcher without its step that clears the atom's captures before each iteration
// (VBScript keeps them). An iteration that consumes nothing once the minimum is met fails.
bool ReferenceMatcher::MatchRepeat(const Node& node, std::uint32_t min, std::uint32_t max,
                                   std::size_t pos, const Cont& cont) {
    Tick();
    if (max == 0) return cont(pos);
    // Runs after one iteration that ended at `y`. For a{2,3} the bounds go 2,3 then 1,2 then 0,1
    // then 0,0, where only the continuation is left. The empty-iteration test stops (a*)* on "b"
    // from looping at one position, yet required iterations may be empty.
    const Cont next = [&, min, max, pos](std::size_t y) {
        if (min == 0 && y == pos) return false;
        return MatchRepeat(node, min == 0 ? 0 : min - 1, max == Node::kUnbounded ? max : max - 1, y,
                           cont);
    };
    const Node& atom = *node.children[0];
    // Below the minimum, stopping is not a choice, so greediness does not matter yet.
    if (min != 0) return Match(atom, pos, next);
    // Lazy repeats try to stop before iterating, greedy ones iterate first; the second choice is
    // reached only if the first fails with everything after it.
    if (!node.greedy) {
        if (cont(pos)) return true;
        return Match(atom, pos, next);
    }
    if (Match(atom, pos, next)) return true;
    return cont(pos);
}

bool ReferenceMatcher::Match(const Node& node, std::size_t pos, const Cont& cont) {
    Tick();
    if (++depth_ > kMaxDepth) throw GaveUp{};
    struct Leave {
        std::uint32_t& d;
        ~Leave() { --d; }
    } leave{depth_};

    const std::size_t n = s_.size();
    switch (node.kind) {
        case NodeKind::kEmpty:
            return node.children.empty() ? cont(pos) : Match(*node.children[0], pos, cont);
        case NodeKind::kChar:
            return pos < n && SameUnit(s_[pos], node.unit) && cont(pos + 1);
        case NodeKind::kClass:
            return pos < n && ClassHas(node, s_[pos]) && cont(pos + 1);
        case NodeKind::kBackRef: {
            // A group's pair is written when its body ends, so \1 inside group 1 sees the previous
            // iteration's text or nothing.
            const std::int32_t b = caps_[2 * node.index], e = caps_[2 * node.index + 1];
            if (b < 0) return cont(pos);  // a group that has not captured matches empty
            const std::size_t len = std::size_t(e - b);
            if (n - pos < len) return false;
            for (std::size_t i = 0; i < len; ++i)
                if (!SameUnit(s_[std::size_t(b) + i], s_[pos + i])) return false;
            return cont(pos + len);
        }
        case NodeKind::kLineStart:
            // The pos == 0 test must come first, as it guards s_[pos - 1]. CR and LF each count as
            // a line break on their own, so multiline ^ also matches between them.
            return (pos == 0 || (multiline_ && (s_[pos - 1] == '\n' || s_[pos - 1] == '\r'))) &&
                   cont(pos);
        case NodeKind::kLineEnd:
            // Testing pos == n first keeps s_[pos] inside the subject.
            return (pos == n || (multiline_ && (s_[pos] == '\n' || s_[pos] == '\r'))) && cont(pos);
        case NodeKind::kWordBoundary:
        case NodeKind::kNotWordBoundary: {
            const bool boundary = (pos > 0 && IsWord(pos - 1)) != IsWord(pos);
            return boundary == (node.kind == NodeKind::kWordBoundary) && cont(pos);
        }
        case NodeKind::kGroup: {
            const std::size_t at = 2 * std::size_t(node.index);
            return Match(*node.children[0], pos, [&, at, pos](std::size_t end) {
                // The old pair is put back if the rest fails. For (a|ab)c on "abc", group 1 is
                // first 0,1; 'c' fails at 1, the pair is restored, and the second alternative sets
                // 0,2.
                const std::int32_t old_b = caps_[at], old_e = caps_[at + 1];
                caps_[at] = std::int32_t(pos);
                caps_[at + 1] = std::int32_t(end);
                if (cont(end)) return true;
                caps_[at] = old_b;
                caps_[at + 1] = old_e;
                return false;
            });
        }
        case NodeKind::kLookahead: {
            // Atomic: the first way the body matches is the only one tried.
            const std::vector<std::int32_t> saved = caps_;
            // The accepting continuation makes groups in the body keep their captures, since they
            // undo them only on failure.
            const bool body = Match(*node.children[0], pos, [](std::size_t) { return true; });
            // A negative lookahead never passes captures on, whether its body matched or not.
            if (!node.positive) {
                caps_ = saved;
                return !body && cont(pos);
            }
            // A positive lookahead continues at `pos`, not at the body's end, with the body's
            // captures visible; they are undone if the rest fails.
            if (body && cont(pos)) return true;
            caps_ = saved;
            return false;
        }
        case NodeKind::kConcat:
            return MatchSeq(node, 0, pos, cont);
        case NodeKind::kAlternation:
            // Source order is priority order. An alternative that matches but whose continuation
            // fails also moves on to the next one.
            for (const auto& alt : node.children)
                if (Match(*alt, pos, cont)) return true;
            return false;
        case NodeKind::kRepeat:
            return MatchRepeat(node, node.min, node.max, pos, cont);
    }
    return false;
}

}  // namespace vantello::fuzz
