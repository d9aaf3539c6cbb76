#include "engine/matchers/anchored_literals.h"

#include <algorithm>

#include "engine/syntax/char_class.h"

namespace vantello::engine {

namespace {

// Reads the branch that starts at `pc`: an optional ^, one or more units, an optional $. The pc
// right after it, or kNone when it starts otherwise.
std::uint32_t ReadBranch(const std::vector<Inst>& code, std::uint32_t pc, std::uint32_t match_pc,
                         AnchoredLiterals::Branch& branch) {
    if (code[pc].op == Opcode::kLineStartMulti) branch.line_start = true, ++pc;
    for (; pc < match_pc && code[pc].op == Opcode::kChar; ++pc)
        branch.literal.push_back(char16_t(code[pc].a));
    if (branch.literal.empty()) return Program::kNone;
    if (code[pc].op == Opcode::kLineEndMulti) branch.line_end = true, ++pc;
    return pc;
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
        // The last branch runs into the Match itself.
        if (in.op != Opcode::kSplit) {
            if (ReadBranch(code, pc, match_pc, branch) != match_pc) return nullptr;
            break;
        }
        // The others end with their Jump to the Match right before the next alternative.
        if (in.a != pc + 1 || in.b <= pc || in.b >= match_pc) return nullptr;
        const std::uint32_t jump = ReadBranch(code, in.a, match_pc, branch);
        if (jump == Program::kNone || jump + 1 != in.b || code[jump].op != Opcode::kJump ||
            code[jump].a != match_pc)
            return nullptr;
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
