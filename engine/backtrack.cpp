// The backtracker executes the program depth-first. Its stack holds four kinds of frames:
//   choice      (pc, position) to resume when the current path fails;
//   undo        (value index, old value) to restore a capture or loop register;
//   visited     (memo slot, position) of a state entered on the current path;
//   lookahead   barrier (continuation pc, position) of a running lookahead body.
//
// Linear time without backreferences. A state is (pc, position, context). Without
// backreferences the captures never influence success, so whether a state can reach Match (or,
// inside a lookahead body, that body's LookEnd) depends only on:
//   - pc and position;
//   - for every check region (a loop iteration whose emptiness is tested, see compiler.cpp) that
//     contains pc, whether the iteration has consumed nothing yet, i.e. register == position.
//     Registers of enclosing regions were set earlier on the same path, and positions never
//     decrease along a path at one lookahead level, so outer registers <= inner registers <=
//     position: the equalities hold for the k innermost regions and fail for the rest, and k
//     (0..depth) is the whole context. A CheckProgress whose register is below the position
//     always passes, whatever the register's exact value.
//   - nothing about the loops outside a lookahead body, for states inside it (the body ends at
//     its own LookEnd, and the compiler starts its region chain afresh there).
// Hence once a state has been entered and its whole subtree explored without success, entering
// it again must fail too, from any start position: the visited bit records that. A state still
// on the current path when success is reached did succeed; at that moment (LookEnd of a body, or
// Match) its visited frames are still on the stack and their bits are cleared, so the set only
// ever holds failed states and can be reused by later attempts and searches.
// Only the instructions that can be reached in more than one way are memoised (compiler.cpp,
// LayOutMemo); with at most one entry per (memo slot, position) the work is
// O(program size x subject length). Lookaheads are decided by a LookaheadTable (one right-to-left
// pass, lookahead_table.cpp) instead of running their bodies: a body that succeeds would
// otherwise be re-explored at every position it is tried from, up to its length each time. Only
// a positive lookahead with capturing groups still runs its body, where the table says it
// succeeds, to find its captures; such a body can still cost up to its match length per start.
//
// With backreferences the captures matter and nothing is memoised; a step budget bounds the work.
#include "engine/backtrack.h"

#include <cstdlib>
#include <new>

#include "engine/canonicalize.h"
#include "engine/char_class.h"
#include "engine/lookahead_table.h"
#include "engine/regex.h"

namespace vantello::engine {

void Backtracker::FreeDeleter::operator()(std::uint64_t* p) const noexcept { std::free(p); }

std::uint64_t Backtracker::MemoBits(const Program& program, std::size_t subject_length) {
    return std::uint64_t(program.memo_slots) * (std::uint64_t(subject_length) + 1);
}

Backtracker::Backtracker(const Program& program, std::u16string_view subject, bool memoise,
                         std::uint64_t step_budget, LookaheadTable* lookaheads)
    : program_(program),
      subject_(subject),
      lookaheads_(lookaheads && lookaheads->usable() ? lookaheads : nullptr),
      length_(std::int32_t(subject.size())),
      step_budget_(step_budget),
      values_(program.ValueCount(), -1) {
    if (memoise) {
        const std::uint64_t words = (MemoBits(program, subject.size()) + 63) / 64;
        // calloc: large zeroed blocks come straight from fresh pages, no clearing pass.
        visited_.reset(static_cast<std::uint64_t*>(std::calloc(words ? words : 1, sizeof(std::uint64_t))));
        if (!visited_) throw std::bad_alloc();
    }
    stack_.reserve(64);
}

Backtracker::~Backtracker() = default;

void Backtracker::SetValue(std::uint32_t index, std::int32_t value) {
    stack_.push_back(MakeFrame(kUndo, index, values_[index]));
    values_[index] = value;
}

// Marks the state visited; false when it was already (it is known to fail).
bool Backtracker::EnterState(std::uint32_t pc, std::int32_t pos) {
    std::uint32_t slot = program_.memo_base[pc];
    std::uint32_t k = 0;
    for (std::uint32_t r = program_.region_of[pc]; r != Program::kNone; r = program_.regions[r].parent) {
        if (values_[program_.Register(program_.regions[r].reg)] != pos) break;
        if (++k > kMaxContextDepth) return true;  // context too deep to key: not memoised
    }
    slot += k;
    const std::uint64_t bit = std::uint64_t(slot) * (std::uint64_t(length_) + 1) + std::uint64_t(pos);
    std::uint64_t& word = visited_[bit >> 6];
    const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
    if (word & mask) return false;
    word |= mask;
    stack_.push_back(MakeFrame(kVisited, slot, pos));
    return true;
}

void Backtracker::Unmark(Frame visited) {
    const std::uint64_t bit =
        std::uint64_t(PayloadOf(visited)) * (std::uint64_t(length_) + 1) + std::uint64_t(visited.pos);
    visited_[bit >> 6] &= ~(std::uint64_t(1) << (bit & 63));
}

bool Backtracker::BackRefMatches(std::uint32_t group, bool fold, std::int32_t& pos) const {
    const std::int32_t begin = values_[2 * group];
    const std::int32_t end = values_[2 * group + 1];
    if (begin < 0 || end < 0) return true;  // nothing captured yet: matches the empty string
    const std::int32_t len = end - begin;
    if (len > length_ - pos) return false;
    for (std::int32_t i = 0; i < len; ++i) {
        const char16_t a = subject_[std::size_t(begin + i)];
        const char16_t b = subject_[std::size_t(pos + i)];
        if (a != b && (!fold || Canonicalize(a) != Canonicalize(b))) return false;
    }
    pos += len;
    return true;
}

// A lookahead body reached its end. Its untried alternatives are dropped (lookaheads are atomic)
// and the states on its successful path are unmarked. (?= ) keeps the captures (their undo frames
// move down over the barrier) and continues after the lookahead; (?! ) undoes them and fails.
bool Backtracker::LookEnd(std::uint32_t& pc, std::int32_t& pos) {
    std::size_t barrier = stack_.size();
    while (true) {
        const Kind k = KindOf(stack_[--barrier]);
        if (k == kLookPositive || k == kLookNegative) break;
    }
    const Frame look = stack_[barrier];
    if (KindOf(look) == kLookPositive) {
        std::size_t out = barrier;
        for (std::size_t i = barrier + 1; i < stack_.size(); ++i) {
            const Frame f = stack_[i];
            if (KindOf(f) == kUndo) {
                stack_[out++] = f;
            } else if (KindOf(f) == kVisited) {
                Unmark(f);
            }
        }
        stack_.resize(out);
        pc = PayloadOf(look);
        pos = look.pos;
        return true;
    }
    for (std::size_t i = stack_.size(); i-- > barrier + 1;) {
        const Frame f = stack_[i];
        if (KindOf(f) == kUndo) {
            values_[PayloadOf(f)] = f.pos;
        } else if (KindOf(f) == kVisited) {
            Unmark(f);
        }
    }
    stack_.resize(barrier);
    return false;
}

// Pops frames until a path to resume is found; false when none is left.
bool Backtracker::Backtrack(std::uint32_t& pc, std::int32_t& pos) {
    while (!stack_.empty()) {
        const Frame f = stack_.back();
        stack_.pop_back();
        switch (KindOf(f)) {
            case kChoice:
                pc = PayloadOf(f);
                pos = f.pos;
                return true;
            case kUndo: values_[PayloadOf(f)] = f.pos; break;
            case kVisited: break;       // fully explored without success: stays marked
            case kLookPositive: break;  // the body cannot match: (?= ) fails
            case kLookNegative:         // the body cannot match: (?! ) holds
                pc = PayloadOf(f);
                pos = f.pos;
                return true;
        }
    }
    return false;
}

bool Backtracker::MatchAt(std::uint32_t start, std::span<std::int32_t> slots) {
    if (dirty_values_) {
        std::fill(values_.begin(), values_.end(), -1);
        dirty_values_ = false;
    }
    stack_.clear();
    const Inst* const code = program_.code.data();
    const char16_t* const text = subject_.data();
    const std::int32_t n = length_;
    const bool memoise = visited_ != nullptr;
    std::uint32_t pc = 0;
    std::int32_t pos = std::int32_t(start);

    for (;;) {
        if (++steps_ > step_budget_) throw Error(kErrTooComplex);
        bool ok = true;
        if (memoise && program_.memo_base[pc] != Program::kNone) ok = EnterState(pc, pos);
        if (ok) {
            const Inst& in = code[pc];
            switch (in.op) {
                case Opcode::kChar:
                    ok = pos < n && text[pos] == in.a;
                    ++pos, ++pc;
                    break;
                case Opcode::kCharFold:
                    ok = pos < n && Canonicalize(text[pos]) == in.a;
                    ++pos, ++pc;
                    break;
                case Opcode::kClass:
                    ok = pos < n && program_.classes[in.a].Contains(text[pos]);
                    ++pos, ++pc;
                    break;
                case Opcode::kSplit:
                    stack_.push_back(MakeFrame(kChoice, in.b, pos));
                    pc = in.a;
                    break;
                case Opcode::kJump: pc = in.a; break;
                case Opcode::kGroupStart:
                    // Undone on backtracking too: a failed later iteration must not leave its
                    // start behind for an earlier iteration's GroupEnd.
                    SetValue(program_.PendingStart(in.a), pos);
                    ++pc;
                    break;
                case Opcode::kGroupEnd:
                    SetValue(2 * in.a, values_[program_.PendingStart(in.a)]);
                    SetValue(2 * in.a + 1, pos);
                    ++pc;
                    break;
                case Opcode::kSetMark:
                    SetValue(program_.Register(in.a), pos);
                    ++pc;
                    break;
                case Opcode::kCheckProgress:
                    ok = values_[program_.Register(in.a)] != pos;
                    ++pc;
                    break;
                case Opcode::kLineStart:
                    ok = pos == 0;
                    ++pc;
                    break;
                case Opcode::kLineEnd:
                    ok = pos == n;
                    ++pc;
                    break;
                case Opcode::kLineStartMulti:
                    ok = pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
                    ++pc;
                    break;
                case Opcode::kLineEndMulti:
                    ok = pos == n || text[pos] == '\n' || text[pos] == '\r';
                    ++pc;
                    break;
                case Opcode::kWordBoundary:
                case Opcode::kNotWordBoundary: {
                    const bool before = pos > 0 && IsWordUnit(text[pos - 1]);
                    const bool after = pos < n && IsWordUnit(text[pos]);
                    ok = (before != after) == (in.op == Opcode::kWordBoundary);
                    ++pc;
                    break;
                }
                case Opcode::kBackRef:
                case Opcode::kBackRefFold:
                    ok = BackRefMatches(in.a, in.op == Opcode::kBackRefFold, pos);
                    ++pc;
                    break;
                case Opcode::kLookStart:
                    if (lookaheads_) {
                        // The table knows the outcome; the body runs only when its captures
                        // are needed, and then only where it is known to succeed.
                        const bool body = lookaheads_->BodyMatches(pc, std::size_t(pos));
                        if (!lookaheads_->NeedsCaptures(pc) || !body) {
                            ok = body == (in.a == 1);
                            pc = in.b;
                            break;
                        }
                    }
                    stack_.push_back(MakeFrame(in.a ? kLookPositive : kLookNegative, in.b, pos));
                    ++pc;
                    break;
                case Opcode::kLookEnd: ok = LookEnd(pc, pos); break;
                case Opcode::kMatch: {
                    slots[0] = std::int32_t(start);
                    slots[1] = pos;
                    for (std::size_t i = 2; i < slots.size(); ++i) slots[i] = values_[i];
                    // The states still on the stack lie on the successful path: unmark them.
                    if (memoise)
                        for (const Frame f : stack_)
                            if (KindOf(f) == kVisited) Unmark(f);
                    stack_.clear();
                    dirty_values_ = true;
                    return true;
                }
            }
        }
        if (!ok && !Backtrack(pc, pos)) return false;
    }
}

}  // namespace vantello::engine
