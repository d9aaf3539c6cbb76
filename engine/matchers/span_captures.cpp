#include "engine/matchers/span_captures.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"

namespace vantello::engine {

namespace {

using LoopKind = SpanCapturePlan::LoopKind;

// The units that the path from `pc` can consume or look at first, when they decide it. A path
// that reaches Match there must be at the match's end; $ needs a line break next. False when
// an assertion that looks behind (^, \b, \B) makes that unknowable, and so does a Match when the
// end is open (it needs no unit).
bool ContinuationStarts(const Program& program, std::uint32_t pc, std::vector<UnitRange>& units,
                        bool open_end) {
    std::vector<bool> seen(program.code.size(), false);
    std::vector<std::uint32_t> pending{pc};
    while (!pending.empty()) {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        if (seen[at]) continue;
        seen[at] = true;
        const Inst& in = program.code[at];
        switch (in.op) {
            case Opcode::kChar:
            case Opcode::kCharFold:
            case Opcode::kClass: {
                const CharClass accepted = AcceptedUnits(program, in);
                units.insert(units.end(), accepted.ranges().begin(), accepted.ranges().end());
                break;
            }
            case Opcode::kSplit:
                pending.push_back(in.a);
                pending.push_back(in.b);
                break;
            case Opcode::kJump:
                pending.push_back(in.a);
                break;
            case Opcode::kGroupStart:
            case Opcode::kGroupEnd:
                pending.push_back(at + 1);
                break;
            case Opcode::kLineEndMulti:
                units.emplace_back(u'\n', u'\n');
                units.emplace_back(u'\r', u'\r');
                break;
            case Opcode::kLineEnd:  // holds at the text's end only, which ends the match too
            case Opcode::kMatch:
                if (open_end) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// The instruction that the path from `pc` consumes with first, when the path to it is one
// (group marks and jumps only); kNone otherwise.
std::uint32_t FirstConsuming(const Program& program, std::uint32_t pc) {
    for (std::size_t hops = 0; hops < program.code.size(); ++hops) {
        const Inst& in = program.code[pc];
        if (IsConsuming(in.op)) return pc;
        if (in.op == Opcode::kJump) {
            pc = in.a;
        } else if (in.op == Opcode::kGroupStart || in.op == Opcode::kGroupEnd) {
            ++pc;
        } else {
            return Program::kNone;
        }
    }
    return Program::kNone;
}

}  // namespace

std::shared_ptr<const SpanCapturePlan> SpanCapturePlan::For(const Program& program, bool open_end) {
    auto plan = std::make_shared<SpanCapturePlan>();
    plan->open_end = open_end;
    const std::vector<Inst>& code = program.code;
    // A bit per branch target (program_analysis.h): any other instruction follows a single
    // predecessor, and the loop shortcuts below arrive only at branch targets.
    const std::vector<bool> memo = BranchTargets(program);
    plan->memo_index.assign(code.size(), Program::kNone);
    for (std::size_t pc = 0; pc < memo.size(); ++pc)
        if (memo[pc]) plan->memo_index[pc] = plan->memo_count++;

    plan->loops.resize(code.size());
    plan->branches.resize(code.size());
    for (std::uint32_t s = 0; s < code.size(); ++s) {
        const Inst& split = code[s];
        if (split.op != Opcode::kSplit) continue;
        Branches& branches = plan->branches[s];
        std::vector<UnitRange> units;
        if ((branches.a_known = ContinuationStarts(program, split.a, units, open_end)))
            branches.a = CharClass(std::move(units));
        units.clear();
        if ((branches.b_known = ContinuationStarts(program, split.b, units, open_end)))
            branches.b = CharClass(std::move(units));
        // greedy +: body; Split body, exit          lazy +: body; Split exit, body
        // greedy *: Split body, exit; body; Jump s   lazy *: Split exit, body; body; Jump s
        const bool star_body = s + 2 < code.size() && IsConsuming(code[s + 1].op) &&
                               code[s + 2].op == Opcode::kJump && code[s + 2].a == s;
        const bool plus_body = s > 0 && IsConsuming(code[s - 1].op);
        Loop loop;
        if ((star_body && split.a == s + 1) || (plus_body && split.a == s - 1)) {
            loop.kind = LoopKind::kGreedyScan, loop.body = split.a, loop.exit = split.b;
        } else if ((star_body && split.b == s + 1) || (plus_body && split.b == s - 1)) {
            loop.kind = LoopKind::kLazySkip, loop.body = split.b, loop.exit = split.a;
        } else {
            continue;
        }
        const CharClass body_units = AcceptedUnits(program, code[loop.body]);
        units.clear();
        if (!ContinuationStarts(program, loop.exit, units, open_end)) continue;
        CharClass starts(std::move(units));
        // A greedy loop gives a unit back usefully only when the continuation can start with it.
        if (loop.kind == LoopKind::kGreedyScan && starts.Intersects(body_units)) continue;
        if (loop.kind == LoopKind::kLazySkip) {
            std::vector<UnitRange> stops = body_units.Negated().ranges();
            stops.insert(stops.end(), starts.ranges().begin(), starts.ranges().end());
            loop.run = CharClass(std::move(stops)).Negated();
            const std::uint32_t first = FirstConsuming(program, loop.exit);
            const std::uint32_t second =
                first == Program::kNone ? Program::kNone : FirstConsuming(program, first + 1);
            if (second != Program::kNone) {
                loop.has_second = true;
                loop.body_units = body_units;
                loop.second = AcceptedUnits(program, code[second]);
            }
        } else {
            loop.run = body_units;
        }
        if (loop.scan_ranges.Assign(loop.run))
            loop.scan = Loop::Scan::kSpanEnd;
        else if (loop.scan_ranges.Assign(loop.run.Negated()))
            loop.scan = Loop::Scan::kFindStop;
        if (loop.has_second)
            loop.pair_scan =
                loop.exit_scan.Assign(body_units.Negated(), false, starts, loop.second) ||
                loop.exit_scan.Assign(body_units, true, starts, loop.second);
        plan->loops[s] = std::move(loop);
    }
    return plan;
}

SpanCaptures::SpanCaptures(const Program& program, bool open_end, bool memo_from_start)
    : program_(program),
      memo_from_start_(memo_from_start),
      plan_(open_end ? (program.line_plan ? program.line_plan : SpanCapturePlan::For(program, true))
                     : (program.span_plan ? program.span_plan : SpanCapturePlan::For(program))),
      values_(program.ValueCount(), -1) {
    stack_.reserve(64);
}

bool SpanCaptures::MatchAt(std::u16string_view subject, std::size_t start, std::size_t end_of_match,
                           std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(!plan_->open_end);
    return Run<false>(subject, start, end_of_match, slots) == Outcome::kFound;
}

SpanCaptures::Outcome SpanCaptures::MatchFrom(std::u16string_view subject, std::size_t start,
                                              std::size_t window_end,
                                              std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(plan_->open_end);
    return Run<true>(subject, start, window_end, slots);
}

// Steps a run without the visited set may take per unit it has reached so far (plus a few)
// before it is made again with the set: a run that keeps coming back over the same units gives
// up after about as much work as the memoised run will cost.
constexpr std::uint64_t kUnmemoisedStepsPerUnit = 4;
constexpr std::uint64_t kUnmemoisedStepsMin = 256;

template <bool kOpenEnd>
SpanCaptures::Outcome SpanCaptures::Run(std::u16string_view subject, std::size_t start,
                                        std::size_t end_of_window, std::span<std::int32_t> slots) {
    if (!memo_from_start_)
        if (const std::optional<Outcome> outcome =
                RunOnce<kOpenEnd, false>(subject, start, end_of_window, slots))
            return *outcome;
    return *RunOnce<kOpenEnd, true>(subject, start, end_of_window, slots);
}

// kOpenEnd: `end_of_window` bounds what is read, Match is accepted anywhere; otherwise it is the
// match's end and Match is accepted there only.
template <bool kOpenEnd, bool kMemo>
std::optional<SpanCaptures::Outcome> SpanCaptures::RunOnce(std::u16string_view subject,
                                                           std::size_t start,
                                                           std::size_t end_of_window,
                                                           std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(start <= end_of_window && end_of_window <= subject.size());
    const std::size_t lo = start, hi = end_of_window;
    if constexpr (kMemo) {
        const std::size_t words = std::size_t((VisitedBits(hi - lo) + 63) / 64);
        if (visited_.size() < words) visited_.resize(words);
        // Only the rows the previous run reached hold bits.
        // A known end: a row per state over the span, all cleared. An open end: a row per
        // position (position-major), only those the previous run reached cleared.
        std::fill_n(visited_.begin(), kOpenEnd ? std::min(dirty_words_, visited_.size()) : words,
                    0);
        dirty_words_ = 0;
    }
    const std::size_t width = hi - lo + 1;
    std::fill(values_.begin(), values_.end(), -1);
    stack_.clear();

    const Inst* const code = program_.code.data();
    const std::uint32_t* const memo_index = plan_->memo_index.data();
    const SpanCapturePlan::Loop* const loops = plan_->loops.data();
    const SpanCapturePlan::Branches* const branches = plan_->branches.data();
    std::uint64_t* const visited = visited_.data();
    const char16_t* const text = subject.data();
    const std::int32_t end = std::int32_t(hi);
    const std::int32_t n = std::int32_t(subject.size());
    const std::int32_t base = std::int32_t(lo);
    const std::size_t memo_count = plan_->memo_count;
    std::int32_t* const values = values_.data();
    // The furthest position reached: with the visited set, where a bit was set (what the next
    // run clears; open end only); without, where a path ended (positions only grow along a
    // path). And whether a path was cut short by the window's end (open end only).
    std::int32_t reach = base;
    bool cut = false;
    std::uint32_t pc = 0;
    std::int32_t pos = std::int32_t(start);
    std::uint64_t steps = 0;
    // Without the visited set: a path's end, noted as the furthest position reached.
    auto note_reach = [&] {
        if constexpr (!kMemo) reach = std::max(reach, std::min(pos, end));
    };
    auto finish = [&](Outcome outcome) {
        note_reach();
        steps_ += steps;
        if constexpr (kOpenEnd && kMemo)
            dirty_words_ = std::size_t((std::uint64_t(reach - base + 1) * memo_count + 63) / 64);
        last_extent_ = std::size_t(reach - base);
        if (kOpenEnd && cut && hi < subject.size()) return Outcome::kUnsure;
        return outcome;
    };

    // A value needs restoring only if a choice is left to resume; with none, failing ends the
    // attempt (deterministic stretches of the pattern push nothing).
    std::size_t choices = 0;
    // The lazy loop and position where the last lazy-loop scan stopped.
    std::uint32_t exit_pc = Program::kNone;
    std::int32_t exit_pos = -1;
    auto set_value = [&](std::uint32_t index, std::int32_t value) {
        if (choices) stack_.push_back(Frame{index | kRestoreBit, values[index]});
        values[index] = value;
    };

    for (;;) {
        ++steps;
        bool ok = true;
        // Without the visited set, the steps are checked where a path fails: between failures a
        // run only goes forward, and no loop comes back to a state without consuming.
        if constexpr (kMemo) {
            if (const std::uint32_t row = memo_index[pc]; row != Program::kNone) {
                const std::size_t bit = kOpenEnd
                                            ? std::size_t(pos - base) * memo_count + row
                                            : std::size_t(row) * width + std::size_t(pos - base);
                if constexpr (kOpenEnd) reach = std::max(reach, pos);
                std::uint64_t& word = visited[bit >> 6];
                const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
                ok = !(word & mask);
                word |= mask;
            }
        }
        if (ok) {
            const Inst& in = code[pc];
            switch (in.op) {
                case Opcode::kChar:
                    ok = pos < end && AcceptsUnit<Opcode::kChar>(program_, in, text[pos]);
                    if constexpr (kOpenEnd) cut = cut || pos >= end;
                    ++pos, ++pc;
                    break;
                case Opcode::kCharFold:
                    ok = pos < end && AcceptsUnit<Opcode::kCharFold>(program_, in, text[pos]);
                    if constexpr (kOpenEnd) cut = cut || pos >= end;
                    ++pos, ++pc;
                    break;
                case Opcode::kClass:
                    ok = pos < end && AcceptsUnit<Opcode::kClass>(program_, in, text[pos]);
                    if constexpr (kOpenEnd) cut = cut || pos >= end;
                    ++pos, ++pc;
                    break;
                case Opcode::kSplit: {
                    const SpanCapturePlan::Loop& loop = loops[pc];
                    if (loop.kind == LoopKind::kGreedyScan) {
                        const std::int32_t from = pos;
                        pos = std::int32_t(loop.RunEnd(text, std::size_t(pos), std::size_t(end)));
                        if constexpr (kOpenEnd) cut = cut || pos == end;
                        if (pos != from) {
                            pc = loop.exit;
                            break;
                        }
                    } else if (loop.kind == LoopKind::kLazySkip) {
                        // Where the continuation cannot start, the lazy loop can only go on.
                        // Entered anew at the exit its scan just found, a scan would stop at
                        // once: it is not run again.
                        const std::int32_t from = pos;
                        if (pc != exit_pc || pos != exit_pos)
                            pos = std::int32_t(
                                loop.LazyExit(text, std::size_t(pos), std::size_t(end)));
                        if constexpr (kOpenEnd) cut = cut || pos == end;
                        if (pos != from) {
                            // The same Split, entered anew further on: dispatched again for its
                            // visited bit there, or, without the visited set, at once.
                            exit_pc = pc;
                            exit_pos = pos;
                            if constexpr (kMemo) break;
                            ++steps;
                        }
                    }
                    if (pos < end) {
                        const SpanCapturePlan::Branches& next = branches[pc];
                        if (next.a_known && !next.a.Contains(text[pos])) {
                            pc = in.b;
                            break;
                        }
                        if (next.b_known && !next.b.Contains(text[pos])) {
                            pc = in.a;
                            break;
                        }
                    }
                    stack_.push_back(Frame{in.b, pos});
                    ++choices;
                    pc = in.a;
                    break;
                }
                case Opcode::kJump:
                    pc = in.a;
                    break;
                case Opcode::kGroupStart:
                    set_value(program_.PendingStart(in.a), pos);
                    ++pc;
                    break;
                case Opcode::kGroupEnd:
                    set_value(2 * in.a, values[program_.PendingStart(in.a)]);
                    set_value(2 * in.a + 1, pos);
                    ++pc;
                    break;
                case Opcode::kLineStart:
                case Opcode::kLineEnd:
                case Opcode::kLineStartMulti:
                case Opcode::kLineEndMulti:
                case Opcode::kWordBoundary:
                case Opcode::kNotWordBoundary:
                    ok = AssertionHolds(in.op, text, pos, n);
                    ++pc;
                    break;
                case Opcode::kMatch:
                    if (!kOpenEnd && pos != end) {
                        ok = false;
                        break;
                    }
                    slots[0] = std::int32_t(start);
                    slots[1] = pos;
                    std::copy(values + 2, values + slots.size(), slots.begin() + 2);
                    return finish(Outcome::kFound);
                default:
                    // Not a program the DFA accepts (keep the cases above in sync with
                    // LazyDfa::Supports): the strategy never sends one here.
                    VANTELLO_ENGINE_CHECK(false && "SpanCaptures runs DFA programs only");
                    ok = false;
                    break;
            }
        }
        if (ok) continue;
        if constexpr (!kMemo) {
            note_reach();
            if (steps >
                kUnmemoisedStepsPerUnit * std::uint64_t(reach - base + 1) + kUnmemoisedStepsMin) {
                steps_ += steps;
                return std::nullopt;
            }
        }
        // Backtrack: restore values until a choice is found.
        for (;;) {
            if (stack_.empty()) return finish(Outcome::kNoMatch);
            const Frame f = stack_.back();
            stack_.pop_back();
            if (f.target & kRestoreBit) {
                values[f.target & ~kRestoreBit] = f.value;
                continue;
            }
            --choices;
            pc = f.target;
            pos = f.value;
            break;
        }
    }
}

}  // namespace vantello::engine
