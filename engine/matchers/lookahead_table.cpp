// One right-to-left pass over the subject decides every lookahead at every position.
//
// Why this is exact. Without backreferences, whether a lookahead's body matches at a position
// depends on the body and the text from that position on only (captures never decide success,
// and the compiler starts the body's loop regions afresh). The ES3 rule that ends a loop on an
// empty iteration (CheckProgress) prunes paths but never changes whether one exists: an accepting
// path with an empty iteration stays accepting without that iteration. So the body matches at p
// exactly when its instruction graph has a path from its entry to its LookEnd reading the text
// from p, with each assertion holding where it is passed and each nested lookahead deciding as
// the table says at that position.
//
// How. good(pc, p): from instruction pc at position p the body's LookEnd can be reached. For
// p = n down to 0, and for the lookaheads innermost first (an outer body asks about an inner
// lookahead at the same position): the LookEnd is good, a consuming instruction is good when it
// accepts text[p] and its successor was good at p + 1; goodness then spreads backwards along
// the epsilon edges (Split, Jump, group and loop bookkeeping, assertions that hold at p, nested
// lookaheads that decide to go on at p). Each instruction is visited at most once per position
// and lookahead: O(body size x subject length) work, one bit per (lookahead, position) kept.
#include "engine/matchers/lookahead_table.h"

#include <bit>

#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"

namespace vantello::engine {

LookaheadTable::LookaheadTable(const Program& program, std::u16string_view subject)
    : program_(program), subject_(subject) {
    if (!program.has_lookahead || program.has_backrefs) return;
    const std::size_t size = program.code.size();
    index_of_.assign(size, Program::kNone);
    needs_captures_.assign(size, 0);
    // Innermost first, which is the order the pass needs.
    for (const LookaheadBody& body : LookaheadBodies(program)) {
        index_of_[body.start] = std::uint32_t(looks_.size());
        looks_.push_back(Look{body.start, body.end, {}});
    }
    // Consuming instructions of each body's own level (not inside a nested body), and whether a
    // positive body holds capturing groups.
    for (Look& look : looks_) {
        for (std::uint32_t pc = look.start + 1; pc < look.end; ++pc) {
            const Inst& in = program.code[pc];
            if (in.op == Opcode::kLookStart) {
                pc = program.code[pc].b - 1;  // skip the nested body
                continue;
            }
            if (IsConsuming(in.op)) look.consuming.push_back(pc);
        }
        bool groups = false;
        for (std::uint32_t pc = look.start + 1; pc < look.end && !groups; ++pc)
            groups = program.code[pc].op == Opcode::kGroupStart;
        needs_captures_[look.start] = program.code[look.start].a == 1 && groups;
    }
    const std::uint64_t bits = std::uint64_t(looks_.size()) * (std::uint64_t(subject.size()) + 1);
    usable_ = bits <= kMaxLookaheadTableBits;
}

namespace {

// A body of at most 64 instructions (its own level, up to its LookEnd) whose good set at a
// position fits one word: bit i stands for instruction start + 1 + i. Moving one position left
// is then a shift and a mask per unit, and the epsilon edges are precomputed closures.
struct SmallBody {
    std::uint32_t base = 0;    // pc of bit 0 (the body's entry)
    std::uint64_t at_end = 0;  // good everywhere: the LookEnd and what reaches it for free
    std::vector<std::uint64_t> closure;    // per bit: the bits that reach it by free epsilon edges
    std::uint64_t ascii[128] = {};         // per unit below 128: the consuming bits that accept it
    std::vector<std::uint32_t> consuming;  // for the other units
    // Assertions and nested lookaheads: their edge holds only at some positions.
    std::vector<std::uint32_t> conditional;  // pcs
    std::vector<std::uint64_t> target;  // per conditional: bit of the instruction it goes on to
};

// The consuming bits of the body that accept `u`.
std::uint64_t AcceptingBits(const Program& p, const SmallBody& body, char16_t u) {
    if (u < 128) return body.ascii[u];
    std::uint64_t accepting = 0;
    for (const std::uint32_t pc : body.consuming)
        if (Accepts(p, p.code[pc], u)) accepting |= std::uint64_t(1) << (pc - body.base);
    return accepting;
}

// The word form of the body [start + 1, end]; false when it does not fit.
bool MakeSmallBody(const Program& p, std::uint32_t start, std::uint32_t end, SmallBody& body) {
    const std::uint32_t width = end - start;  // entry .. LookEnd
    if (width > 64) return false;
    body.base = start + 1;
    auto bit = [&](std::uint32_t pc) { return std::uint64_t(1) << (pc - body.base); };
    std::vector<std::uint64_t> free_preds(width, 0);  // per bit: free epsilon predecessors
    for (std::uint32_t pc = start + 1; pc < end; ++pc) {
        const Inst& in = p.code[pc];
        if (IsConsuming(in.op)) {
            body.consuming.push_back(pc);
        } else if (IsAssertion(in.op) || in.op == Opcode::kLookStart) {
            body.conditional.push_back(pc);
            ForEachEpsilonSuccessor(p, pc,
                                    [&](std::uint32_t to) { body.target.push_back(bit(to)); });
            if (in.op == Opcode::kLookStart)
                pc = in.b - 1;  // the nested body is a level of its own
        } else if (in.op == Opcode::kSplit || in.op == Opcode::kJump ||
                   in.op == Opcode::kGroupStart || in.op == Opcode::kGroupEnd ||
                   in.op == Opcode::kSetMark || in.op == Opcode::kCheckProgress) {
            ForEachEpsilonSuccessor(
                p, pc, [&](std::uint32_t to) { free_preds[to - body.base] |= bit(pc); });
        } else {
            return false;
        }
    }
    body.closure.assign(width, 0);
    for (std::uint32_t i = 0; i < width; ++i) {
        std::uint64_t reach = std::uint64_t(1) << i, frontier = reach;
        while (frontier) {
            std::uint64_t next = 0;
            for (std::uint64_t f = frontier; f; f &= f - 1) next |= free_preds[std::countr_zero(f)];
            frontier = next & ~reach;
            reach |= next;
        }
        body.closure[i] = reach;
    }
    body.at_end = body.closure[width - 1];
    for (const std::uint32_t pc : body.consuming)
        for (char16_t u = 0; u < 128; ++u)
            if (Accepts(p, p.code[pc], u)) body.ascii[u] |= bit(pc);
    return true;
}

}  // namespace

// How each body is evaluated: as a word of bits when it fits (small), else on its graph.
struct LookaheadTable::Form {
    enum Kind : unsigned char { kGraph, kSmall, kSmallTextOnly };
    std::vector<Kind> kind;        // per look
    std::vector<SmallBody> small;  // per look, for kSmall and kSmallTextOnly
    // Reverse epsilon edges inside the kGraph bodies: preds[first[q] .. first[q + 1]) lead to q.
    std::vector<std::uint32_t> first, preds;
};

void LookaheadTable::SetBit(std::size_t look, std::size_t pos) {
    const std::uint64_t bit = std::uint64_t(look) * (subject_.size() + 1) + pos;
    bits_[bit >> 6] |= std::uint64_t(1) << (bit & 63);
}

void LookaheadTable::Build() {
    built_ = true;
    bits_.assign((looks_.size() * (subject_.size() + 1) + 63) / 64, 0);
    Form form;
    ChooseForms(form);
    FillTextOnlyRows(form);
    bool others = false;
    for (const Form::Kind kind : form.kind) others = others || kind != Form::kSmallTextOnly;
    if (!others) return;
    ReverseGraphEdges(form);
    FillRemainingRows(form);
}

// A small body without assertions or nested lookaheads depends on the text alone.
void LookaheadTable::ChooseForms(Form& form) const {
    form.kind.assign(looks_.size(), Form::kGraph);
    form.small.resize(looks_.size());
    for (std::size_t i = 0; i < looks_.size(); ++i) {
        if (!MakeSmallBody(program_, looks_[i].start, looks_[i].end, form.small[i])) continue;
        form.kind[i] = form.small[i].conditional.empty() ? Form::kSmallTextOnly : Form::kSmall;
    }
}

// Pass 1: the rows of text-only small bodies, each in one tight right-to-left pass of its own.
void LookaheadTable::FillTextOnlyRows(const Form& form) {
    const std::size_t n = subject_.size();
    const char16_t* const text = subject_.data();
    for (std::size_t i = 0; i < looks_.size(); ++i) {
        if (form.kind[i] != Form::kSmallTextOnly) continue;
        const SmallBody& body = form.small[i];
        std::uint64_t g = body.at_end;
        if (g & 1) SetBit(i, n);
        for (std::size_t pos = n; pos-- > 0;) {
            std::uint64_t seeds = (g >> 1) & AcceptingBits(program_, body, text[pos]);
            g = body.at_end;
            for (; seeds; seeds &= seeds - 1) g |= body.closure[std::countr_zero(seeds)];
            if (g & 1) SetBit(i, pos);
        }
        steps_ += n + 1;
    }
}

// Pass 2: the reverse epsilon edges of the bodies evaluated on their graph.
void LookaheadTable::ReverseGraphEdges(Form& form) const {
    const std::size_t size = program_.code.size();
    auto for_each_edge = [&](auto&& visit) {
        for (std::size_t i = 0; i < looks_.size(); ++i) {
            if (form.kind[i] != Form::kGraph) continue;
            const Look& look = looks_[i];
            for (std::uint32_t pc = look.start + 1; pc < look.end; ++pc) {
                ForEachEpsilonSuccessor(program_, pc, [&](std::uint32_t to) { visit(pc, to); });
                if (program_.code[pc].op == Opcode::kLookStart)
                    pc = program_.code[pc].b - 1;  // the nested body has its own edges
            }
        }
    };
    form.first.assign(size + 1, 0);
    for_each_edge([&](std::uint32_t, std::uint32_t to) { ++form.first[to + 1]; });
    for (std::size_t q = 0; q < size; ++q) form.first[q + 1] += form.first[q];
    form.preds.resize(form.first[size]);
    std::vector<std::uint32_t> fill(form.first.begin(), form.first.end() - 1);
    for_each_edge([&](std::uint32_t from, std::uint32_t to) { form.preds[fill[to]++] = from; });
}

// Pass 3: the other rows, right to left, the lookaheads innermost first at each position.
void LookaheadTable::FillRemainingRows(const Form& form) {
    const Program& p = program_;
    const std::size_t size = p.code.size();
    const std::size_t n = subject_.size();
    const char16_t* const text = subject_.data();
    std::vector<std::uint64_t> small_good(looks_.size(), 0);  // at the position to the right
    // good[parity][pc] == pos + 1: pc is good at pos (two rows: this position and the next).
    std::vector<std::uint32_t> good[2] = {std::vector<std::uint32_t>(size, 0),
                                          std::vector<std::uint32_t>(size, 0)};
    std::vector<std::uint32_t> work;
    for (std::size_t pos = n + 1; pos-- > 0;) {
        const std::uint32_t here = std::uint32_t(pos + 1);
        std::vector<std::uint32_t>& cur = good[pos & 1];
        const std::vector<std::uint32_t>& next = good[(pos + 1) & 1];
        auto holds = [&](std::uint32_t pc) {
            const Inst& in = p.code[pc];
            if (IsAssertion(in.op))
                return AssertionHolds(in.op, text, std::ptrdiff_t(pos), std::ptrdiff_t(n));
            if (in.op == Opcode::kLookStart) {
                const std::uint64_t bit = std::uint64_t(index_of_[pc]) * (n + 1) + pos;
                const bool body = (bits_[bit >> 6] >> (bit & 63)) & 1;
                return body == (in.a == 1);
            }
            return true;
        };
        for (std::size_t i = 0; i < looks_.size(); ++i) {
            if (form.kind[i] == Form::kSmallTextOnly) continue;  // pass 1
            const Look& look = looks_[i];
            bool matches;
            if (form.kind[i] == Form::kSmall) {
                ++steps_;
                const SmallBody& body = form.small[i];
                std::uint64_t g = body.at_end;
                if (pos < n) {
                    const std::uint64_t accepting = AcceptingBits(p, body, text[pos]);
                    for (std::uint64_t seeds = (small_good[i] >> 1) & accepting; seeds;
                         seeds &= seeds - 1)
                        g |= body.closure[std::countr_zero(seeds)];
                }
                // An assertion or nested lookahead that holds here passes goodness back from
                // the instruction it goes on to; repeat until nothing changes.
                for (bool changed = !body.conditional.empty(); changed;) {
                    changed = false;
                    for (std::size_t c = 0; c < body.conditional.size(); ++c) {
                        const std::uint32_t pc = body.conditional[c];
                        const std::uint64_t self = std::uint64_t(1) << (pc - body.base);
                        if ((g & self) || !(g & body.target[c]) || !holds(pc)) continue;
                        g |= body.closure[pc - body.base];
                        changed = true;
                    }
                }
                small_good[i] = g;
                matches = g & 1;
            } else {
                work.clear();
                cur[look.end] = here;
                work.push_back(look.end);
                if (pos < n) {
                    const char16_t u = text[pos];
                    for (const std::uint32_t pc : look.consuming) {
                        ++steps_;
                        if (next[pc + 1] != here + 1) continue;
                        if (Accepts(p, p.code[pc], u)) {
                            cur[pc] = here;
                            work.push_back(pc);
                        }
                    }
                }
                while (!work.empty()) {
                    const std::uint32_t q = work.back();
                    work.pop_back();
                    ++steps_;
                    for (std::uint32_t e = form.first[q]; e < form.first[q + 1]; ++e) {
                        const std::uint32_t from = form.preds[e];
                        if (cur[from] == here || !holds(from)) continue;
                        cur[from] = here;
                        work.push_back(from);
                    }
                }
                matches = cur[look.start + 1] == here;
            }
            if (matches) SetBit(i, pos);
        }
    }
}

}  // namespace vantello::engine
