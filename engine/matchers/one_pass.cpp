#include "engine/matchers/one_pass.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/check.h"
#include "engine/matchers/lazy_dfa.h"
#include "engine/program/instruction.h"

namespace vantello::engine {

namespace {

// Units a loop state's skip tests one by one before it scans with vectors.
constexpr std::size_t kInlineSkip = 8;

// What a state knows of the unit before it: always the same kind (yes or no), or not (mixed).
enum class Known : std::uint8_t { kNo, kYes, kMixed };

Known Combine(Known so_far, bool now, bool first) {
    if (first) return now ? Known::kYes : Known::kNo;
    return so_far == (now ? Known::kYes : Known::kNo) ? so_far : Known::kMixed;
}

class Builder {
  public:
    Builder(const Program& program, OnePassPlan& plan) : program_(program), plan_(plan) {}

    bool Build() {
        if (!LazyDfa::Supports(program_)) return false;
        const std::set<std::uint32_t> bounds = ClassBoundaries(program_);
        representative_.push_back(0);
        for (const std::uint32_t bound : bounds) representative_.push_back(char16_t(bound));
        end_column_ = std::uint32_t(representative_.size());
        plan_.columns = end_column_ + 1;
        if (program_.SlotCount() >= 0xFFFF) return false;
        plan_.marks.push_back(OnePassPlan::kNone);
        plan_.mark_lists.push_back(0);
        plan_.first_marks.push_back(FirstMarks({}));
        list_ids_.emplace(std::vector<std::uint32_t>{}, 0);
        state_after_.assign(program_.code.size(), OnePassPlan::kNone);
        seen_.assign(program_.code.size(), 0);

        plan_.start_after_other = AddState(0, Known::kNo, Known::kNo);
        plan_.start_after_word = AddState(0, Known::kNo, Known::kYes);
        plan_.start_after_line = AddState(0, Known::kYes, Known::kNo);
        for (std::uint32_t s = 0; s < states_.size(); ++s) {
            if (std::size_t(s + 1) * plan_.columns > OnePassPlan::kMaxCells) return false;
            plan_.cells.resize(std::size_t(s + 1) * plan_.columns);
            for (std::uint32_t column = 0; column < plan_.columns; ++column)
                if (!FillCell(s, column)) return false;
        }
        // Classes are runs of units, each starting at its representative.
        plan_.class_of.resize(0x10000);
        for (std::uint32_t c = 0; c < end_column_; ++c) {
            const std::size_t to = c + 1 < end_column_ ? representative_[c + 1] : 0x10000;
            std::fill(plan_.class_of.begin() + representative_[c], plan_.class_of.begin() + to,
                      std::uint8_t(c));
        }
        FindSkips();
        // States as the offsets of their rows: the scan's next lookup needs no multiplication.
        for (OnePassPlan::Cell& cell : plan_.cells)
            if (cell.next != OnePassPlan::kNone) cell.next *= plan_.columns;
        plan_.start_after_other *= plan_.columns;
        plan_.start_after_word *= plan_.columns;
        plan_.start_after_line *= plan_.columns;
        return true;
    }

  private:
    // Fills skip_of_row and skips (before rows become offsets: `next` is still a state).
    void FindSkips() {
        plan_.skip_of_row.assign(plan_.cells.size(), 0);
        for (std::uint32_t s = 0; s < states_.size(); ++s) {
            UnitChoice exits;
            bool small = true;
            for (std::uint32_t c = 0; c < end_column_ && small; ++c) {
                const OnePassPlan::Cell& cell = plan_.cells[std::size_t(s) * plan_.columns + c];
                if (cell.next == s && cell.marks == 0 && cell.match == 0) continue;
                const std::uint32_t to = c + 1 < end_column_ ? representative_[c + 1] : 0x10000;
                for (std::uint32_t u = representative_[c]; u < to && small; ++u) {
                    small = exits.count < UnitChoice::kMaxUnits;
                    if (small) exits.units[exits.count++] = char16_t(u);
                }
            }
            if (!small || plan_.skips.size() >= 0xFFFE) continue;
            // A state that loops on nothing has nothing to skip.
            bool loops = false;
            for (std::uint32_t c = 0; c < end_column_ && !loops; ++c)
                loops = plan_.cells[std::size_t(s) * plan_.columns + c].next == s;
            if (!loops) continue;
            plan_.skips.push_back(exits);
            plan_.skip_of_row[std::size_t(s) * plan_.columns] = std::uint16_t(plan_.skips.size());
        }
    }

    struct State {
        std::uint32_t pc;
        Known prev_line, prev_word;
    };

    std::uint32_t AddState(std::uint32_t pc, Known prev_line, Known prev_word) {
        states_.push_back(State{pc, prev_line, prev_word});
        return std::uint32_t(states_.size() - 1);
    }

    // The state right after the consuming instruction at `pc`: what it knows of the unit before
    // it comes from the classes that instruction accepts.
    std::uint32_t StateAfter(std::uint32_t pc) {
        if (state_after_[pc] != OnePassPlan::kNone) return state_after_[pc];
        Known line = Known::kNo, word = Known::kNo;
        bool first = true;
        for (std::uint32_t c = 0; c < end_column_; ++c) {
            const char16_t unit = representative_[c];
            if (!Accepts(program_, program_.code[pc], unit)) continue;
            line = Combine(line, IsLineBreak(unit), first);
            word = Combine(word, IsWordUnit(unit), first);
            first = false;
        }
        return state_after_[pc] = AddState(pc + 1, line, word);
    }

    std::uint64_t FirstMarks(const std::vector<std::uint32_t>& path) const {
        const std::uint64_t scratch = program_.SlotCount();
        const std::uint64_t a = path.size() > 0 ? path[0] : scratch;
        const std::uint64_t b = path.size() > 1 ? path[1] : scratch;
        return a | b << 16 | (path.size() > 2 ? OnePassPlan::kMoreMarks : 0);
    }

    // The index of a list of group marks (deduplicated); false past the cell's 16 bits.
    bool Intern(const std::vector<std::uint32_t>& path, std::uint16_t& id) {
        const auto found = list_ids_.find(path);
        if (found != list_ids_.end()) {
            id = found->second;
            return true;
        }
        if (plan_.mark_lists.size() > 0xFFFE) return false;
        id = std::uint16_t(plan_.mark_lists.size());
        plan_.mark_lists.push_back(std::uint32_t(plan_.marks.size()));
        plan_.marks.insert(plan_.marks.end(), path.begin(), path.end());
        plan_.marks.push_back(OnePassPlan::kNone);
        plan_.first_marks.push_back(FirstMarks(path));
        plan_.max_marks = std::max(plan_.max_marks, std::uint32_t(path.size()));
        list_ids_.emplace(path, id);
        return true;
    }

    // Explores the closure of state `s` with the next unit in `column`, in the backtracker's
    // order; false when the program is not one-pass there.
    bool FillCell(std::uint32_t s, std::uint32_t column) {
        const State state = states_[s];
        OnePassPlan::Cell cell;
        const bool at_end = column == end_column_;
        const char16_t unit = at_end ? 0 : representative_[column];
        const bool next_line = at_end || IsLineBreak(unit);
        const bool next_word = !at_end && IsWordUnit(unit);
        ++stamp_;
        path_.clear();
        pending_.assign(1, {state.pc, 0});
        while (!pending_.empty()) {
            auto [pc, length] = pending_.back();
            pending_.pop_back();
            path_.resize(length);
            for (bool go_on = true; go_on;) {
                if (seen_[pc] == stamp_) break;  // an earlier path from here failed or claimed it
                seen_[pc] = stamp_;
                if (++build_steps_ > OnePassPlan::kMaxBuildSteps) return false;
                const Inst& in = program_.code[pc];
                go_on = false;
                switch (in.op) {
                    case Opcode::kChar:
                    case Opcode::kCharFold:
                    case Opcode::kClass:
                        if (!at_end && Accepts(program_, in, unit)) {
                            if (cell.next != OnePassPlan::kNone) return false;  // a real choice
                            if (!Intern(path_, cell.marks)) return false;
                            cell.next = StateAfter(pc);
                        }
                        break;
                    case Opcode::kSplit:
                        pending_.emplace_back(in.b, std::uint32_t(path_.size()));
                        pc = in.a;
                        go_on = true;
                        break;
                    case Opcode::kJump:
                        pc = in.a;
                        go_on = true;
                        break;
                    case Opcode::kGroupStart:
                    case Opcode::kGroupEnd:
                        path_.push_back(2 * in.a + (in.op == Opcode::kGroupEnd ? 1 : 0));
                        ++pc;
                        go_on = true;
                        break;
                    case Opcode::kLineStartMulti:
                        if (state.prev_line == Known::kMixed) return false;
                        go_on = state.prev_line == Known::kYes;
                        ++pc;
                        break;
                    case Opcode::kLineEndMulti:
                        go_on = next_line;
                        ++pc;
                        break;
                    case Opcode::kWordBoundary:
                    case Opcode::kNotWordBoundary:
                        if (state.prev_word == Known::kMixed) return false;
                        go_on = ((state.prev_word == Known::kYes) != next_word) ==
                                (in.op == Opcode::kWordBoundary);
                        ++pc;
                        break;
                    case Opcode::kMatch: {
                        // The backtracker stops at the first Match it reaches: nothing after it
                        // in this closure is ever tried.
                        std::uint16_t marks = 0;
                        if (!Intern(path_, marks)) return false;
                        cell.match = std::uint16_t(marks + 1);
                        pending_.clear();
                        break;
                    }
                    default:
                        return false;
                }
            }
        }
        plan_.cells[std::size_t(s) * plan_.columns + column] = cell;
        return true;
    }

    const Program& program_;
    OnePassPlan& plan_;
    std::vector<char16_t> representative_;  // per class: its first unit
    std::uint32_t end_column_ = 0;
    std::vector<State> states_;
    std::vector<std::uint32_t> state_after_;  // per consuming pc: the state after it, or kNone
    std::map<std::vector<std::uint32_t>, std::uint16_t> list_ids_;
    std::vector<std::uint32_t> seen_;  // per pc: the stamp of the last closure that reached it
    std::uint32_t stamp_ = 0;
    std::uint64_t build_steps_ = 0;    // instructions visited by all closures so far
    std::vector<std::uint32_t> path_;  // the group marks along the path being explored
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending_;  // (pc, path length)
};

}  // namespace

std::shared_ptr<const OnePassPlan> OnePassPlan::For(const Program& program) {
    auto plan = std::make_shared<OnePassPlan>();
    Builder builder(program, *plan);
    if (!builder.Build()) return nullptr;
    return plan;
}

OnePass::OnePass(const Program& program, std::shared_ptr<const OnePassPlan> plan)
    : program_(program),
      plan_(std::move(plan)),
      values_(program.SlotCount() + 1, -1) {  // the slots, then the scratch slot
    VANTELLO_ENGINE_CHECK(plan_ != nullptr);
}

// Inlined in the scan: group marks come every few units in capture-heavy patterns.
inline void OnePass::ApplyMarks(std::uint32_t list, std::int32_t pos, std::int32_t* values) const {
    for (const std::uint32_t* slot = plan_->marks.data() + plan_->mark_lists[list];
         *slot != OnePassPlan::kNone; ++slot)
        values[*slot] = pos;
}

OnePass::Outcome OnePass::MatchFrom(std::u16string_view subject, std::size_t start,
                                    std::size_t window_end, std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(start <= window_end && window_end <= subject.size() &&
                          slots.size() == program_.SlotCount());
    const OnePassPlan& plan = *plan_;
    const char16_t* const text = subject.data();
    const std::size_t n = subject.size();
    const std::uint32_t columns = plan.columns;
    const std::uint32_t end_column = columns - 1;
    const std::uint8_t* const class_of = plan.class_of.data();
    const OnePassPlan::Cell* const cells = plan.cells.data();
    const std::uint64_t* const first_marks = plan.first_marks.data();
    std::int32_t* const values = values_.data();
    std::fill(values_.begin(), values_.end(), -1);

    std::uint32_t state = plan.start_after_line;
    if (start > 0 && !IsLineBreak(text[start - 1]))
        state = IsWordUnit(text[start - 1]) ? plan.start_after_word : plan.start_after_other;
    std::size_t pos = start;
    const std::int32_t* found = nullptr;  // the values of the match, once known
    std::size_t match_end = 0;
    bool unsure = false;
    for (;;) {
        std::uint32_t column = end_column;
        if (pos < window_end) {
            column = class_of[text[pos]];
        } else if (pos < n) {
            unsure = true;
            break;
        }
        const OnePassPlan::Cell& cell = cells[state + column];
        if (cell.match) {
            // A match the scan may go on past: its values, to fall back to, go straight into the
            // caller's slots (a later match overwrites them).
            std::int32_t* const into = cell.next == OnePassPlan::kNone ? values : slots.data();
            if (into != values) std::copy(values, values + slots.size(), into);
            ApplyMarks(cell.match - 1u, std::int32_t(pos), into);
            found = into;
            match_end = pos;
        }
        if (cell.next == OnePassPlan::kNone) break;
        {
            const std::uint64_t first = first_marks[cell.marks];
            values[first & 0xFFFF] = std::int32_t(pos);
            values[(first >> 16) & 0xFFFF] = std::int32_t(pos);
            if (first & OnePassPlan::kMoreMarks) ApplyMarks(cell.marks, std::int32_t(pos), values);
        }
        ++pos;
        if (cell.next == state && plan.skip_of_row[state] != 0) {
            // Looping in a state with few exit units: every unit before the next of them keeps
            // the state, with no marks and no match. Most runs are short (fields of a few
            // units): the next few units are tested here before a vector scan is set up.
            const UnitChoice& exits = plan.skips[plan.skip_of_row[state] - 1u];
            const std::size_t near_end = std::min(window_end, pos + kInlineSkip);
            while (pos < near_end && !exits.Accepts(text[pos])) ++pos;
            if (pos == near_end && pos < window_end) {
                const std::size_t exit =
                    exits.count == 0
                        ? kNotFound
                        : FindAnyUnit(subject.substr(0, window_end), pos,
                                      std::span<const char16_t>(exits.units, exits.count));
                pos = exit == kNotFound ? window_end : exit;
            }
        }
        state = cell.next;
    }
    steps_ += pos - start + 1;
    last_extent_ = pos - start;
    if (unsure) return Outcome::kUnsure;
    if (!found) return Outcome::kNoMatch;
    if (found == values) std::copy(found + 2, found + slots.size(), slots.begin() + 2);
    slots[0] = std::int32_t(start);
    slots[1] = std::int32_t(match_end);
    return Outcome::kFound;
}

}  // namespace vantello::engine
