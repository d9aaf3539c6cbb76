// The compiler walks the tree with an explicit stack of tasks (one per node being emitted), so a
// pattern nested 100,000 deep compiles on a flat machine stack.
//
// Repetition x{min,max} is emitted as:
//   min copies of x, unchecked (ES3 checks no iteration before the minimum);
//   then, when max is unbounded, a loop:  L0: [SetMark r]  L1: Split(L2, exit)  L2: x
//        [CheckProgress r]  Jump L0  — where SetMark/CheckProgress appear only when x can match
//        the empty string (an iteration that consumed nothing is rejected, which ends the loop);
//        a non-nullable x with min >= 1 uses the last required copy as the loop body instead;
//   or, when max is bounded, (max - min) nested optional copies, each checked the same way.
// Lazy repetitions swap the Split's preference.
//
// Two rewrites keep counted repeats small where they are equivalent (RepetitionOf):
//   (?:x{1,n}){p,q}, both greedy, x one unit or class, is x{p,q*n}: the totals both forms can
//   reach are contiguous, and both try them longest first, so the first that lets the rest of
//   the pattern match is the same. Nothing is captured inside, so nothing else can differ.
//   With CompileOptions::count_cap, x{p,q} with q >= cap and x unable to match empty is x{p,}:
//   a subject no longer than the cap leaves room for fewer than q iterations.
#include "engine/program/compiler.h"

#include <algorithm>
#include <unordered_map>

#include "engine/error.h"
#include "engine/flags.h"
#include "engine/program/program_analysis.h"
#include "engine/syntax/canonicalize.h"

namespace vantello::engine {
namespace {

class Compiler {
  public:
    Compiler(const ParsedPattern& pattern, unsigned flags, const CompileOptions& options)
        : pattern_(pattern), options_(options) {
        program_ = std::make_unique<Program>();
        program_->flags = flags;
        program_->group_count = pattern.group_count;
        program_->has_backrefs = pattern.has_backrefs;
        program_->has_lookahead = pattern.has_lookahead;
        ignore_case_ = (flags & kIgnoreCase) != 0;
        multiline_ = (flags & kMultiline) != 0;
    }

    std::unique_ptr<Program> Run() {
        // A counted repetition can ask for far more instructions than the limit; refusing it
        // before emitting any saves emitting up to the limit only to throw away the result.
        if (ConsumingInstructionsAtLeast() > kMaxProgramSize) throw Error(kErrOutOfMemory);
        ComputeNullable();
        EmitTree(pattern_.root.get());
        Emit(Opcode::kMatch);
        LayOutMemo();
        return std::move(program_);
    }

  private:
    // What a kRepeat node compiles to once the rewrites above are applied.
    struct Repetition {
        const Node* body;
        std::uint32_t min, max;
        bool greedy;
    };

    struct Task {
        const Node* node = nullptr;
        std::uint32_t stage = 0;
        std::uint32_t copies = 0;  // kRepeat: copies emitted so far
        std::uint32_t mark = 0;    // kAlternation: pending Split; kRepeat: loop head
        std::uint32_t reg = Program::kNone;
        std::uint32_t saved_region = Program::kNone;
        std::vector<std::uint32_t> patches;
    };

    static Task MakeTask(const Node* node) {
        Task task;
        task.node = node;
        return task;
    }

    std::uint32_t Pc() const { return std::uint32_t(program_->code.size()); }

    std::uint32_t Emit(Opcode op, std::uint32_t a = 0, std::uint32_t b = 0) {
        if (program_->code.size() >= kMaxProgramSize) throw Error(kErrOutOfMemory);
        program_->code.push_back(Inst{op, a, b});
        program_->region_of.push_back(region_);
        return Pc() - 1;
    }

    // A lower bound of the program's size: one instruction per unit, class, assertion or
    // backreference in each copy the repetitions make; bottom-up, saturating past the limit.
    std::uint64_t ConsumingInstructionsAtLeast() const {
        constexpr std::uint64_t kCap = std::uint64_t(kMaxProgramSize) + 1;
        std::unordered_map<const Node*, std::uint64_t> size;
        std::vector<std::pair<const Node*, bool>> stack{{pattern_.root.get(), false}};
        while (!stack.empty()) {
            auto [node, done] = stack.back();
            stack.pop_back();
            if (!done) {
                stack.push_back({node, true});
                for (const NodePtr& child : node->children) stack.push_back({child.get(), false});
                continue;
            }
            std::uint64_t n = node->children.empty() && node->kind != NodeKind::kEmpty ? 1 : 0;
            for (const NodePtr& c : node->children) n = std::min(kCap, n + size[c.get()]);
            if (node->kind == NodeKind::kRepeat) {
                const std::uint64_t copies = node->max == Node::kUnbounded ? node->min : node->max;
                n = std::min(kCap, n * std::min(kCap, copies));
            }
            size[node] = n;
        }
        return size[pattern_.root.get()];
    }

    // Whether each node can match the empty string, bottom-up.
    void ComputeNullable() {
        // Post-order with an explicit stack: (node, children done?).
        std::vector<std::pair<const Node*, bool>> stack{{pattern_.root.get(), false}};
        while (!stack.empty()) {
            auto [node, done] = stack.back();
            stack.pop_back();
            if (!done) {
                stack.push_back({node, true});
                for (const NodePtr& child : node->children) stack.push_back({child.get(), false});
                continue;
            }
            bool nullable = false;
            switch (node->kind) {
                case NodeKind::kChar:
                case NodeKind::kClass:
                    nullable = false;
                    break;
                case NodeKind::kGroup:
                    nullable = nullable_[node->children[0].get()];
                    break;
                case NodeKind::kConcat:
                    nullable = true;
                    for (const NodePtr& c : node->children)
                        nullable = nullable && nullable_[c.get()];
                    break;
                case NodeKind::kAlternation:
                    for (const NodePtr& c : node->children)
                        nullable = nullable || nullable_[c.get()];
                    break;
                case NodeKind::kRepeat:
                    nullable = node->min == 0 || nullable_[node->children[0].get()];
                    repetition_.emplace(node, RepetitionOf(node));
                    break;
                default:
                    nullable = true;
                    break;  // empty, assertions, lookaheads, backreferences
            }
            nullable_[node] = nullable;
        }
    }

    // Needs the repetitions and nullability of the node's descendants (post-order).
    Repetition RepetitionOf(const Node* node) {
        Repetition r{node->children[0].get(), node->min, node->max, node->greedy};
        if (r.greedy && r.body->kind == NodeKind::kRepeat) {
            const Repetition& inner = repetition_.at(r.body);
            const bool one_unit =
                inner.body->kind == NodeKind::kChar || inner.body->kind == NodeKind::kClass;
            if (inner.greedy && inner.min == 1 && one_unit) {
                r.body = inner.body;
                r.max = CountProduct(r.max, inner.max);
            }
        }
        if (r.max == Node::kUnbounded || nullable_[r.body]) return r;
        if (r.max - r.min >= kCappableSpan)
            program_->cappable_count = std::max(program_->cappable_count, r.max);
        if (r.max >= options_.count_cap) r.max = Node::kUnbounded;
        return r;
    }

    // q * n iterations of a body that consumes a unit each; past the longest subject (INT32_MAX
    // units) a count is as good as unbounded.
    static std::uint32_t CountProduct(std::uint32_t q, std::uint32_t n) {
        constexpr std::uint64_t kLongestSubject = 0x7FFFFFFF;
        if (q == Node::kUnbounded || n == Node::kUnbounded) return Node::kUnbounded;
        const std::uint64_t product = std::uint64_t(q) * n;
        return product > kLongestSubject ? Node::kUnbounded : std::uint32_t(product);
    }

    std::uint32_t NewRegion(std::uint32_t reg, const Node* loop) {
        const std::uint32_t depth =
            region_ == Program::kNone ? 1 : program_->regions[region_].depth + 1;
        if (depth > kMaxNullableLoopNesting) throw Error(kErrSyntax, loop->offset);
        program_->max_region_depth = std::max(program_->max_region_depth, depth);
        program_->regions.push_back(CheckRegion{reg, region_, depth});
        return std::uint32_t(program_->regions.size() - 1);
    }

    void EmitLeaf(const Node* node) {
        switch (node->kind) {
            case NodeKind::kEmpty:
                break;
            case NodeKind::kChar:
                if (ignore_case_ && !CaseEquivalents(node->unit).empty()) {
                    Emit(Opcode::kCharFold, Canonicalize(node->unit));
                } else {
                    Emit(Opcode::kChar, node->unit);
                }
                break;
            case NodeKind::kClass: {
                // Copies of a counted repeat share their node's set: building it (the case
                // closure walks every unit with case partners) once per copy made
                // `(?:.){1000000}` with IgnoreCase take minutes to compile.
                const auto [it, added] =
                    class_of_node_.try_emplace(node, std::uint32_t(program_->classes.size()));
                if (added) {
                    CharClass set(node->ranges);
                    if (ignore_case_) set = set.CaseClosed();
                    if (!node->positive) set = set.Negated();
                    program_->classes.push_back(std::move(set));
                }
                Emit(Opcode::kClass, it->second);
                break;
            }
            case NodeKind::kBackRef:
                Emit(ignore_case_ ? Opcode::kBackRefFold : Opcode::kBackRef, node->index);
                break;
            case NodeKind::kLineStart:
                Emit(multiline_ ? Opcode::kLineStartMulti : Opcode::kLineStart);
                break;
            case NodeKind::kLineEnd:
                Emit(multiline_ ? Opcode::kLineEndMulti : Opcode::kLineEnd);
                break;
            case NodeKind::kWordBoundary:
                Emit(Opcode::kWordBoundary);
                break;
            case NodeKind::kNotWordBoundary:
                Emit(Opcode::kNotWordBoundary);
                break;
            default:
                break;
        }
    }

    // Emits the code of `task` up to the point where a child must be emitted; returns that child,
    // or nullptr when the task is complete.
    const Node* Advance(Task& t) {
        const Node* node = t.node;
        switch (node->kind) {
            case NodeKind::kConcat:
                if (t.stage < node->children.size()) return node->children[t.stage++].get();
                return nullptr;
            case NodeKind::kAlternation: {
                const std::uint32_t k = std::uint32_t(node->children.size());
                const std::uint32_t s = t.stage++;
                if (s > 0 && s < k) {
                    t.patches.push_back(Emit(Opcode::kJump));
                    program_->code[t.mark].b = Pc();
                }
                if (s < k) {
                    if (s + 1 < k) t.mark = Emit(Opcode::kSplit, Pc() + 1);
                    return node->children[s].get();
                }
                for (std::uint32_t p : t.patches) program_->code[p].a = Pc();
                return nullptr;
            }
            case NodeKind::kGroup:
                if (t.stage++ == 0) {
                    Emit(Opcode::kGroupStart, node->index);
                    return node->children[0].get();
                }
                Emit(Opcode::kGroupEnd, node->index);
                return nullptr;
            case NodeKind::kLookahead:
                if (t.stage++ == 0) {
                    t.mark = Emit(Opcode::kLookStart, node->positive ? 1 : 0);
                    // The body is a search of its own: the loops around it do not shape it.
                    t.saved_region = region_;
                    region_ = Program::kNone;
                    return node->children[0].get();
                }
                Emit(Opcode::kLookEnd);
                program_->code[t.mark].b = Pc();
                region_ = t.saved_region;
                return nullptr;
            case NodeKind::kRepeat:
                return AdvanceRepeat(t);
            default:
                EmitLeaf(node);
                return nullptr;
        }
    }

    const Node* AdvanceRepeat(Task& t) {
        const Node* node = t.node;
        const Repetition& r = repetition_.at(node);
        const Node* body = r.body;
        const bool nullable = nullable_[body];
        const bool unbounded = r.max == Node::kUnbounded;
        // A non-nullable unbounded loop with min >= 1 uses its last required copy as the body.
        const bool plus_loop = unbounded && !nullable && r.min >= 1;
        const std::uint32_t required = plus_loop ? r.min - 1 : r.min;

        enum Stage : std::uint32_t { kRequired, kTail, kAfterLoopBody, kOptional, kDone };
        for (;;) {
            switch (t.stage) {
                case kRequired:
                    if (t.copies < required) {
                        ++t.copies;
                        return body;
                    }
                    t.stage = kTail;
                    break;
                case kTail:
                    if (r.max == 0 || (!unbounded && r.max == r.min)) return nullptr;
                    if (!unbounded) {
                        t.copies = 0;
                        t.stage = kOptional;
                        if (nullable) t.reg = program_->register_count++;
                        break;
                    }
                    t.stage = kAfterLoopBody;
                    if (plus_loop) {
                        t.mark = Pc();
                        return body;
                    }
                    if (nullable) {
                        t.reg = program_->register_count++;
                        t.mark = Emit(Opcode::kSetMark, t.reg);
                        t.saved_region = region_;
                        region_ = NewRegion(t.reg, node);
                        t.patches.push_back(Emit(Opcode::kSplit));
                    } else {
                        t.mark = Emit(Opcode::kSplit);
                        t.patches.push_back(t.mark);
                    }
                    SetSplitPreference(t.patches.back(), Pc(), r.greedy);
                    return body;
                case kAfterLoopBody:
                    if (plus_loop) {
                        const std::uint32_t split = Emit(Opcode::kSplit);
                        SetSplitPreference(split, t.mark, r.greedy);
                        PatchExit(split, Pc(), r.greedy);
                        return nullptr;
                    }
                    if (nullable) {
                        Emit(Opcode::kCheckProgress, t.reg);
                        region_ = t.saved_region;
                    }
                    Emit(Opcode::kJump, t.mark);
                    PatchExit(t.patches.back(), Pc(), r.greedy);
                    return nullptr;
                case kOptional: {
                    // Closing the previous optional copy.
                    if (t.copies > 0 && nullable) {
                        Emit(Opcode::kCheckProgress, t.reg);
                        region_ = t.saved_region;
                    }
                    if (t.copies == r.max - r.min) {
                        for (std::uint32_t split : t.patches) PatchExit(split, Pc(), r.greedy);
                        t.stage = kDone;
                        return nullptr;
                    }
                    ++t.copies;
                    const std::uint32_t split = Emit(Opcode::kSplit);
                    t.patches.push_back(split);
                    SetSplitPreference(split, Pc(), r.greedy);
                    if (nullable) {
                        Emit(Opcode::kSetMark, t.reg);
                        t.saved_region = region_;
                        region_ = NewRegion(t.reg, node);
                    }
                    return body;
                }
                default:
                    return nullptr;
            }
        }
    }

    // A loop Split: `enter` (the loop body) is where a greedy loop goes first and a lazy one
    // last; PatchExit sets the other branch.
    void SetSplitPreference(std::uint32_t split, std::uint32_t enter, bool greedy) {
        if (greedy) {
            program_->code[split].a = enter;
        } else {
            program_->code[split].b = enter;
        }
    }
    void PatchExit(std::uint32_t split, std::uint32_t exit, bool greedy) {
        if (greedy) {
            program_->code[split].b = exit;
        } else {
            program_->code[split].a = exit;
        }
    }

    void EmitTree(const Node* root) {
        std::vector<Task> stack;
        stack.push_back(MakeTask(root));
        while (!stack.empty()) {
            const Node* child = Advance(stack.back());
            if (child) {
                stack.push_back(MakeTask(child));
            } else {
                stack.pop_back();
            }
        }
    }

    // Memoised instructions are the join points (program_analysis.h): fewer memoised
    // instructions mean less memory, and no visited-set work inside a chain.
    void LayOutMemo() {
        Program& p = *program_;
        const std::size_t n = p.code.size();
        const std::vector<bool> joins = JoinPoints(p);
        p.memo_base.assign(n, Program::kNone);
        for (std::size_t pc = 0; pc < n; ++pc) {
            if (!joins[pc]) continue;
            p.memo_base[pc] = p.memo_slots;
            p.memo_slots += std::min(p.RegionDepth(pc), kMaxContextDepth) + 1;
        }
    }

    // Bounded repeats with at least this many optional copies are worth compiling again for a
    // short subject (Program::cappable_count).
    static constexpr std::uint32_t kCappableSpan = 64;

    const ParsedPattern& pattern_;
    const CompileOptions options_;
    std::unique_ptr<Program> program_;
    std::unordered_map<const Node*, bool> nullable_;
    std::unordered_map<const Node*, Repetition> repetition_;
    std::uint32_t region_ = Program::kNone;
    bool ignore_case_ = false;
    bool multiline_ = false;
    std::unordered_map<const Node*, std::uint32_t> class_of_node_;  // index in program_->classes
};

}  // namespace

std::unique_ptr<Program> CompileTree(const ParsedPattern& pattern, unsigned flags,
                                     const CompileOptions& options) {
    return Compiler(pattern, flags, options).Run();
}

}  // namespace vantello::engine
