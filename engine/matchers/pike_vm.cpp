// Pike VM: all threads advance together one code unit at a time, in priority order, so the first
// thread to reach Match is the match a backtracker would find. Two threads in the same state at
// the same position have the same future (no backreferences here), so only the first, higher-
// priority one is kept. A state is (pc, context depth) exactly as in backtrack.cpp: the number of
// innermost check regions whose iteration has consumed nothing yet.
//
// The epsilon closure is a depth-first walk on an explicit stack that also carries the undo
// entries of the values it changes, so siblings see the values of their own path.
#include "engine/matchers/pike_vm.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/matchers/lookahead_table.h"
#include "engine/program/instruction.h"

namespace vantello::engine {

// Thread lists and scratch space of one nesting level (0: the search, 1..: lookahead bodies).
struct PikeVm::Level {
    struct List {
        std::vector<std::uint32_t> pcs;
        std::vector<std::int32_t> values;  // one row of ValueCount() per thread
        std::size_t size = 0;
    };
    struct Entry {
        bool restore;
        std::uint32_t pc_or_index;
        std::int32_t value;
    };
    List lists[2];
    std::vector<std::uint32_t> seen;  // generation stamp per key
    std::uint32_t generation = 0;
    std::vector<Entry> stack;
    std::vector<std::int32_t> cur;
    std::vector<std::int32_t> look_result;
};

bool PikeVm::Supports(const Program& program) {
    return !program.has_backrefs && !program.has_counters() &&
           program.lookahead_depth <= kMaxPikeLookaheadDepth &&
           program.max_region_depth <= kMaxContextDepth;
}

PikeVm::PikeVm(const Program& program, std::u16string_view subject, LookaheadTable* lookaheads)
    : program_(program),
      subject_(subject),
      lookaheads_(lookaheads && lookaheads->usable() ? lookaheads : nullptr) {
    key_base_.resize(program.code.size());
    for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
        key_base_[pc] = key_count_;
        key_count_ += program.RegionDepth(pc) + 1;
    }
}

PikeVm::~PikeVm() = default;

PikeVm::Level& PikeVm::LevelAt(std::uint32_t depth) {
    while (levels_.size() <= depth) {
        auto level = std::make_unique<Level>();
        level->seen.assign(key_count_, 0);
        level->cur.resize(program_.ValueCount());
        level->look_result.resize(program_.ValueCount());
        levels_.push_back(std::move(level));
    }
    return *levels_[depth];
}

bool PikeVm::Search(std::size_t from, std::span<std::int32_t> slots,
                    const std::function<std::size_t(std::size_t)>& next_candidate) {
    std::vector<std::int32_t> initial(program_.ValueCount(), -1);
    std::vector<std::int32_t> result(program_.ValueCount(), -1);
    if (!Run(0, 0, from, false, initial, result, &next_candidate)) return false;
    std::copy_n(result.begin(), slots.size(), slots.begin());
    return true;
}

bool PikeVm::Run(std::uint32_t depth, std::uint32_t entry, std::size_t from, bool anchored,
                 std::span<const std::int32_t> initial, std::span<std::int32_t> result,
                 const std::function<std::size_t(std::size_t)>* next_candidate) {
    const std::size_t width = program_.ValueCount();
    const std::int32_t n = std::int32_t(subject_.size());
    const char16_t* const text = subject_.data();
    bool matched = false;

    // Adds the closure of `pc` at `pos`, starting from `values`, to `list`.
    auto add_closure = [&](Level& level, Level::List& list, std::uint32_t start_pc,
                           std::int32_t pos, std::span<const std::int32_t> values) {
        std::copy(values.begin(), values.end(), level.cur.begin());
        auto& cur = level.cur;
        auto& stack = level.stack;
        stack.clear();
        stack.push_back({false, start_pc, 0});
        auto set = [&](std::uint32_t index, std::int32_t value) {
            stack.push_back({true, index, cur[index]});
            cur[index] = value;
        };
        while (!stack.empty()) {
            const Level::Entry e = stack.back();
            stack.pop_back();
            if (e.restore) {
                cur[e.pc_or_index] = e.value;
                continue;
            }
            const std::uint32_t pc = e.pc_or_index;
            ++steps_;
            const std::uint32_t key =
                key_base_[pc] + program_.ContextDepth(pc, pos, cur.data(), kMaxContextDepth);
            if (level.seen[key] == level.generation) continue;
            level.seen[key] = level.generation;
            const Inst& in = program_.code[pc];
            bool pass = true;
            switch (in.op) {
                case Opcode::kChar:
                case Opcode::kCharFold:
                case Opcode::kClass:
                case Opcode::kMatch:
                case Opcode::kLookEnd: {
                    const std::size_t row = list.size++;
                    if (list.pcs.size() < list.size) {
                        list.pcs.resize(list.size);
                        list.values.resize(list.size * width);
                    }
                    list.pcs[row] = pc;
                    std::copy(cur.begin(), cur.end(),
                              list.values.begin() + std::ptrdiff_t(row * width));
                    continue;
                }
                case Opcode::kSplit:
                    stack.push_back({false, in.b, 0});
                    stack.push_back({false, in.a, 0});
                    continue;
                case Opcode::kJump:
                    stack.push_back({false, in.a, 0});
                    continue;
                case Opcode::kGroupStart:
                    set(program_.PendingStart(in.a), pos);
                    break;
                case Opcode::kGroupEnd:
                    set(2 * in.a, cur[program_.PendingStart(in.a)]);
                    set(2 * in.a + 1, pos);
                    break;
                case Opcode::kSetMark:
                    set(program_.Register(in.a), pos);
                    break;
                case Opcode::kCheckProgress:
                    pass = cur[program_.Register(in.a)] != pos;
                    break;
                case Opcode::kLineStart:
                case Opcode::kLineEnd:
                case Opcode::kLineStartMulti:
                case Opcode::kLineEndMulti:
                case Opcode::kWordBoundary:
                case Opcode::kNotWordBoundary:
                    pass = AssertionHolds(in.op, text, pos, n);
                    break;
                case Opcode::kLookStart: {
                    // The table gives the outcome; a nested search runs only for the captures
                    // of a positive body, and only where it is known to succeed.
                    bool found = true;
                    if (lookaheads_) {
                        found = lookaheads_->BodyMatches(pc, std::size_t(pos));
                        if (!found || !lookaheads_->NeedsCaptures(pc)) {
                            if (found == (in.a == 1)) stack.push_back({false, in.b, 0});
                            continue;
                        }
                    }
                    Level& inner = LevelAt(depth + 1);
                    // LevelAt may have grown levels_, but Level objects do not move.
                    found = Run(depth + 1, pc + 1, std::size_t(pos), true, cur, inner.look_result,
                                nullptr);
                    if (found != (in.a == 1)) continue;
                    if (found)
                        for (std::size_t i = 0; i < width; ++i)
                            if (inner.look_result[i] != cur[i])
                                set(std::uint32_t(i), inner.look_result[i]);
                    stack.push_back({false, in.b, 0});
                    continue;
                }
                case Opcode::kBackRef:
                case Opcode::kBackRefFold:
                case Opcode::kCounterReset:
                case Opcode::kCounterBelowMax:
                case Opcode::kCounterAtLeastMin:
                case Opcode::kCounterIncrement:
                case Opcode::kCounterCheckProgress:
                    // Never given to this matcher (Supports).
                    VANTELLO_ENGINE_CHECK(false && "backreference or counter in the Pike VM");
                    pass = false;
                    break;
            }
            if (pass) stack.push_back({false, pc + 1, 0});
        }
    };

    Level& level = LevelAt(depth);
    Level::List* clist = &level.lists[0];
    Level::List* nlist = &level.lists[1];
    clist->size = nlist->size = 0;
    std::vector<std::int32_t> start_values(initial.begin(), initial.end());

    // One generation of the visited stamps per position: the closures that build the threads
    // of a position (from the previous step, then the new start thread) share it.
    ++level.generation;
    for (std::size_t pos = from;; ++pos) {
        if (!matched && clist->size == 0 && !anchored && pos > from && next_candidate) {
            const std::size_t next = (*next_candidate)(pos);
            if (next == std::u16string_view::npos) break;
            if (next != pos) ++level.generation;
            pos = next;
        }
        if (!matched && (!anchored || pos == from)) {
            // A new thread starting here, below every thread already alive.
            if (depth == 0) start_values[0] = std::int32_t(pos);
            add_closure(level, *clist, entry, std::int32_t(pos), start_values);
        }
        ++level.generation;
        if (clist->size == 0) {
            if (matched || anchored || pos >= subject_.size()) break;
            continue;  // nothing alive: the next position starts afresh
        }
        nlist->size = 0;
        for (std::size_t t = 0; t < clist->size; ++t) {
            ++steps_;
            const std::uint32_t pc = clist->pcs[t];
            std::span<const std::int32_t> row(clist->values.data() + t * width, width);
            const Inst& in = program_.code[pc];
            if (in.op == Opcode::kMatch || in.op == Opcode::kLookEnd) {
                std::copy(row.begin(), row.end(), result.begin());
                if (depth == 0) result[1] = std::int32_t(pos);
                matched = true;
                break;  // lower-priority threads can only give less preferred matches
            }
            if (pos >= subject_.size()) continue;
            const char16_t u = text[pos];
            if (Accepts(program_, in, u))
                add_closure(level, *nlist, pc + 1, std::int32_t(pos + 1), row);
        }
        std::swap(clist, nlist);
        if (pos >= subject_.size()) break;
    }
    return matched;
}

}  // namespace vantello::engine
