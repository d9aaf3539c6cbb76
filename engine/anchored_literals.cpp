#include "engine/anchored_literals.h"

#include <algorithm>

#include "engine/char_class.h"

namespace vantello::engine {

namespace {

// The branch that starts at `pc` and runs to the Match (or to a Jump to it): an optional ^, one
// or more units, an optional $. False when it holds anything else.
bool ReadBranch(const std::vector<Inst>& code, std::uint32_t pc, std::uint32_t match_pc,
                AnchoredLiterals::Branch& branch) {
    if (code[pc].op == Opcode::kLineStartMulti) branch.line_start = true, ++pc;
    for (; pc < match_pc && code[pc].op == Opcode::kChar; ++pc)
        branch.literal.push_back(char16_t(code[pc].a));
    if (branch.literal.empty()) return false;
    if (code[pc].op == Opcode::kLineEndMulti) branch.line_end = true, ++pc;
    return pc == match_pc || (code[pc].op == Opcode::kJump && code[pc].a == match_pc);
}

}  // namespace

std::unique_ptr<const AnchoredLiterals> AnchoredLiterals::Of(const Program& program) {
    const std::vector<Inst>& code = program.code;
    if (program.group_count != 0 || code.size() < 2) return nullptr;
    const std::uint32_t match_pc = std::uint32_t(code.size() - 1);
    // a|b|c: Split a, next; a ... Jump match; next: Split b, next2; ... the last branch ends at
    // the Match itself.
    std::vector<Branch> branches;
    std::uint32_t pc = 0;
    for (;;) {
        Branch& branch = branches.emplace_back();
        const Inst& in = code[pc];
        if (in.op != Opcode::kSplit) {
            const std::uint32_t start = pc;
            if (!ReadBranch(code, start, match_pc, branch)) return nullptr;
            // The last branch must run into the Match, not jump to it from elsewhere.
            const std::size_t length =
                (branch.line_start ? 1 : 0) + branch.literal.size() + (branch.line_end ? 1 : 0);
            if (start + length != match_pc) return nullptr;
            break;
        }
        if (in.a != pc + 1 || in.b <= pc || in.b >= match_pc ||
            !ReadBranch(code, in.a, match_pc, branch))
            return nullptr;
        // The branch ends with its Jump right before the next alternative.
        const std::size_t length =
            (branch.line_start ? 1 : 0) + branch.literal.size() + (branch.line_end ? 1 : 0) + 1;
        if (in.a + length != in.b) return nullptr;
        pc = in.b;
    }
    const bool anchored = std::any_of(branches.begin(), branches.end(),
                                      [](const Branch& b) { return b.line_start || b.line_end; });
    if (!anchored) return nullptr;
    return std::unique_ptr<const AnchoredLiterals>(new AnchoredLiterals(std::move(branches)));
}

bool AnchoredLiterals::MatchAt(std::u16string_view text, std::size_t at, std::size_t& end,
                               std::uint64_t& work) const {
    const std::size_t n = text.size();
    const bool at_line_start = at == 0 || IsLineBreak(text[at - 1]);
    for (const Branch& branch : branches_) {
        const std::size_t length = branch.literal.size();
        if (branch.line_start && !at_line_start) continue;
        if (length > n - at) continue;
        if (branch.line_end && at + length < n && !IsLineBreak(text[at + length])) continue;
        const auto differs =
            std::mismatch(branch.literal.begin(), branch.literal.end(), text.begin() + at).first;
        work += std::uint64_t(differs - branch.literal.begin()) + 1;
        if (differs == branch.literal.end()) {
            end = at + length;
            return true;
        }
    }
    return false;
}

}  // namespace vantello::engine
