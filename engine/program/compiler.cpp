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
//
// Copies are made only within a budget of instructions (CompileOptions::expansion_budget, for
// the whole pattern, innermost repeats first; by default as large as a program may be, so that
// a pattern whose copies fit keeps the DFA and the memoised matchers). A repeat that would pass it
// runs as a counter instead, so that the program stays linear in the pattern's length whatever its
// counts (a{2000000} is a handful of instructions):
//   CounterReset c  L: Split(B, exit)  B: CounterBelowMax c  [SetMark r]  x
//        [CounterCheckProgress c r]  CounterIncrement c  Jump L  exit: CounterAtLeastMin c
// The Split is the same choice as in the copies (greedy: another iteration first); below the
// min the exit fails at CounterAtLeastMin and at the max the iteration fails at CounterBelowMax,
// so the paths tried and their order are those of the copies: min unchecked copies, then
// optional ones whose empty iterations are rejected (CounterCheckProgress checks only past the
// min). An open repeat counts its min this way and goes on with the loop above. To every other
// analysis the counter instructions are zero-width steps, so a counter loop reads as x*, which
// has every path the repeat has: facts that hold on every path of x* hold for the repeat. Only
// the backtracker runs counters (Program::counters); the other matchers refuse such programs.
#include "engine/program/compiler.h"

#include <algorithm>
#include <limits>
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
        : pattern_(pattern), options_(options), expansion_left_(options.expansion_budget) {
        program_ = std::make_unique<Program>();
        program_->flags = flags;
        program_->group_count = pattern.group_count;
        program_->has_backrefs = pattern.has_backrefs;
        program_->has_lookahead = pattern.has_lookahead;
        ignore_case_ = (flags & kIgnoreCase) != 0;
        multiline_ = (flags & kMultiline) != 0;
    }

    std::unique_ptr<Program> Run() {
        ComputeNullable();
        program_->min_match_length = std::uint32_t(std::min<std::uint64_t>(
            Facts(pattern_.root.get()).min_length, std::numeric_limits<std::uint32_t>::max()));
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
        bool counter = false;       // runs as a counter loop (see the top of this file)
        std::uint64_t charged = 0;  // instructions its copies took from the expansion budget
    };

    struct Task {
        const Node* node = nullptr;
        std::uint32_t stage = 0;
        std::uint32_t copies = 0;  // kRepeat: copies emitted so far
        std::uint32_t mark = 0;    // kAlternation: pending Split; kRepeat: loop head
        std::uint32_t reg = Program::kNone;
        std::uint32_t counter = Program::kNone;  // kRepeat as a counter: its index
        std::uint32_t counter_phase = 0;         // 0: loop not begun, 1: body emitted, 2: loop done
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

    // Whether each node can match the empty string, how many instructions it compiles to and the
    // length of its shortest match, bottom-up; which repeats run as counters.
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
                    nullable = Facts(node->children[0].get()).nullable;
                    break;
                case NodeKind::kConcat:
                    nullable = true;
                    for (const NodePtr& c : node->children)
                        nullable = nullable && Facts(c.get()).nullable;
                    break;
                case NodeKind::kAlternation:
                    for (const NodePtr& c : node->children)
                        nullable = nullable || Facts(c.get()).nullable;
                    break;
                case NodeKind::kRepeat:
                    nullable = node->min == 0 || Facts(node->children[0].get()).nullable;
                    repetition_.emplace(node, RepetitionOf(node));
                    break;
                default:
                    nullable = true;
                    break;  // empty, assertions, lookaheads, backreferences
            }
            SizeUp(node, nullable);
        }
    }

    // The node's instruction count (an estimate a few instructions high per node) and shortest
    // match, from its children's; for a repeat, whether its copies fit the expansion budget.
    void SizeUp(const Node* node, bool nullable) {
        if (IsLeaf(node)) return;                               // Facts() knows them
        constexpr std::uint64_t kCap = std::uint64_t(1) << 40;  // saturation, far past any limit
        std::uint64_t size = 0, shortest = 0;
        switch (node->kind) {
            case NodeKind::kEmpty:
                break;
            case NodeKind::kChar:
            case NodeKind::kClass:
                size = shortest = 1;
                break;
            case NodeKind::kConcat:
            case NodeKind::kGroup:
            case NodeKind::kLookahead:
                size = 2;
                for (const NodePtr& c : node->children) {
                    size = std::min(kCap, size + Facts(c.get()).size);
                    shortest = std::min(kCap, shortest + Facts(c.get()).min_length);
                }
                if (node->kind == NodeKind::kLookahead) shortest = 0;
                break;
            case NodeKind::kAlternation:
                shortest = kCap;
                for (const NodePtr& c : node->children) {
                    size = std::min(kCap, size + Facts(c.get()).size + 2);
                    shortest = std::min(shortest, Facts(c.get()).min_length);
                }
                break;
            case NodeKind::kRepeat: {
                Repetition& r = repetition_.at(node);
                shortest = std::min(kCap, Facts(r.body).min_length * r.min);
                if (Facts(r.body).size == 0 || r.max == 0) break;   // no copy emits anything
                const std::uint64_t body = Facts(r.body).size + 3;  // with a Split and check marks
                const std::uint64_t copies =
                    r.max == Node::kUnbounded ? std::uint64_t(r.min) + 1 : r.max;
                const std::uint64_t extra = copies > 1 ? std::min(kCap, body * (copies - 1)) : 0;
                if (extra > expansion_left_) {
                    r.counter = true;
                    if (extra <= kMaxProgramSize && options_.expansion_budget < kMaxProgramSize)
                        program_->expansion_deferred = true;
                    size = body + 8;
                } else {
                    expansion_left_ -= extra;
                    r.charged = extra;
                    size = std::min(kCap, body * std::max<std::uint64_t>(copies, 1));
                }
                break;
            }
            default:
                size = 1;  // assertions, backreferences
                break;
        }
        facts_[node] = NodeFacts{nullable, size, shortest};
    }

    // Needs the repetitions and nullability of the node's descendants (post-order).
    Repetition RepetitionOf(const Node* node) {
        Repetition r{node->children[0].get(), node->min, node->max, node->greedy};
        if (r.greedy && r.body->kind == NodeKind::kRepeat) {
            const Repetition& inner = repetition_.at(r.body);
            const bool one_unit =
                inner.body->kind == NodeKind::kChar || inner.body->kind == NodeKind::kClass;
            if (inner.greedy && inner.min == 1 && one_unit) {
                // The inner repeat is not emitted: its copies go back to the budget.
                expansion_left_ += inner.charged;
                r.body = inner.body;
                r.max = CountProduct(r.max, inner.max);
            }
        }
        if (r.max == Node::kUnbounded) return r;
        if (Facts(r.body).nullable) {
            // Past the min each iteration must consume a unit (an empty one is rejected): a
            // subject no longer than the cap leaves room for fewer than max - min of them.
            const std::uint32_t span = r.max - r.min;
            if (span >= kCappableSpan)
                program_->cappable_count = std::max(program_->cappable_count, span);
            if (span >= options_.count_cap) r.max = Node::kUnbounded;
            return r;
        }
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
        Repetition r = repetition_.at(node);
        if (r.counter) {
            if (t.counter_phase < 2) {
                if (const Node* body = AdvanceCounter(t, r)) return body;
                if (r.max != Node::kUnbounded) return nullptr;
            }
            // An open repeat has counted its min: the open loop follows.
            r.min = 0;
        }
        const Node* body = r.body;
        const bool nullable = Facts(body).nullable;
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

    // The counter loop of `r` (see the top of this file); for an open repeat it counts the min
    // only. Returns the body to emit, then nullptr when the loop is complete (phase 2).
    const Node* AdvanceCounter(Task& t, const Repetition& r) {
        const bool greedy = r.greedy;
        if (t.counter_phase == 0) {
            const std::uint32_t max = r.max == Node::kUnbounded ? r.min : r.max;
            t.counter = std::uint32_t(program_->counters.size());
            program_->counters.push_back(Counter{program_->register_count++, r.min, max});
            Emit(Opcode::kCounterReset, t.counter);
            t.mark = Emit(Opcode::kSplit);
            SetSplitPreference(t.mark, Pc(), greedy);
            Emit(Opcode::kCounterBelowMax, t.counter);
            if (Facts(r.body).nullable && max > r.min) {
                t.reg = program_->register_count++;
                Emit(Opcode::kSetMark, t.reg);
                t.saved_region = region_;
                region_ = NewRegion(t.reg, t.node);
            }
            t.counter_phase = 1;
            return r.body;
        }
        if (t.reg != Program::kNone) {
            Emit(Opcode::kCounterCheckProgress, t.counter, t.reg);
            region_ = t.saved_region;
            t.reg = Program::kNone;
        }
        Emit(Opcode::kCounterIncrement, t.counter);
        Emit(Opcode::kJump, t.mark);
        PatchExit(t.mark, Pc(), greedy);
        Emit(Opcode::kCounterAtLeastMin, t.counter);
        t.counter_phase = 2;
        return nullptr;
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
    std::unordered_map<const Node*, Repetition> repetition_;
    // Per node: whether it can match the empty string, its instructions (estimated) and its
    // shortest match. Only inner nodes are kept: a pattern is mostly leaves (a literal of a
    // million units is a million of them), whose facts need no lookup.
    struct NodeFacts {
        bool nullable;
        std::uint64_t size;
        std::uint64_t min_length;
    };
    static bool IsLeaf(const Node* node) { return node->children.empty(); }
    NodeFacts Facts(const Node* node) const {
        if (!IsLeaf(node)) return facts_.at(node);
        const bool unit = node->kind == NodeKind::kChar || node->kind == NodeKind::kClass;
        // The empty node emits nothing; an assertion or a backreference one instruction.
        return NodeFacts{!unit, node->kind == NodeKind::kEmpty ? 0u : 1u, unit ? 1u : 0u};
    }
    std::unordered_map<const Node*, NodeFacts> facts_;
    std::uint64_t expansion_left_;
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
