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
#include "engine/lookahead_table.h"

#include "engine/canonicalize.h"
#include "engine/char_class.h"

namespace vantello::engine {

LookaheadTable::LookaheadTable(const Program& program, std::u16string_view subject)
    : program_(program), subject_(subject) {
    if (!program.has_lookahead || program.has_backrefs) return;
    const std::size_t size = program.code.size();
    index_of_.assign(size, Program::kNone);
    needs_captures_.assign(size, 0);
    std::vector<std::uint32_t> open;
    for (std::uint32_t pc = 0; pc < size; ++pc) {
        const Inst& in = program.code[pc];
        if (in.op == Opcode::kLookStart) {
            open.push_back(pc);
        } else if (in.op == Opcode::kLookEnd) {
            // Closing order is innermost first, which is the order the pass needs.
            const std::uint32_t start = open.back();
            open.pop_back();
            index_of_[start] = std::uint32_t(looks_.size());
            looks_.push_back(Look{start, pc, {}});
        }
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
            if (in.op == Opcode::kChar || in.op == Opcode::kCharFold || in.op == Opcode::kClass)
                look.consuming.push_back(pc);
        }
        bool groups = false;
        for (std::uint32_t pc = look.start + 1; pc < look.end && !groups; ++pc)
            groups = program.code[pc].op == Opcode::kGroupStart;
        needs_captures_[look.start] = program.code[look.start].a == 1 && groups;
    }
    const std::uint64_t bits = std::uint64_t(looks_.size()) * (std::uint64_t(subject.size()) + 1);
    usable_ = bits <= kMaxLookaheadTableBits;
}

bool LookaheadTable::BodyMatches(std::uint32_t look_pc, std::size_t pos) {
    if (!built_) Build();
    const std::uint64_t bit = std::uint64_t(index_of_[look_pc]) * (std::uint64_t(subject_.size()) + 1) + pos;
    return (bits_[bit >> 6] >> (bit & 63)) & 1;
}

void LookaheadTable::Build() {
    built_ = true;
    const Program& p = program_;
    const std::size_t size = p.code.size();
    const std::size_t n = subject_.size();
    const char16_t* const text = subject_.data();
    bits_.assign((looks_.size() * (n + 1) + 63) / 64, 0);

    // Reverse epsilon edges inside bodies: preds[first[q] .. first[q + 1]) lead to q.
    std::vector<std::uint32_t> first(size + 1, 0), preds;
    auto for_each_edge = [&](auto&& visit) {
        for (const Look& look : looks_) {
            for (std::uint32_t pc = look.start + 1; pc < look.end; ++pc) {
                const Inst& in = p.code[pc];
                switch (in.op) {
                    case Opcode::kSplit: visit(pc, in.a), visit(pc, in.b); break;
                    case Opcode::kJump: visit(pc, in.a); break;
                    case Opcode::kLookStart:
                        visit(pc, in.b);
                        pc = in.b - 1;  // the nested body has its own edges
                        break;
                    case Opcode::kChar:
                    case Opcode::kCharFold:
                    case Opcode::kClass:
                    case Opcode::kLookEnd:
                    case Opcode::kMatch:
                    case Opcode::kBackRef:
                    case Opcode::kBackRefFold: break;
                    default: visit(pc, pc + 1); break;
                }
            }
        }
    };
    for_each_edge([&](std::uint32_t, std::uint32_t to) { ++first[to + 1]; });
    for (std::size_t q = 0; q < size; ++q) first[q + 1] += first[q];
    preds.resize(first[size]);
    {
        std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
        for_each_edge([&](std::uint32_t from, std::uint32_t to) { preds[fill[to]++] = from; });
    }

    // good[parity][pc] == pos + 1: pc is good at pos (two rows: this position and the next).
    std::vector<std::uint32_t> good[2] = {std::vector<std::uint32_t>(size, 0), std::vector<std::uint32_t>(size, 0)};
    std::vector<std::uint32_t> work;
    for (std::size_t pos = n + 1; pos-- > 0;) {
        const std::uint32_t here = std::uint32_t(pos + 1);
        std::vector<std::uint32_t>& cur = good[pos & 1];
        const std::vector<std::uint32_t>& next = good[(pos + 1) & 1];
        auto holds = [&](std::uint32_t pc) {
            const Inst& in = p.code[pc];
            switch (in.op) {
                case Opcode::kLineStart: return pos == 0;
                case Opcode::kLineEnd: return pos == n;
                case Opcode::kLineStartMulti: return pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
                case Opcode::kLineEndMulti: return pos == n || text[pos] == '\n' || text[pos] == '\r';
                case Opcode::kWordBoundary:
                case Opcode::kNotWordBoundary: {
                    const bool before = pos > 0 && IsWordUnit(text[pos - 1]);
                    const bool after = pos < n && IsWordUnit(text[pos]);
                    return (before != after) == (in.op == Opcode::kWordBoundary);
                }
                case Opcode::kLookStart: {
                    const std::uint64_t bit = std::uint64_t(index_of_[pc]) * (n + 1) + pos;
                    const bool body = (bits_[bit >> 6] >> (bit & 63)) & 1;
                    return body == (in.a == 1);
                }
                default: return true;
            }
        };
        for (std::size_t i = 0; i < looks_.size(); ++i) {
            const Look& look = looks_[i];
            work.clear();
            cur[look.end] = here;
            work.push_back(look.end);
            if (pos < n) {
                const char16_t u = text[pos];
                for (const std::uint32_t pc : look.consuming) {
                    ++steps_;
                    if (next[pc + 1] != here + 1) continue;
                    const Inst& in = p.code[pc];
                    const bool accepts = in.op == Opcode::kChar       ? u == in.a
                                         : in.op == Opcode::kCharFold ? Canonicalize(u) == in.a
                                                                      : p.classes[in.a].Contains(u);
                    if (accepts) {
                        cur[pc] = here;
                        work.push_back(pc);
                    }
                }
            }
            while (!work.empty()) {
                const std::uint32_t q = work.back();
                work.pop_back();
                ++steps_;
                for (std::uint32_t e = first[q]; e < first[q + 1]; ++e) {
                    const std::uint32_t from = preds[e];
                    if (cur[from] == here || !holds(from)) continue;
                    cur[from] = here;
                    work.push_back(from);
                }
            }
            if (cur[look.start + 1] == here) {
                const std::uint64_t bit = std::uint64_t(i) * (n + 1) + pos;
                bits_[bit >> 6] |= std::uint64_t(1) << (bit & 63);
            }
        }
    }
}

}  // namespace vantello::engine
