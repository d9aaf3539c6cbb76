// The parser keeps one frame per open group on an explicit stack, so pattern nesting never
// deepens the machine stack. Each frame collects the terms of its current alternative and
// remembers what its last term was, which decides whether a quantifier may follow.
#include "engine/syntax/parser.h"

#include <algorithm>
#include <optional>

#include "engine/error.h"

namespace vantello::engine {
namespace {

bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
bool IsOctal(char16_t c) {
    return c >= '0' && c <= '7';
}
// Returns -1 for anything that is no hex digit, so callers test for a negative result before using
// the value.
int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool IsAsciiLetter(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Leaves the span at 0..0; AddTerm fills in the begin and Step the end.
NodePtr MakeChar(char16_t unit) {
    auto node = std::make_unique<Node>(NodeKind::kChar);
    node->unit = unit;
    return node;
}

NodePtr MakeClass(std::vector<UnitRange> ranges) {
    auto node = std::make_unique<Node>(NodeKind::kClass);
    node->ranges = std::move(ranges);
    return node;
}

// The terms of one alternative, written at [begin, end) of the pattern.
NodePtr MakeSequence(std::vector<NodePtr> terms, std::size_t begin, std::size_t end) {
    // A lone term stands for the whole alternative and keeps its own span, so `begin` and `end`
    // count only for the empty and the multi-term case.
    if (terms.size() == 1) return std::move(terms[0]);
    auto node = std::make_unique<Node>(terms.empty() ? NodeKind::kEmpty : NodeKind::kConcat);
    node->children = std::move(terms);
    node->begin = std::uint32_t(begin);
    node->end = std::uint32_t(end);
    return node;
}

// A `max` of Node::kUnbounded means no upper limit. `min` may still exceed `max` here;
// ApplyQuantifier rejects that.
struct Quantifier {
    std::uint32_t min, max;
    std::size_t end;  // offset just past the quantifier (before a lazy '?')
};

// What the last term of an alternative is; decides whether a quantifier may follow.
enum class LastTerm { kNothing, kQuantifiable, kAssertion, kQuantified };

// The state of one group that is still open. OpenGroup pushes it and CloseGroup pops it, while Run
// pushes the root frame that stands for the whole pattern.
struct Frame {
    NodeKind kind = NodeKind::kEmpty;  // kGroup, kLookahead, or kEmpty for (?: ) and the root
    bool positive = true;
    std::uint32_t index = 0;
    std::size_t open = 0;           // where its '(' stands
    std::size_t content_begin = 0;  // just past "(", "(?:", "(?=" or "(?!"
    std::size_t alt_begin = 0;      // where the current alternative starts
    std::vector<NodePtr> alternatives;
    // Terms of the alternative being read; a '|' or the end of the frame turns them into one entry
    // of `alternatives`.
    std::vector<NodePtr> terms;
    LastTerm last = LastTerm::kNothing;
    // Kept apart from the node's own `begin` because the body of a (?: ) starts after the "(?:".
    // In "(?:ab)+" the body begins at 3 but the repeat must begin at 0.
    std::uint32_t last_begin = 0;  // where the last term's text starts (a (?: ) at its '(')
};

// A single-use parser: Run starts from the initial field values and does not reset them, so a new
// object is needed for each pattern.
class Parser {
  public:
    Parser(std::u16string_view pattern, std::vector<ParseNote>* notes)
        : p_(pattern), notes_(notes) {}

    ParsedPattern Run() {
        // The root frame stays at the bottom for the whole run, because CloseGroup refuses to pop
        // it. Top() therefore has a frame to return at each step.
        frames_.emplace_back();
        while (i_ < p_.size()) Step();
        // A group left open is reported at the end of the pattern, not at its '(': "(a" fails at
        // offset 2.
        if (frames_.size() > 1) throw Error(kErrExpectedParen, p_.size());
        ParsedPattern result;
        result.root = CloseDisjunction(frames_.back(), p_.size());
        result.group_count = groups_;
        result.has_backrefs = has_backrefs_;
        result.has_lookahead = has_lookahead_;
        return result;
    }

  private:
    // Call this afresh after OpenGroup or CloseGroup: pushing or popping a frame can invalidate an
    // earlier reference.
    Frame& Top() { return frames_.back(); }

    // A term that starts where the current step started; Step sets its end.
    void AddTerm(NodePtr node, LastTerm kind) {
        node->begin = std::uint32_t(step_begin_);
        // The raw pointer is taken before ownership moves into the frame. The node itself stays
        // where it is on the heap, so Step can still write its end through this pointer.
        step_term_ = node.get();
        AddSpannedTerm(std::move(node), kind, step_begin_);
    }
    // For terms whose node already has its span, such as groups. It leaves `step_term_` null, so
    // Step does not overwrite that span's end.
    void AddSpannedTerm(NodePtr node, LastTerm kind, std::size_t written_begin) {
        Top().terms.push_back(std::move(node));
        Top().last = kind;
        Top().last_begin = std::uint32_t(written_begin);
    }

    // Does nothing without a notes vector, so callers need no check of their own unless working
    // out the note costs something.
    void Note(ParseNoteKind kind, std::size_t begin, std::size_t end, char16_t unit = 0) {
        if (notes_) notes_->push_back({kind, std::uint32_t(begin), std::uint32_t(end), unit});
    }

    // `end`: where the frame's last alternative ends (its ')' or the pattern's end).
    static NodePtr CloseDisjunction(Frame& frame, std::size_t end) {
        // Moves the frame's contents out, so the frame must not be used for parsing afterwards. A
        // lone alternative is returned as it is, without an alternation node around it; "a|"
        // yields two, the second a kEmpty node.
        frame.alternatives.push_back(MakeSequence(std::move(frame.terms), frame.alt_begin, end));
        if (frame.alternatives.size() == 1) return std::move(frame.alternatives[0]);
        auto node = std::make_unique<Node>(NodeKind::kAlternation);
        node->children = std::move(frame.alternatives);
        node->begin = std::uint32_t(frame.content_begin);
        node->end = std::uint32_t(end);
        return node;
    }

    // Runs one step and then closes the span of the term it added. The end is only known here,
    // since an escape or a class may consume many units after its start.
    void Step() {
        step_begin_ = i_;
        step_term_ = nullptr;
        StepOnce();
        if (step_term_) step_term_->end = std::uint32_t(i_);
    }

    // Each branch either moves `i_` forward or throws, which is what lets the loop in Run end. A
    // new branch must do the same.
    void StepOnce() {
        const char16_t c = p_[i_];
        switch (c) {
            case '|':
                Top().alternatives.push_back(
                    MakeSequence(std::move(Top().terms), Top().alt_begin, i_));
                // The vector was just moved from and its content is unspecified, so it is cleared
                // before the next alternative fills it.
                Top().terms.clear();
                // A quantifier cannot reach back over the '|': in "a|*" the '*' throws at offset
                // 2.
                Top().last = LastTerm::kNothing;
                ++i_;
                Top().alt_begin = i_;
                return;
            case '(':
                OpenGroup();
                return;
            case ')':
                CloseGroup();
                return;
            case '*':
                ApplyQuantifier({0, Node::kUnbounded, i_ + 1});
                return;
            case '+':
                ApplyQuantifier({1, Node::kUnbounded, i_ + 1});
                return;
            case '?':
                ApplyQuantifier({0, 1, i_ + 1});
                return;
            case '{':
                // ParseBraces does not move `i_`, so when it finds no quantifier only the '{' is
                // taken as a literal and the units after it are parsed as ordinary pattern text.
                if (auto q = ParseBraces()) {
                    ApplyQuantifier(*q);
                } else {
                    if (notes_) NoteLiteralBrace();
                    AddTerm(MakeChar('{'), LastTerm::kQuantifiable);  // Annex B: a literal '{'
                    ++i_;
                }
                return;
            case '^':
                // Marked as an assertion so that a quantifier right after it is an error; \b and
                // \B in ParseEscape are treated the same way.
                AddTerm(std::make_unique<Node>(NodeKind::kLineStart), LastTerm::kAssertion);
                ++i_;
                return;
            case '$':
                AddTerm(std::make_unique<Node>(NodeKind::kLineEnd), LastTerm::kAssertion);
                ++i_;
                return;
            case '.': {
                NodePtr dot = MakeClass(DotRanges());
                // Has to be set before the move below, which leaves `dot` null.
                dot->form = NodeForm::kDot;
                AddTerm(std::move(dot), LastTerm::kQuantifiable);
                ++i_;
                return;
            }
            case '[':
                ParseClass();
                return;
            case '\\':
                ParseEscape();
                return;
            default:  // includes the Annex B literals ']' and '}'
                AddTerm(MakeChar(c), LastTerm::kQuantifiable);
                ++i_;
                return;
        }
    }

    void OpenGroup() {
        Frame frame;
        frame.open = i_;
        if (i_ + 1 < p_.size() && p_[i_ + 1] == '?') {
            // A pattern that ends right after "(?" gives 0 here, which matches none of the
            // accepted forms and so ends in the syntax error below.
            const char16_t k = i_ + 2 < p_.size() ? p_[i_ + 2] : 0;
            if (k == ':') {
                frame.kind = NodeKind::kEmpty;
            } else if (k == '=' || k == '!') {
                // Tested before counting up, so exactly kMaxLookaheadNesting lookaheads may be
                // open at once and the next one fails at its '('.
                if (lookahead_nesting_ == kMaxLookaheadNesting) throw Error(kErrSyntax, i_);
                ++lookahead_nesting_;
                frame.kind = NodeKind::kLookahead;
                frame.positive = k == '=';
                has_lookahead_ = true;
            } else {
                // The note has to come before the throw, as nothing after it runs.
                if (notes_) NoteGroupSyntax();
                throw Error(kErrSyntax, i_);
            }
            i_ += 3;
        } else {
            frame.kind = NodeKind::kGroup;
            // Numbers follow the order of the opening parentheses: in "(a(b))(c)" the outer group
            // is 1, "b" is 2 and "c" is 3. Counting at the '(' also makes "(a\1)" a backreference
            // to the group it stands in.
            frame.index = ++groups_;
            i_ += 1;
        }
        frame.content_begin = frame.alt_begin = i_;
        frames_.push_back(std::move(frame));
    }

    void CloseGroup() {
        // Only the root frame is left, so this ')' has no matching '('.
        if (frames_.size() == 1) throw Error(kErrSyntax, i_);
        // The frame is taken off the stack before its node is added, so that AddSpannedTerm puts
        // the node into the enclosing frame.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        // Counts lookaheads that are open, not all those seen: "(?=a)(?=b)" never gets past 1.
        if (frame.kind == NodeKind::kLookahead) --lookahead_nesting_;
        NodePtr body = CloseDisjunction(frame, i_);
        NodePtr node;
        if (frame.kind == NodeKind::kEmpty) {
            // The body takes the place of the group in the parent's terms. It keeps its inner
            // span, so the note is what records where the parentheses stood.
            node = std::move(body);
            Note(ParseNoteKind::kNonCapturingGroup, frame.open, i_ + 1);
        } else {
            node = std::make_unique<Node>(frame.kind);
            node->index = frame.index;
            node->positive = frame.positive;
            node->begin = std::uint32_t(frame.open);
            node->end = std::uint32_t(i_ + 1);
            node->children.push_back(std::move(body));
        }
        // Groups and (Annex B) lookaheads may be quantified.
        AddSpannedTerm(std::move(node), LastTerm::kQuantifiable, frame.open);
        ++i_;
    }

    // A well-formed {n}, {n,} or {n,m} at i_, or nothing (then '{' is a literal).
    std::optional<Quantifier> ParseBraces() const {
        std::size_t j = i_ + 1;
        // Reads digits at `j` and returns whether there was at least one.
        auto number = [&](std::uint32_t& value) {
            const std::size_t begin = j;
            std::uint64_t v = 0;
            while (j < p_.size() && IsDigit(p_[j])) {
                // Capping at kUnbounded after each digit keeps the 64-bit product from overflowing
                // however many digits follow. A count of 4294967295 or more thus becomes
                // kUnbounded.
                v = std::min<std::uint64_t>(v * 10 + (p_[j] - '0'), Node::kUnbounded);
                ++j;
            }
            value = std::uint32_t(v);
            return j > begin;
        };
        Quantifier q{0, 0, 0};
        // Without a minimum, as in "{,5}", this is no quantifier.
        if (!number(q.min)) return std::nullopt;
        if (j < p_.size() && p_[j] == ',') {
            ++j;
            // "{2,}" has no upper limit, while "{3}" takes the branch below and gets 3 for both
            // bounds.
            if (!number(q.max)) q.max = Node::kUnbounded;
        } else {
            q.max = q.min;
        }
        if (j >= p_.size() || p_[j] != '}') return std::nullopt;
        q.end = j + 1;
        return q;
    }

    void ApplyQuantifier(const Quantifier& q) {
        // The test looks at how the term was written, not at its node: "^*" fails, but "(?:^)*" is
        // accepted because CloseGroup marks each closed group as quantifiable.
        if (Top().last != LastTerm::kQuantifiable) {
            // A '+' after a finished quantifier, as in "a++" or "a*?+", gets a note of its own;
            // other doubled quantifiers such as "a*{2}" just throw.
            if (Top().last == LastTerm::kQuantified && p_[i_] == '+')
                Note(ParseNoteKind::kPossessiveQuantifier, i_, i_ + 1);
            if (Top().last == LastTerm::kAssertion)
                Note(ParseNoteKind::kQuantifiedAssertion, Top().last_begin, q.end);
            throw Error(kErrUnexpectedQuantifier, i_);
        }
        // "{3,1}" is a syntax error at its '{'. This comes after the check above, so with nothing
        // to repeat the unexpected quantifier is reported instead.
        if (q.min > q.max) throw Error(kErrSyntax, i_);
        auto node = std::make_unique<Node>(NodeKind::kRepeat);
        node->min = q.min;
        node->max = q.max;
        // `offset` marks the quantifier and `begin` the repeated term: "ab{2}" gives offset 2,
        // begin 1 and end 5.
        node->offset = std::uint32_t(i_);
        i_ = q.end;
        if (i_ < p_.size() && p_[i_] == '?') {
            node->greedy = false;
            ++i_;
        }
        node->begin = Top().last_begin;
        node->end = std::uint32_t(i_);
        // Must be read before the term is moved into the repeat below, which leaves `back()` null.
        if (Top().terms.back()->kind == NodeKind::kLookahead)
            Note(ParseNoteKind::kQuantifiedLookahead, node->begin, node->end);
        node->children.push_back(std::move(Top().terms.back()));
        // The repeat takes the slot of the term it wraps, so the order and number of terms stay
        // the same.
        Top().terms.back() = std::move(node);
        Top().last = LastTerm::kQuantified;
    }

    // The octal escape starting at i_ (a digit 0-7): up to three digits, value at most 0377.
    char16_t ParseOctal() {
        const char16_t first = p_[i_];
        std::uint32_t value = first - '0';
        ++i_;
        if (i_ < p_.size() && IsOctal(p_[i_])) {
            value = value * 8 + (p_[i_] - '0');
            ++i_;
            // A third digit is read only after a first digit of 0 to 3, which keeps the value
            // within 0377. "\377" is 255, but "\400" is octal 40, or 32, followed by a literal
            // '0'.
            if (first <= '3' && i_ < p_.size() && IsOctal(p_[i_])) {
                value = value * 8 + (p_[i_] - '0');
                ++i_;
            }
        }
        return char16_t(value);
    }

    // Escapes shared by both contexts: \f \n \r \t \v \xhh \uhhhh \cX and identity escapes.
    // i_ is at the character after the backslash; consumes it (and its operands).
    char16_t ParseCharacterEscape() {
        const char16_t e = p_[i_];
        switch (e) {
            case 'f':
                ++i_;
                return 0x0C;
            case 'n':
                ++i_;
                return 0x0A;
            case 'r':
                ++i_;
                return 0x0D;
            case 't':
                ++i_;
                return 0x09;
            case 'v':
                ++i_;
                return 0x0B;
            case 'x':
            case 'u': {
                const std::size_t digits = e == 'x' ? 2 : 4;
                std::uint32_t value = 0;
                std::size_t k = 0;
                // Looks ahead without moving `i_`, stopping at the first unit that is no hex digit
                // or at the end of the pattern.
                for (; k < digits && i_ + 1 + k < p_.size(); ++k) {
                    const int h = HexValue(p_[i_ + 1 + k]);
                    if (h < 0) break;
                    value = value * 16 + std::uint32_t(h);
                }
                if (k == digits) {
                    i_ += 1 + digits;
                    return char16_t(value);
                }
                Note(ParseNoteKind::kIncompleteHexEscape, i_ - 1, i_ + 1, e);
                ++i_;
                return e;  // not enough hex digits: the letter itself
            }
            case 'c':
                if (i_ + 1 < p_.size() && IsAsciiLetter(p_[i_ + 1])) {
                    const char16_t letter = p_[i_ + 1];
                    i_ += 2;
                    // The low five bits are the same for both cases: 'M' is 77 and 'm' is 109, and
                    // both give 13.
                    return char16_t(letter % 32);
                }
                Note(ParseNoteKind::kControlWithoutLetter, i_ - 1, i_ + 1, e);
                ++i_;
                return 'c';  // the backslash is dropped; what follows is parsed normally
            default:
                // Punctuation such as "\." passes without a note, since dropping the backslash
                // there is the usual meaning.
                if (IsAsciiLetter(e)) Note(ParseNoteKind::kIdentityEscape, i_ - 1, i_ + 1, e);
                ++i_;
                return e;
        }
    }

    void ParseEscape() {
        const std::size_t start = i_;
        // A backslash that ends the pattern has nothing to escape; the error stands at the
        // backslash.
        if (i_ + 1 >= p_.size()) throw Error(kErrSyntax, start);
        ++i_;
        const char16_t e = p_[i_];
        switch (e) {
            case 'b':
            case 'B':
                ++i_;
                AddTerm(std::make_unique<Node>(e == 'b' ? NodeKind::kWordBoundary
                                                        : NodeKind::kNotWordBoundary),
                        LastTerm::kAssertion);
                return;
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                ++i_;
                {
                    NodePtr set = MakeClass(ClassEscapeRanges(e));
                    set->form = NodeForm::kClassEscape;
                    // The letter is kept because the ranges alone do not say how the set was
                    // written.
                    set->unit = e;
                    AddTerm(std::move(set), LastTerm::kQuantifiable);
                }
                return;
            default:
                break;
        }
        // Digits are taken out here, since ParseCharacterEscape would treat them as identity
        // escapes.
        if (IsDigit(e)) {
            ParseDigitEscape();
            return;
        }
        NodePtr unit = MakeChar(ParseCharacterEscape());
        unit->form = NodeForm::kEscape;
        AddTerm(std::move(unit), LastTerm::kQuantifiable);
    }

    // Backreference or octal escape: i_ is at the first digit. "Open before this point" counts
    // the capturing '(' to the left, closed or not.
    void ParseDigitEscape() {
        const char16_t d1 = p_[i_];
        if (d1 != '0') {
            const std::uint32_t n = d1 - '0';
            if (i_ + 1 < p_.size() && IsDigit(p_[i_ + 1])) {
                const std::uint32_t nm = n * 10 + (p_[i_ + 1] - '0');
                // Two digits win if that many groups have been opened so far. "\12" is group 12
                // after twelve groups, group 1 followed by a literal '2' after three, and octal
                // 012, or 10, after none. No third digit is tried, so 99 is the highest group that
                // can be referenced.
                if (nm <= groups_) {
                    i_ += 2;
                    AddBackRef(nm);
                    return;
                }
            }
            if (n <= groups_) {
                ++i_;
                AddBackRef(n);
                // `i_` is already past the first digit, so the span runs from the backslash
                // through the digit that follows the reference.
                if (i_ < p_.size() && IsDigit(p_[i_]))
                    Note(ParseNoteKind::kBackRefThenDigit, i_ - 2, i_ + 1);
                return;
            }
            if (!IsOctal(d1)) {  // \8 and \9: the digit itself
                Note(ParseNoteKind::kDigitEscape, i_ - 1, i_ + 1, d1);
                ++i_;
                NodePtr digit = MakeChar(d1);
                digit->form = NodeForm::kEscape;
                AddTerm(std::move(digit), LastTerm::kQuantifiable);
                return;
            }
        }
        // Saved now because ParseOctal moves `i_` by one to three digits.
        const std::size_t escape = i_ - 1;
        NodePtr octal = MakeChar(ParseOctal());
        octal->form = NodeForm::kOctal;
        // "\0" is left out, as it cannot be mistaken for a backreference.
        if (d1 != '0') Note(ParseNoteKind::kOctalEscape, escape, i_, d1);
        AddTerm(std::move(octal), LastTerm::kQuantifiable);
    }

    void AddBackRef(std::uint32_t index) {
        auto node = std::make_unique<Node>(NodeKind::kBackRef);
        node->index = index;
        has_backrefs_ = true;
        AddTerm(std::move(node), LastTerm::kQuantifiable);
    }

    // One class atom: a unit, or a class escape's ranges.
    struct ClassAtom {
        // When true, `set` holds the atom and `unit` is unused; otherwise `unit` holds it.
        bool is_set = false;
        char16_t unit = 0;
        std::vector<UnitRange> set;
    };

    // The caller must make sure that `i_` is inside the pattern. ParseClass decides what ']' and
    // '-' mean before calling; here they are plain units.
    ClassAtom ParseClassAtom() {
        ClassAtom atom;
        if (p_[i_] != '\\') {
            atom.unit = p_[i_++];
            return atom;
        }
        if (i_ + 1 >= p_.size()) throw Error(kErrSyntax, i_);
        ++i_;
        const char16_t e = p_[i_];
        switch (e) {
            case 'b':
                Note(ParseNoteKind::kBackspaceInClass, i_ - 1, i_ + 1);
                ++i_;
                atom.unit = 0x08;
                return atom;
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                ++i_;
                atom.is_set = true;
                atom.set = ClassEscapeRanges(e);
                return atom;
            default:
                break;
        }
        // The number of groups plays no part here: "[\1]" is the unit 1 even after an opened
        // group.
        if (IsOctal(e)) {
            atom.unit = ParseOctal();  // inside a class digits are only ever octal
        } else if (IsDigit(e)) {
            atom.unit = e;
            ++i_;
        } else {
            atom.unit = ParseCharacterEscape();
        }
        return atom;
    }

    void ParseClass() {
        ++i_;
        bool negated = false;
        if (i_ < p_.size() && p_[i_] == '^') {
            negated = true;
            ++i_;
        }
        std::vector<UnitRange> ranges;
        // A ']' right after '[' or '[^' is a member, not the end: "[]a]" is the class of ']'
        // and 'a', and "[]" and "[^]" are unclosed.
        const std::size_t members_start = i_;
        for (;;) {
            if (i_ >= p_.size()) throw Error(kErrExpectedBracket, p_.size());
            if (p_[i_] == ']' && i_ != members_start) {
                ++i_;
                break;
            }
            if (p_[i_] == ']') Note(ParseNoteKind::kBracketFirstInClass, i_, i_ + 1);
            const std::size_t atom_start = i_;
            ClassAtom first = ParseClassAtom();
            // A '-' makes a range only if something other than the closing ']' follows. "[a-]"
            // holds 'a' and '-', and in "[a-b-c]" the second '-' is a plain member because it is
            // read as an atom of its own.
            if (i_ + 1 < p_.size() && p_[i_] == '-' && p_[i_ + 1] != ']') {
                ++i_;
                ClassAtom last = ParseClassAtom();
                // A set such as \d cannot be an end of a range, and the ends must not run
                // backwards. Equal ends are fine. The error points at the first atom, so "[z-a]"
                // fails at offset 1.
                if (first.is_set || last.is_set || first.unit > last.unit)
                    throw Error(kErrInvalidRange, atom_start);
                // Ranges are gathered as written and may overlap; passing them through CharClass
                // below sorts and merges them, so "[b-da-c]" becomes a-d.
                ranges.emplace_back(first.unit, last.unit);
            } else if (first.is_set) {
                ranges.insert(ranges.end(), first.set.begin(), first.set.end());
            } else {
                ranges.emplace_back(first.unit, first.unit);
            }
        }
        // The negation stays a flag: under IgnoreCase the compiler closes the listed set first
        // and negates afterwards, as the flavour's class matching does.
        NodePtr node = MakeClass(CharClass(std::move(ranges)).ranges());
        node->positive = !negated;
        node->form = NodeForm::kBracket;
        AddTerm(std::move(node), LastTerm::kQuantifiable);
    }

    // What a '{' read as a literal character looks like: {,n} or anything else.
    void NoteLiteralBrace() {
        std::size_t j = i_ + 1;
        if (j < p_.size() && p_[j] == ',') {
            ++j;
            while (j < p_.size() && IsDigit(p_[j])) ++j;
            // Being past `i_ + 2` means at least one digit followed the comma: "{,5}" is noted
            // from '{' to '}', while "{,}" falls through to the plain note for the '{' alone.
            if (j > i_ + 2 && j < p_.size() && p_[j] == '}') {
                Note(ParseNoteKind::kBraceWithoutMinimum, i_, j + 1);
                return;
            }
        }
        Note(ParseNoteKind::kBraceLiteral, i_, i_ + 1);
    }

    // The construct of a "(?" that is none of (?: (?= (?!, told by what follows the '?'.
    void NoteGroupSyntax() {
        // Reads as 0 past the end, so the tests below need no bounds checks.
        const auto at = [&](std::size_t k) -> char16_t { return k < p_.size() ? p_[k] : 0; };
        const char16_t k = at(i_ + 2);
        ParseNoteKind kind = ParseNoteKind::kOtherGroupSyntax;
        std::size_t end = std::min(i_ + 3, p_.size());
        // Must come before the named-group test, which would also accept the '<' of "(?<=".
        if (k == '<' && (at(i_ + 3) == '=' || at(i_ + 3) == '!')) {
            kind = ParseNoteKind::kLookbehind;
            end = i_ + 4;
        } else if (k == '<' || k == '\'' || (k == 'P' && at(i_ + 3) == '<')) {
            kind = ParseNoteKind::kNamedGroup;
            const char16_t close = k == '\'' ? u'\'' : u'>';
            std::size_t j = i_ + 3;
            while (j < p_.size() && p_[j] != close && p_[j] != ')') ++j;
            // The span includes the closing mark if there is one: "(?<n>a)" gives [0, 5). If a ')'
            // or the end of the pattern comes first, it stops just before that.
            end = j < p_.size() && p_[j] == close ? j + 1 : j;
        } else if (k == '>') {
            kind = ParseNoteKind::kAtomicGroup;
        } else if (IsAsciiLetter(k) || k == '-') {
            kind = ParseNoteKind::kInlineFlags;
            std::size_t j = i_ + 2;
            while (j < p_.size() && (IsAsciiLetter(p_[j]) || p_[j] == '-')) ++j;
            // A ')' or ':' that ends the flags belongs to the span, so "(?i)" is covered whole.
            end = j < p_.size() && (p_[j] == ')' || p_[j] == ':') ? j + 1 : j;
        }
        Note(kind, i_, end);
    }

    std::u16string_view p_;
    // Not owned, and null when the caller wants no notes.
    std::vector<ParseNote>* notes_;
    // The next unit to read; the parsing methods move it past what they consume.
    std::size_t i_ = 0;
    std::size_t step_begin_ = 0;  // where the current step started
    Node* step_term_ = nullptr;   // the term the current step added, if any
    // Capturing groups opened so far. It gives the next group its index and decides in
    // ParseDigitEscape whether digits are a reference.
    std::uint32_t groups_ = 0;
    bool has_backrefs_ = false;
    bool has_lookahead_ = false;
    std::uint32_t lookahead_nesting_ = 0;  // lookaheads open at i_
    std::vector<Frame> frames_;
};

}  // namespace

// Notes are appended to whatever the vector already holds, and those gathered before a throw stay
// in it.
ParsedPattern Parse(std::u16string_view pattern, std::vector<ParseNote>* notes) {
    return Parser(pattern, notes).Run();
}

}  // namespace vantello::engine
