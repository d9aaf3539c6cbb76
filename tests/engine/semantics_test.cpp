// Matching semantics by construct: one table, run through every matcher (the strategy's choice,
// the backtracker, and the Pike VM, the lazy DFA and the one-pass matcher for patterns they
// accept), all of which must agree.
#include <gtest/gtest.h>

#include <vector>

#include "engine/matchers/lazy_dfa.h"
#include "engine/matchers/one_pass.h"
#include "engine/matchers/pike_vm.h"
#include "engine/matchers/span_captures.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

using namespace std::literals;

struct Case {
    std::u16string_view pattern;
    unsigned flags;
    std::u16string_view subject;
    bool global;
    const char* expected;  // Describe() format
};

constexpr unsigned I = kIgnoreCase;
constexpr unsigned M = kMultiline;

const Case kCases[] = {
    // Literals, alternation, groups.
    {u"abc", 0, u"xxabcabc", true, "@2:abc ; @5:abc"},
    {u"a|ab", 0, u"abc", false, "@0:a"},
    {u"(a|ab)(c|bcd)", 0, u"abcd", false, "@0:abcd,a,bcd"},
    {u"(?:ab)+", 0, u"ababa", false, "@0:abab"},
    {u"", 0, u"test", true, "@0: ; @1: ; @2: ; @3: ; @4:"},
    {u"x*", 0, u"axxb", true, "@0: ; @1:xx ; @3: ; @4:"},
    {u"|a", 0, u"a", true, "@0: ; @1:"},
    {u"a\\0b", 0, u"za\u0000b"sv, false, "@1:a\\u0000b"},
    // Quantifiers: greedy, lazy, counted.
    {u"a{2}", 0, u"aaaaa", true, "@0:aa ; @2:aa"},
    {u"a{2,}", 0, u"aaaaa", false, "@0:aaaaa"},
    {u"a{2,3}", 0, u"aaaaa", true, "@0:aaa ; @3:aa"},
    {u"a{2,3}?", 0, u"aaaaa", true, "@0:aa ; @2:aa"},
    {u"a{0}b", 0, u"ab", false, "@1:b"},
    {u"(a){0}b", 0, u"ab", false, "@1:b,~"},
    {u"a*?b", 0, u"aaab", false, "@0:aaab"},
    {u"a+?", 0, u"aaa", false, "@0:a"},
    {u"a??b", 0, u"ab", false, "@0:ab"},
    {u"<.*>", 0, u"<a><b>", false, "@0:<a><b>"},
    {u"<.*?>", 0, u"<a><b>", true, "@0:<a> ; @3:<b>"},
    {u"(a|b)*?c", 0, u"abc", false, "@0:abc,b"},
    // Counts too large to copy out run as counters (compiler.cpp), in the backtracker only:
    // greedy and lazy, iterations below and past the min, bodies that can match empty (only
    // the iterations past the min must consume), captures in the body, a counter inside a
    // counter and inside copies.
    {u"a{0,200000}", 0, u"aaa", true, "@0:aaa ; @3:"},
    {u"a{200000}", 0, u"aaa", false, "none"},
    {u"a{100000,}", 0, u"aaa", false, "none"},
    {u"a{2,200000}?", 0, u"aaaaa", true, "@0:aa ; @2:aa"},
    {u"(?:a|ab){2,200000}c", 0, u"aababc", false, "@0:aababc"},
    {u"(?:ab|a){2,200000}?c", 0, u"aababc", false, "@0:aababc"},
    {u"(a|b){3,200000}", 0, u"abba", false, "@0:abba,a"},
    {u"(?:a?){3,200000}b", 0, u"aab", false, "@0:aab"},
    {u"(?:a*?){2,200000}b", 0, u"aab", false, "@0:aab"},
    {u"(a*){2,200000}b", 0, u"aab", false, "@0:aab,"},
    {u"x(?:y{3,5}z){1,200000}", 0, u"xyyyzyyyyyz", false, "@0:xyyyzyyyyyz"},
    {u"(?:a{1,200000}b){2}", 0, u"aabab", false, "@0:aabab"},
    {u"(?:(?:ab){1,70000}c){1,70000}", 0, u"ababcabcx", false, "@0:ababcabc"},
    {u"(?:ab){70000}|c", 0, u"abc", true, "@2:c"},
    {u"(?=(a{2,200000}))\\1b", 0, u"aaaab", false, "@0:aaaab,aaaa"},
    {u"(a)(?:b\\1){2,200000}", 0, u"ababab", false, "@0:ababa,a"},
    // Annex B literals: lone braces and brackets.
    {u"a{", 0, u"a{", false, "@0:a{"},
    {u"a{,2}", 0, u"a{,2}", false, "@0:a{,2}"},
    {u"a{1,x}", 0, u"a{1,x}", false, "@0:a{1,x}"},
    {u"}]", 0, u"x}]", false, "@1:}]"},
    {u"{", 0, u"{", false, "@0:{"},
    {u"x{ 2}", 0, u"x{ 2}", false, "@0:x{ 2}"},
    // Single-unit loops next to their continuation: where giving units back matters (the
    // continuation can start with a unit the loop takes) and where it cannot.
    {u"([^;]+);([^;]*)$", M, u"ab;cd\nef;g", true, "@0:ab;cd,ab,cd ; @5:\\u000Aef;g,\\u000Aef,g"},
    {u"(\\w+)(\\w)", 0, u"abc de", true, "@0:abc,ab,c ; @4:de,d,e"},
    {u"(a+)(ab)", 0, u"aaab", false, "@0:aaab,aa,ab"},
    {u"(x*)(x)$", M, u"xxx\nxx", true, "@0:xxx,xx,x ; @4:xx,x,x"},
    {u"(.*?) \\{([^}]*)\\}$", M, u"a b {c} {d}\nx {y}", true,
     "@0:a b {c} {d},a b {c},d ; @12:x {y},x,y"},
    {u"(.*?)(b+)", 0, u"aabbbc", false, "@0:aabbb,aa,bbb"},
    // A lazy loop passes over units whose next unit the continuation's second cannot take,
    // the last unit of a line or of the subject included.
    {u"(a*?)ab", 0, u"aaab aab ab aa", true, "@0:aaab,aa ; @5:aab,a ; @9:ab,"},
    {u"^(.*?)ab", M, u"xa\nxab\nya", true, "@3:xab,x"},
    {u"(.*?)\\.x", I, u"a.b.X", false, "@0:a.b.X,a.b"},
    {u"([^x]*?)xy", 0, u"axzxy", false, "@2:zxy,z"},
    {u"(a+?)(a)", 0, u"aaa", false, "@0:aa,a,a"},
    {u"([a-z]+?)K", I, u"abkKx", false, "@0:abk,ab"},
    {u"(A*)b", I, u"aAab", false, "@0:aAab,aAa"},
    {u"([^ ]+)\\b", 0, u"ab, cd", true, "@0:ab,ab ; @4:cd,cd"},
    // Captures: not reset on repetition, empty iterations end a loop.
    {u"(z)((a+)?(b+)?(c))*", 0, u"zaacbbbcac", false, "@0:zaacbbbcac,z,ac,a,bbb,c"},
    {u"(a)|b", 0, u"b", false, "@0:b,~"},
    {u"(?:(a)|b)+", 0, u"ab", false, "@0:ab,a"},
    {u"(a*)*", 0, u"b", false, "@0:,~"},
    {u"(a*)+", 0, u"b", false, "@0:,"},
    {u"(a*)*b", 0, u"aab", false, "@0:aab,aa"},
    {u"(a|)*b", 0, u"aab", false, "@0:aab,a"},
    {u"(?:a?)*?b", 0, u"ab", false, "@0:ab"},
    {u"(a?){2,4}c", 0, u"aac", false, "@0:aac,a"},
    {u"(?:(a)|(b))*", 0, u"ab", false, "@0:ab,a,b"},
    {u"(a)(?:x|(b))*", 0, u"abx", false, "@0:abx,a,b"},
    {u"((a)|b)+", 0, u"ab", false, "@0:ab,b,a"},
    // Former bug: a failed later iteration left its start for an earlier iteration's capture.
    {u"(a[\\s\\S]+){0,2}\\1", 0, u"aaa_", false, "@0:,~"},
    {u"(?:(1{0,2})+)\\B", 0, u"-Aa", true, "@0:, ; @2:,"},
    // Backreferences.
    {u"(a)\\1", 0, u"aa", false, "@0:aa,a"},
    {u"\\1(a)", 0, u"aa\u0001a", false, "@2:\\u0001a,a"},
    {u"(a\\1)", 0, u"aa", false, "@0:a,a"},
    {u"(\\w+)\\s+\\1", 0, u"hello hello world", false, "@0:hello hello,hello"},
    {u"(a)|\\1b", 0, u"b", false, "@0:b,~"},
    // No match starts past the last unit that every match holds: a match may start on it, and
    // what a negative lookahead reads is not required.
    {u"y(a?)\\1", 0, u"xxy", false, "@2:y,"},
    {u"(\\w)\\1!", 0, u"aa! bb cc!", true, "@0:aa!,a ; @7:cc!,c"},
    {u"(?!x)(a)\\1", 0, u"aa", false, "@0:aa,a"},
    // A backreference fails where the test after it fails at the captured text's end (without
    // comparing it), and a pattern anchored at the text's end needs a text whose last unit a
    // match can end with.
    {u"(a*)\\1b", 0, u"aaab", false, "@1:aab,a"},
    {u"(a*)\\1b", 0, u"aaaab", false, "@0:aaaab,aa"},
    {u"(?=(a+))\\1b", 0, u"aaacb", false, "none"},
    {u"(?=(a+))\\1b", 0, u"ab ab", true, "@0:ab,a ; @3:ab,a"},
    {u"^(a+)+\\1$", 0, u"aaaa", false, "@0:aaaa,a"},
    {u"^(a+)+\\1$", 0, u"aaab", false, "none"},
    {u"^(a+)+\\1$", I, u"aaaA", false, "@0:aaaA,a"},
    {u"^(a+)+\\1$", M, u"aa\nb", false, "@0:aa,a"},
    {u"^(a|ab)+\\1$", 0, u"abab", false, "@0:abab,ab"},
    {u"(\\w+)\\s\\1$", 0, u"xab ab", false, "@1:ab ab,ab"},
    // A failed attempt that set a group with no choice left to undo it: the next attempt
    // starts with the group unset.
    {u"(?:a|b(c)x)\\1", 0, u"bcz a bcxc", true, "@4:a,~ ; @6:bcxc,c"},
    {u"(?:(a)|b\\1)+", 0, u"aba", false, "@0:aba,a"},
    {u"(A)\\1", I, u"aA", false, "@0:aA,a"},
    {u"(\\u00E0)\\1", I, u"\u00E0\u00C0", false, "@0:\\u00E0\\u00C0,\\u00E0"},
    // Octal and the digit rules.
    {u"\\101", 0, u"A", false, "@0:A"},
    {u"\\0", 0, u"a\u0000"sv, false, "@1:\\u0000"},
    {u"\\08", 0, u"\u00008"sv, false, "@0:\\u00008"},
    {u"\\0123", 0, u"\n3", false, "@0:\\u000A3"},
    {u"\\400", 0, u" 0", false, "@0: 0"},
    {u"\\8\\9", 0, u"89", false, "@0:89"},
    {u"\\1", 0, u"\u0001", false, "@0:\\u0001"},
    {u"(a)\\12", 0, u"aa2", false, "@0:aa2,a"},
    {u"(a)\\18", 0, u"aa8", false, "@0:aa8,a"},
    {u"\\18", 0, u"\u00018", false, "@0:\\u00018"},
    {u"((((((((((a))))))))))\\10", 0, u"aa", false, "@0:aa,a,a,a,a,a,a,a,a,a,a"},
    {u"(((((((((a)))))))))\\10", 0, u"aa0", false, "@0:aa0,a,a,a,a,a,a,a,a,a"},
    {u"[\\1]", 0, u"\u0001", false, "@0:\\u0001"},
    {u"[\\12]", 0, u"\n", false, "@0:\\u000A"},
    {u"[\\8]", 0, u"8", false, "@0:8"},
    // \nml: the backreference readings come first; three octal digits only when neither \nm
    // nor \n is a backreference (and inside a class).
    {u"(a)\\170", 0, u"ax aa70", true, "@3:aa70,a"},
    {u"\\170", 0, u"70 x", true, "@3:x"},
    {u"\\1700", 0, u"x0", false, "@0:x0"},
    {u"(a)\\377", 0, u"a\u00FF", false, "@0:a\\u00FF,a"},
    {u"[\\170]", 0, u"1x", false, "@1:x"},
    // Escapes.
    {u"\\x41\\x4", 0, u"Ax4", false, "@0:Ax4"},
    {u"\\u0041\\u04", 0, u"Au04", false, "@0:Au04"},
    {u"\\cJ\\cj", 0, u"\n\n", false, "@0:\\u000A\\u000A"},
    {u"\\c1", 0, u"c1", false, "@0:c1"},
    {u"[\\c1]+", 0, u"1c", false, "@0:1c"},
    {u"\\q\\/\\.", 0, u"q/.", false, "@0:q/."},
    {u"\\f\\v\\t", 0, u"\f\v\t", false, "@0:\\u000C\\u000B\\u0009"},
    // Classes.
    {u"[a-c]+", 0, u"xabcd", false, "@1:abc"},
    {u"[^a-c]+", 0, u"abxyc", false, "@2:xy"},
    // A ']' right after '[' or '[^' is a member.
    {u"[]a]", 0, u"]", false, "@0:]"},
    {u"[]a]", 0, u"a]", true, "@0:a ; @1:]"},
    {u"[^]a]", 0, u"]ab", false, "@2:b"},
    {u"[]-a]+", 0, u"x^_a]b", false, "@1:^_a]"},
    {u"[a-]+", 0, u"-a-", false, "@0:-a-"},
    {u"[-a]+", 0, u"-a-", false, "@0:-a-"},
    {u"[a-c-e]+", 0, u"e-b", false, "@0:e-b"},
    {u"[\\d-]+", 0, u"1-2", false, "@0:1-2"},
    {u"[\\b]", 0, u"\u0008", false, "@0:\\u0008"},
    {u"[\\w]+", 0, u"a_1-", false, "@0:a_1"},
    {u"[\\W]", 0, u"a-", false, "@1:-"},
    {u"[.]", 0, u"a.", false, "@1:."},
    {u"[\\-\\]]+", 0, u"]-", false, "@0:]-"},
    // Class escapes and dot.
    {u"\\d+\\D", 0, u"a12b", false, "@1:12b"},
    {u"\\s+", 0, u" \t\n\r\f\v\u00A0", false, "@0: \\u0009\\u000A\\u000D\\u000C\\u000B"},
    {u"\\S", 0, u"\u00A0", false, "@0:\\u00A0"},
    {u"\\w+", 0, u"\u00E9t\u00E9", false, "@1:t"},
    {u".+", 0, u"a\r\u2028\u2029\nb", true, "@0:a\\u000D\\u2028\\u2029 ; @5:b"},
    // Anchors and boundaries.
    {u"^a", 0, u"ba", false, "none"},
    {u"^a", M, u"b\na\ra", true, "@2:a ; @4:a"},
    {u"a$", 0, u"a\na", true, "@2:a"},
    {u"a$", M, u"a\na\ra", true, "@0:a ; @2:a ; @4:a"},
    {u"^$", M, u"a\n\nb", true, "@2:"},
    {u"$", 0, u"ab", true, "@2:"},
    // ^ and $ without Multiline hold at the text's bounds only (the lazy DFA tells them from
    // line breaks). A pattern anchored at the start makes one attempt, at 0; one whose every
    // match ends at the text's end is found by the DFA's reverse pass from there: the leftmost
    // start wins, captures come from the span, $ never holds before a final line break, and a
    // global search goes on at the end (an empty match there after a longer one).
    {u"^a{2,5}$", 0, u"aaaaaa", true, "none"},
    {u"^a{2,5}$", 0, u"aaaa", true, "@0:aaaa"},
    {u"^((aaa)|(aa))$", 0, u"aa", true, "@0:aa,aa,~,aa"},
    {u"^.bc(d|e)", 0, u"zbce abcd", true, "@0:zbce,e"},
    {u"^(([\\s\\S]*)()()($))", 0, u"a\nb\n", true,
     "@0:a\\u000Ab\\u000A,a\\u000Ab\\u000A,a\\u000Ab\\u000A,,,"},
    {u"^a|b", 0, u"\nab", true, "@2:b"},
    {u"\\w$", 0, u"**x", true, "@2:x"},
    {u"\\w$", 0, u"x*", true, "none"},
    {u"a$", 0, u"a\n", true, "none"},
    {u"a$", 0, u"a\r", true, "none"},
    {u"\\n$", 0, u"a\n", true, "@1:\\u000A"},
    {u"x*$", 0, u"axx", true, "@1:xx ; @3:"},
    {u"(x?)$", 0, u"ab", true, "@2:,"},
    {u"(b+|)$", 0, u"abb", true, "@1:bb,bb ; @3:,"},
    {u"(a+|b)(a*)$", 0, u"baaa", true, "@0:baaa,b,aaa"},
    {u"(a|ab)(c|bcd)(d*)$", 0, u"abcd", true, "@0:abcd,a,bcd,"},
    {u"[XYZ]AB$", 0, u"XAB YAB ZAB", true, "@8:ZAB"},
    {u"[ -~]*AB$", 0, u"\u00E9x AB\nAB AB", true, "@6:AB AB"},
    {u"ab$", I, u"xAB", true, "@1:AB"},
    {u"a$|b$", 0, u"xab", true, "@2:b"},
    {u"a$|b", 0, u"bab", true, "@0:b ; @2:b"},
    {u"\\b$", 0, u"ab", true, "@2:"},
    {u"a\\B$", 0, u"a", true, "none"},
    {u"(?:^|,)(\\w*)$", 0, u"ab,cd", true, "@2:,cd,cd"},
    {u"\\bab", 0, u"cab ab", false, "@4:ab"},
    {u"\\Bb", 0, u"b ab", false, "@3:b"},
    {u"\\b", 0, u"ab", true, "@0: ; @2:"},
    {u"\\b\u00E9", 0, u"a\u00E9", false, "@1:\\u00E9"},
    {u"\\B\u00E9", 0, u"a\u00E9\u00E9", false, "@2:\\u00E9"},
    // Assertions the lazy DFA decides when it sees the next unit (or the end), with captures
    // filled on the span plus one unit of context on each side.
    {u"\\b\\w+n\\b", 0, u"an ann, nan.n", true, "@0:an ; @3:ann ; @8:nan"},
    {u"(\\w+)\\b(\\W*)", 0, u"ab, cd", true, "@0:ab, ,ab,,  ; @4:cd,cd,"},
    {u"a\\b|ab", 0, u"ab a", true, "@0:ab ; @3:a"},
    {u"\\Ba+\\B", 0, u"baaab aa", true, "@1:aaa"},
    {u"(?:\\b\\w)+", 0, u"a bc", true, "@0:a ; @2:b"},
    {u"^(\\w*)$", M, u"ab\r\n\ncd\n", true, "@0:ab,ab ; @3:, ; @4:, ; @5:cd,cd ; @8:,"},
    {u"^$", M, u"a\r\n\r\nb", true, "@2: ; @3: ; @4:"},
    {u"^\\w+:(\\d+)$", M, u"x:1\ny:22z\nzz:3", true, "@0:x:1,1 ; @10:zz:3,3"},
    {u"\\d+$|\\w", M, u"a1\n22", true, "@0:a ; @1:1 ; @3:22"},
    // Lookahead.
    {u"a(?=b)", 0, u"acab", false, "@2:a"},
    {u"a(?!b)", 0, u"abac", false, "@2:a"},
    {u"(?=(a+))a*b\\1", 0, u"baaabac", false, "@3:aba,a"},
    {u"(?=(a+))", 0, u"baaabac", false, "@1:,aaa"},
    // A capturing body entered again at a state of an earlier successful run replays that run's
    // writes: groups that took no part keep their values, group starts come from this run.
    {u"(?=(a*)(b)?)\\w", 0, u"aab", true, "@0:a,aa,b ; @1:a,a,b ; @2:b,,b"},
    {u"(?:(?=(a+)|(b))\\w)+", 0, u"aab", false, "@0:aab,a,b"},
    {u"(?=(a*(?=(b*))))a", 0, u"aabb", true, "@0:a,aa,bb ; @1:a,a,bb"},
    {u"(?!(a))\\w", 0, u"ab", false, "@1:b,~"},
    {u"(?=a)*a", 0, u"a", false, "@0:a"},
    {u"(?=a){2}a", 0, u"a", false, "@0:a"},
    {u"(?=(a))+a", 0, u"a", false, "@0:a,a"},
    {u"(?=(\\d+))\\w+\\1", 0, u"123x12", false, "none"},
    {u"(?:(?=(b))|a)+", 0, u"ab", false, "@0:a,~"},
    {u"(a(?=b))*", 0, u"aab", false, "@0:,~"},
    // Lookaheads decided by the right-to-left table: assertions, nested and case-folded bodies.
    {u"\\w+(?=\\b)", 0, u"ab cd", true, "@0:ab ; @3:cd"},
    {u"a(?=(?!b)\\w)", 0, u"abacad", true, "@2:a ; @4:a"},
    {u"x(?=$)", M, u"x\nx", true, "@0:x ; @2:x"},
    {u"(?=A)a", I, u"bA", false, "@1:A"},
    {u"(?=(?=a)a)a", 0, u"ba", false, "@1:a"},
    {u"(?=)", 0, u"ab", true, "@0: ; @1: ; @2:"},
    {u"a(?=(?:b|)c)", 0, u"abcac", true, "@0:a ; @3:a"},
    {u"(?=a{2,})\\w", 0, u"aba aab", true, "@4:a"},
    {u"(?=(?:a*)*b)a", 0, u"aacab", true, "@3:a"},
    {u"\\w(?=\u00E9+x)", 0, u"a\u00E9\u00E9x b\u00E9", true, "@0:a"},
    {u"\\w+(?=(?:\\s\\b\\w+)+!)", 0, u"ab cd ef! gh", true, "@0:ab ; @3:cd"},
    {u"(?=[^\\n]*\\n^x)\\w+", M, u"ab\nx cd\ny", true, "@0:ab"},
    // Lookaheads at the pattern's end, run in line by the lazy DFA (trailing_lookahead.h): the
    // match ends before the body's text, which may hold the next match; bodies that match
    // empty, at the subject's end or not there; a branch without a lookahead, before or after
    // one with it; captures in the body; lazy loops before it; Multiline and IgnoreCase.
    {u"\\b\\w+(?=\\s+Holmes)", 0, u"Mr Sherlock  Holmes, Holmes and Holmes", true,
     "@3:Sherlock ; @28:and"},
    {u"\\b\\w+(?=\\s+Holmes)", 0, u"Holmes Holmes Holmes", true, "@0:Holmes ; @7:Holmes"},
    {u"ab(?=c)", 0, u"abcab", true, "@0:ab"},
    {u"ab(?=c*)", 0, u"abcab", true, "@0:ab ; @3:ab"},
    {u"(?=ab)", 0, u"aabab", true, "@1: ; @3:"},
    {u"x*(?=y)", 0, u"xxyay", true, "@0:xx ; @2: ; @4:"},
    {u"x(?=y)|z", 0, u"xzxy", true, "@1:z ; @2:x"},
    {u"a(?=bc)|ab", 0, u"abd", false, "@0:ab"},
    {u"a(?=b)|ab", 0, u"ab", false, "@0:a"},
    {u"(?:a(?=b)|c)", 0, u"cab", true, "@0:c ; @1:a"},
    {u"\\w+?(?=\\w*z)", 0, u"abz", true, "@0:a ; @1:b"},
    {u"(\\w+)(?=\\s(\\w+))", 0, u"ab cd ef", true, "@0:ab,ab,cd ; @3:cd,cd,ef"},
    {u"a(?=(b)|c)", 0, u"ac ab", true, "@0:a,~ ; @3:a,b"},
    {u"x+(?=\\s*$)", M, u"xx \nx", true, "@0:xx ; @4:x"},
    {u"\\w+(?=\\r?$)", M, u"ab\r\ncd", true, "@0:ab ; @4:cd"},
    {u"\\w+(?=\\s+holmes)", I, u"Mr SHERLOCK HOLMES x", false, "@3:SHERLOCK"},
    {u"s(?=k)", I, u"s\u212A SK", true, "@3:S"},
    {u"a(?=\\B)", 0, u"ab a", true, "@0:a"},
    // Lookaheads that stay with the backtracker: negative, followed by more pattern, inside a
    // group, nested, one after another.
    {u"a+(?!b)", 0, u"aab aac", true, "@0:a ; @4:aa"},
    {u"a(?=b)\\w", 0, u"acab", false, "@2:ab"},
    {u"(a+(?=b))", 0, u"aab", false, "@0:aa,aa"},
    {u"a(?=b(?=c))", 0, u"abdabc", false, "@3:a"},
    {u"a(?=b)(?=\\w)", 0, u"acab", false, "@2:a"},
    // Bodies too wide for one word of instructions, and the same lookahead narrow.
    {u"a(?=b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x)", 0, u"ay az ax", true, "@6:a"},
    {u"a(?=b|c|d|x)", 0, u"ay az ax", true, "@6:a"},
    // Greedy one-unit loops give their units back one at a time, longest first, also where a
    // later start meets states an earlier one found failing.
    {u"a+ab", 0, u"xaaab", false, "@1:aaab"},
    {u"(a+)(a+)", 0, u"aaaa", false, "@0:aaaa,aaa,a"},
    {u"(\\w+)\\s+\\1\\b", 0, u"the the then then", true, "@0:the the,the ; @8:then then,then"},
    {u"K+k", I, u"kKkKx", false, "@0:kKkK"},
    {u"\u00E9+(?=\u00C9)", I, u"\u00E9\u00C9\u00E9\u00C9", true, "@0:\\u00E9\\u00C9\\u00E9"},
    {u"[^a]+a", 0, u"\u00E9\u00E9ba \u00E9", true, "@0:\\u00E9\\u00E9ba"},
    {u"(b+)$", 0, u"abbb", false, "@1:bbb,bbb"},
    {u"[ab]+(?=b)", 0, u"aabab", false, "@0:aaba"},
    {u"(?=(a+)b)a", 0, u"aab", true, "@0:a,aa ; @1:a,a"},
    {u"(?:a+|b?)*c", 0, u"aabac", false, "@0:aabac"},
    {u"x+x+y", 0, u"xxxxxxz xxy", true, "@8:xxy"},
    // x* gives its units back the same way; a backreference after a loop is tried only where
    // the captured text's first unit stands (in any case with IgnoreCase), unless the group is
    // recorded in between (its old bounds say nothing about the new capture).
    {u"(\\w)[\\s\\S]*\\1\\1\\1", 0, u"abxaaa bccc\nbbb b", true,
     "@0:abxaaa,a ; @7:bccc\\u000Abbb,b"},
    {u"(\\w)x*\\1", I, u"axxxXA bxxb", true, "@0:axxxXA,a ; @7:bxxb,b"},
    {u"(b)a*\\1", 0, u"baaab", false, "@0:baaab,b"},
    {u"(x*)y*\\1", 0, u"xxyyxxyy", false, "@0:xxyyxx,xx"},
    {u"^(?:([ab]*)\\1,)+$", 0, u"aa,bb,", false, "@0:aa,bb,,b"},
    // Attempts that never choose run as a straight list of steps, unless the captures give a
    // loop more than one way on: the loop can take the captured text's first unit, or the
    // captured text is empty.
    {u"a(\\d+)-\\1\\b", 0, u"a12-12 a12-123 a3-3", true, "@0:a12-12,12 ; @15:a3-3,3"},
    {u"\\w+\\s(\\w)\\1", 0, u"abc dd xy zz", true, "@0:abc dd,d ; @7:xy zz,z"},
    {u"(a)a+\\1", 0, u"aaaa aaa aa", true, "@0:aaaa,a ; @5:aaa,a"},
    {u"\\b(\\w+)\\s+\\1\\b", I, u"The the then THEN x Ab ab", true,
     "@0:The the,The ; @8:then THEN,then ; @20:Ab ab,Ab"},
    {u"(a)A+\\1", I, u"aAAa Aaa aa", true, "@0:aAAa,a ; @5:Aaa,A"},
    {u"()\\s+\\1 x", 0, u"a  x b   x c x", true, "@1:  x, ; @6:   x,"},
    // Lazy one-unit loops go unit by unit to where their continuation can start, and on from
    // there when it fails: shortest first, stopping where the loop's unit is not.
    {u"([\"']).*?\\1", 0, u"say \"it's\" or 'no\"\n' \"ok\"", true,
     "@4:\"it's\",\" ; @21:\"ok\",\""},
    {u"(\\w)(\\w*?)\\1", I, u"abAc xYzzy", true, "@0:abA,a,b ; @6:Yzzy,Y,zz"},
    {u"(a)x+?\\1", 0, u"aa axa axxab axxxb", true, "@3:axa,a ; @7:axxa,a"},
    {u"^(a*?)\\1$", 0, u"aaaa", false, "@0:aaaa,aa"},
    {u"(\\d)\\d*?\\1x", 0, u"1211x 343", true, "@0:1211x,1"},
    {u"(\\w)[a-z]*?\\1!", 0, u"XabXabX!", false, "@3:XabX!,X"},
    // Before a backreference the loop passes over units several at a time to one that stops
    // it or starts the captured text: the rest of the text failing there, that unit too close
    // to the end, a stop unit within a block of eight.
    {u"(ab).*?\\1", 0, u"ab a-a-a-a-a-a-a-ab, ab------------\nab xx abcdefghijab", true,
     "@0:ab a-a-a-a-a-a-a-ab,ab ; @36:ab xx ab,ab"},
    {u"(abc)[^!]*?\\1", 0, u"abc-a-ab-abd------ab!abc-------abc-----abcab abc------------ab", true,
     "@21:abc-------abc,abc ; @39:abcab abc,abc"},
    {u"(x\\w)[\\s\\S]*?\\1!", 0,
     u"xa ----\n---- xb ---- xa-- xa! xb\n\n------- xb! xc------------x", true,
     "@0:xa ----\\u000A---- xb ---- xa-- xa!,xa ; @30:xb\\u000A\\u000A------- xb!,xb"},
    {u"([\"'])[^\\n\\r]*?\\1x", 0, u"'it''s a long ' quoted'x text \"with\" \"more\"x\n\"q\r\"x",
     true, "@0:'it''s a long ' quoted'x,' ; @30:\"with\" \"more\"x,\""},
    // With the keyed memo (the forced backtracker keys states from the first step) a lazy run is
    // one record: met again with the same captures by an outer loop, inside a lookahead, with
    // IgnoreCase, behind a negative lookahead.
    {u"a*?(b)\\1", 0, u"aabb", false, "@0:aabb,b"},
    {u"(a)(?:b*?c)+\\1", 0, u"abcbbcbca abcbcx abca", true, "@0:abcbbcbca,a ; @17:abca,a"},
    {u"(\\w)(?:x*?\\1)+!", 0, u"axaxxa! bxxbxb bb!", true, "@0:axaxxa!,a ; @15:bb!,b"},
    {u"(?=(\\w)\\w*?\\1)\\w", 0, u"abcab xyzzy", true, "@0:a,a ; @1:b,b ; @7:y,y ; @8:z,z"},
    {u"((\\w)\\w*?\\2)+", I, u"abAcdC xYzzy", true, "@0:abAcdC,cdC,c ; @8:Yzzy,Yzzy,Y"},
    {u"(\\w)(?:(?!\\1)\\w)*?\\1", 0, u"abcb aa xyzx", true, "@1:bcb,b ; @5:aa,a ; @8:xyzx,x"},
    // A loop whose next test cannot pass inside its run (disjoint units, \b after word units
    // or after other units) goes on from its end only; the starts are found by the program's
    // first \b or \B and unit. Doubled words: case, IgnoreCase, a longer second word, empty
    // words, a word at the subject's start and end, surrogate pairs around and inside the loop.
    {u"\\b(\\w+)\\s+\\1\\b", 0, u"Paris in the the spring, the theme is is.", true,
     "@9:the the,the ; @35:is is,is"},
    {u"\\b(\\w+)\\s+\\1\\b", I, u"The the THE tHe x", true, "@0:The the,The ; @8:THE tHe,THE"},
    {u"\\b(\\w+)\\s+\\1\\b", 0, u"ab abc ab\t\r\nab", true, "@7:ab\\u0009\\u000D\\u000Aab,ab"},
    {u"\\b(\\w*)\\s+\\1\\b", 0, u"a  , b a  b", true, "@6: , ; @8:  ,"},
    {u"\\b(\\w+)\\s+\\1\\b", 0, u"\U0001F600aa aa\U0001F600", true, "@2:aa aa,aa"},
    {u"([^ ]+) \\1", 0, u"\U0001F600 \U0001F600", false,
     "@0:\\uD83D\\uDE00 \\uD83D\\uDE00,\\uD83D\\uDE00"},
    {u"[a-z]+\\d", 0, u"ab1 cd2e", true, "@0:ab1 ; @4:cd2"},
    {u"x?[a-z]+\\d", 0, u"abc1", false, "@0:abc1"},
    {u"\\s+\\b\\w", 0, u"  a \t", true, "@0:  a"},
    {u"\\w+\\b!", 0, u"ab! cd", true, "@0:ab!"},
    {u"\\B\\w+", 0, u"ab c de", true, "@1:b ; @6:e"},
    {u"\\b[a-c]\\w*\\b(?=\\.)", 0, u"xa ab. ca.", true, "@3:ab ; @7:ca"},
    // Nested counted repeats of one unit fold into one repeat (greedy in greedy, inner minimum
    // 1); lazy ones and inner minimums above 1 keep their own order of trials.
    {u"(?:a{1,3}){2}(a*)", 0, u"aaaaaaa", false, "@0:aaaaaaa,a"},
    {u"(?:a{1,2}){2,3}b", 0, u"ab aab aaaaaaab", true, "@3:aab ; @8:aaaaaab"},
    {u"(?:[ab]{1,2}){0,2}c", 0, u"xababc", true, "@1:ababc"},
    {u"(?:a{1,3}){1,2}?", 0, u"aaaa", false, "@0:aaa"},
    {u"(?:a{1,3}?){2}", 0, u"aaaa", false, "@0:aa"},
    {u"^(?:a{2,3}){1,2}(?=a{3,4}$)", 0, u"aaaaaaa", false, "@0:aaa"},
    {u"\\d+\\.\\d+", 0, u"12.5 and 3.14", true, "@0:12.5 ; @9:3.14"},
    // IgnoreCase.
    {u"abc", I, u"xABC", false, "@1:ABC"},
    {u"[a-z]+", I, u"ABC", false, "@0:ABC"},
    {u"[^a-z]", I, u"ABC1", false, "@3:1"},
    {u"[A-Z]", I, u"\u017F", false, "none"},
    {u"s", I, u"\u017FS", false, "@1:S"},
    {u"\u00E0", I, u"\u00C0", false, "@0:\\u00C0"},
    {u"[\u00E0-\u00E5]", I, u"\u00C3", false, "@0:\\u00C3"},
    {u"\u03C3", I, u"\u03A3\u03C2", true, "@0:\\u03A3 ; @1:\\u03C2"},
    {u"\u00DF", I, u"SS\u1E9E", false, "none"},
    {u"k", I, u"\u212A", false, "none"},
    {u"[\\W]", I, u"kK\u212A", false, "@2:\\u212A"},
    // Case-insensitive literal prefixes, found by the packed-pair search of their two rarest
    // positions: alone (the search gives the match), with a group or a suffix after them (a
    // matcher decides), at the subject's very end past a vector's width, in subjects shorter
    // than one vector, in Cyrillic, with Greek sigma's three forms and iota's four, with a small
    // class, and where the flavour keeps the Kelvin sign and long s apart from k and s.
    {u"sherlock holmes", I, u"SHERLOCK holmes, Sherlock Holme, sherlock HOLMES", true,
     "@0:SHERLOCK holmes ; @33:sherlock HOLMES"},
    {u"hOlMeS", I, u"................................................HOLMES", false, "@48:HOLMES"},
    {u"(holm)es\\b", I, u"HOLMESx holmes", false, "@8:holmes,holm"},
    {u"\\bholmes", I, u"sholmes Holmes", false, "@8:Holmes"},
    {u"ab", I, u"xaB", false, "@1:aB"},
    {u"\u0448\u0435\u0440\u043B\u043E\u043A", I,
     u"\u0428\u0415\u0420\u041B\u041E\u041A \u0448\u0435\u0440\u043B\u043E\u043A", true,
     "@0:\\u0428\\u0415\\u0420\\u041B\\u041E\\u041A ; "
     "@7:\\u0448\\u0435\\u0440\\u043B\\u043E\\u043A"},
    {u"\u03C3\u03C3", I, u"\u03A3\u03C2 \u03C3\u03A3 \u03C3", true,
     "@0:\\u03A3\\u03C2 ; @3:\\u03C3\\u03A3"},
    {u"\u03B9\u03B9", I, u"\u0345\u1FBE \u0399\u03B9", true,
     "@0:\\u0345\\u1FBE ; @3:\\u0399\\u03B9"},
    {u"[xy]z", I, u"XZ yz xy", true, "@0:XZ ; @3:yz"},
    {u"q[uv]e", 0, u"qa que qve qe", true, "@3:que ; @7:qve"},
    {u"1st", I, u"1s 1ST", false, "@3:1ST"},
    {u"ok", I, u"o\u212A oK", true, "@3:oK"},
    {u"st", I, u"\u017Ft ST", true, "@3:ST"},
    {u"\U0001F600a", I, u"x\U0001F600A", false, "@1:\\uD83D\\uDE00A"},
    // Multiline anchors: candidates only at 0 and after \n or \r (a field-per-line pattern found
    // one match instead of one per line).
    {u"^([A-Z0-9]+);([^;]+);([^;]*)$", M, u"00;a;b\n01;c;\r\nZZ;;x\n0A;d;e", true,
     "@0:00;a;b,00,a,b ; @7:01;c;\\u000D,01,c,\\u000D ; @20:0A;d;e,0A,d,e"},
    {u"^b", M, u"ab\rb\nb", true, "@3:b ; @5:b"},
    // Literals held to line starts or ends: the leftmost position wins over the branch order, the
    // branch order at one position; $ before \r.
    {u"^ab|ab$", M, u"ab\nxab\r\nxabx\nab", true, "@0:ab ; @4:ab ; @13:ab"},
    {u"b$|^ab", M, u"ab\nb", true, "@0:ab ; @3:b"},
    // Groups anchored at Multiline ^: the captures' matcher runs at each line start with the end
    // open (empty matches, matches at the end, \r\n, groups that do not take part, matches that
    // run over a line break, lazy loops whose continuation needs no unit).
    {u"^(a*)", M, u"aa\n\nba\r\na", true, "@0:aa,aa ; @3:, ; @4:, ; @7:, ; @8:a,a"},
    {u"^(x?)$", M, u"x\r\n\ny\nx", true, "@0:x,x ; @2:, ; @3:, ; @6:x,x"},
    {u"^(?:(a)|(b))(c)?", M, u"ac\nb\nc", true, "@0:ac,a,~,c ; @3:b,~,b,~"},
    {u"^(a[\\s\\S]*?)b", M, u"a\nxb\nab", true, "@0:a\\u000Axb,a\\u000Ax ; @5:ab,a"},
    {u"^(a.*?)", M, u"abc\nad", true, "@0:a,a ; @4:a,a"},
    {u"^(\\w+) (\\w+)$", M, u"ab cd\r\nef gh \nij kl", true, "@0:ab cd,ab,cd ; @14:ij kl,ij,kl"},
    // A lazy loop before two units passes over the first unit where the second does not
    // follow, and comes back to it when a later test fails ($ after the first {x}).
    {u"^(.*?) \\{([^}]*)\\}$", M, u"a b c d e f g {x} h i j k l m n o p {y}\nshort {z}\n {}", true,
     "@0:a b c d e f g {x} h i j k l m n o p {y},a b c d e f g {x} h i j k l m n o p,y ; "
     "@40:short {z},short,z ; @50: {},,"},
    // Loop states skip their runs: fields shorter and longer than the units tested one by one.
    {u"^([^;]+);([^;]*)$", M, u"abcdefgh;x\nabcdefghijklmnop;\n;y\nabcdefghi;zz", true,
     "@0:abcdefgh;x,abcdefgh,x ; @11:abcdefghijklmnop;,abcdefghijklmnop, ; "
     "@32:abcdefghi;zz,abcdefghi,zz"},
    {u"^([^ ]+) (.*?) \\{([^}]*)\\}$", M, u"d1 x {y} z {w}\nd2 {a}\n\nd3 q {}", true,
     "@0:d1 x {y} z {w},d1,x {y} z,w ; @22:\\u000Ad3 q {},\\u000Ad3,q,"},
    {u"^|x", M, u"x\n", true, "@0: ; @2:"},
    // Bounds found by the DFA: leftmost-first ends, starts, captures on the span.
    {u"a+|b", 0, u"xbaab", true, "@1:b ; @2:aa ; @4:b"},
    {u"(a|ab)(c|bcd)(d*)", 0, u"zabcd", false, "@1:abcd,a,bcd,"},
    {u"x*?y|x", 0, u"xxxz", true, "@0:x ; @1:x ; @2:x"},
    {u"[a-c]+?c", 0, u"aabcc", true, "@0:aabc"},
    {u"(?:ab|a)(?:c|bcd)", 0, u"abcd abc", true, "@0:abc ; @5:abc"},
    {u"\u0442+", I, u"\u0422\u0442x\u0442", true, "@0:\\u0422\\u0442 ; @3:\\u0442"},
    {u"Holmes|Watson", 0, u"Mr Watson, Holmes and Watso", true, "@3:Watson ; @11:Holmes"},
    // Short matches that must hold a later literal: candidates whose window lacks it are
    // skipped (at the window's end, past it, at the text's end, a literal that is also a start).
    {u"ab.{0,3}cd", 0, u"ab123cd ab1234cd abcd xcd ab1c", true, "@0:ab123cd ; @17:abcd"},
    {u"Ho.{0,4}Wa|Wa.{0,4}Ho", 0, u"Ho Ho Wa Wa12345Ho Wa WaHo", true,
     "@0:Ho Ho Wa ; @16:Ho Wa Wa"},
    // Candidates from the literals' first three units, 32 starts at a time: near misses
    // (Hol, Wat, Watso, Holme) and a match past the first vector.
    {u"Holmes.{0,8}Watson|Watson.{0,8}Holmes", 0,
     u"Ho Hol Wat Wa Holmes, Watson! Watso Holmes Holme xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx "
     u"Watson met Holmes",
     true, "@14:Holmes, Watson ; @84:Watson met Holmes"},
    {u"(?:x|yz)abc", 0, u"xab yzabc xabc", true, "@4:yzabc ; @10:xabc"},
    {u"a(bc|d)", 0, u"ad abc", true, "@0:ad,d ; @3:abc,bc"},
    {u"(\\w)(bc|de)\\b", 0, u"abc xbcd yde", true, "@0:abc,a,bc ; @9:yde,y,de"},
    // Runs of one class before a unit outside it: candidates found from that unit backwards
    // (a run cut by another unit, a unit with no run before it, a run at the text's start, a
    // lazy run, an optional one, a match that fails after the unit).
    {u"([\\w.+-]+)@([\\w.-]+)\\.([\\w.-]+)", 0, u"a b@c x.y@d.e @f.g h@i. j@k.l", true,
     "@6:x.y@d.e,x.y,d,e ; @24:j@k.l,j,k,l"},
    {u"(\\w+?)@(\\w)", 0, u"ab@c @d ef@@g h@", true, "@0:ab@c,ab,c"},
    {u"[^@]*@x", 0, u"@x a@y b@@x", true, "@0:@x ; @9:@x"},
    {u"\\d+:", 0, u"12:3 :4 56 78:", true, "@0:12: ; @11:78:"},
    // Alternatives that start with one literal, found by the substring scan.
    {u"^ab c|ab c$", M, u"ab c\nx ab c\nab cd ab c", true,
     "@0:ab c ; @7:ab c ; @12:ab c ; @18:ab c"},
    // Two runs: a match whose first run holds an earlier occurrence, an occurrence cut off
    // from its runs, a second run reaching back to where the search resumes.
    {u"\\w+\\s+Holmes\\s+\\w+", 0, u"Holmes,SirHolmes  Holmes x. Dr Holmes.  Holmes Holmes y", true,
     "@7:SirHolmes  Holmes x ; @40:Holmes Holmes y"},
    {u"(\\d+)[-.]+(x)", 0, u"1-x 2.-.x -x 3x 45--x", true,
     "@0:1-x,1,x ; @4:2.-.x,2,x ; @16:45--x,45,x"},
    // A literal every match holds after a weak start: candidates from its occurrences, stepping
    // back over what may precede it (a class, a short repeat, a set of literals, a line start,
    // a run that reaches the previous occurrence, a window with no possible first unit).
    {u"[a-z]shing", 0, u"washing Xshing rushing", true, "@1:ashing ; @16:ushing"},
    {u".{1,3}(Tom|Finn)", 0, u"Tom xTom xxxxFinn\nFinn", true, "@2:m xTom,Tom ; @10:xxxFinn,Finn"},
    {u"[A-Z].*ab", 0, u"ab Xab ab\nYababab\nab Z ab", true, "@3:Xab ab ; @10:Yababab ; @21:Z ab"},
    {u"[A-Z].*bcd", 0, u"bcdbcdbcd Abcdbcd\nbcd", true, "@10:Abcdbcd"},
    {u"^(\\s*)#!(.*)", M, u"x\n  #!a\n #! #!\nx#!", true, "@2:  #!a,  ,a ; @8: #! #!, , #!"},
    {u"^[ \\t]*#.*?c[:=]", M, u"# c: x\n  #a c=\nx # c:\n#c=", true,
     "@0:# c: ; @7:  #a c= ; @22:#c="},
    {u"[cg]ga|tc[ag]", 0, u"cgatcaggatcgcga", true, "@0:cga ; @3:tca ; @6:gga ; @9:tcg ; @12:cga"},
    // Case-insensitive words whose spellings are too many: their first units as the set.
    {u"agggtaaa|tttaccct", I, u"xAGGGTAAAtttACCCTaggg", true, "@1:AGGGTAAA ; @9:tttACCCT"},
    // Up to four first units that are common in prose: the multi-literal search all the same.
    {u"Irene|Sherlock|Inspector", 0, u"I Ire Irene, Sherlo Sherlock Inspecto Inspector", true,
     "@6:Irene ; @20:Sherlock ; @38:Inspector"},
    {u"^(?:an|in) ", M, u"an\nin in\nan an", true, "@3:in  ; @9:an "},
    // More than four first units: candidates come from the first two (and three) units.
    {u"cat|dog|eel|fox|gnu", 0, u"a cat, dogfox gn gnu", true,
     "@2:cat ; @7:dog ; @10:fox ; @17:gnu"},
    {u"cat|dog|eel|fox|gnu", I, u"CAT dOg gN", true, "@0:CAT ; @4:dOg"},
    // The same past sixteen units, where a vector screen picks the positions the pair test
    // sees (a match in the first round, one across two rounds, one at the end).
    {u"cat|dog|eel|fox|gnu", I, u"xcat and the dots of a gnat, the fo fox then gnu", true,
     "@1:cat ; @36:fox ; @45:gnu"},
    {u"ab|cd|ef|gh|ij", 0, u"xabxxij", true, "@1:ab ; @5:ij"},
    // An alternation of literals found by the multi-literal search: the first in pattern order
    // wins where several start at one position.
    {u"abc|ab|abcd|xyz|pq|ef|gh", 0, u"abcd pq xy abxyz", true,
     "@0:abc ; @5:pq ; @11:ab ; @13:xyz"},
    // Past 16 literals the search hashes each position's first units (two here, the shortest
    // literal's length; four in the next row); a literal in the last three units is found too.
    {u"ab|abcd|cd|ef|gh|ij|kl|mn|op|qr|st|uv|wx|yz|ba|dc|fe", 0, u"zabcd qq fe xy ba", true,
     "@1:ab ; @3:cd ; @9:fe ; @15:ba"},
    {u"abcdx|abcd|bcde|little|looking|moment|husband|married|twenty|colour|suppose|explain|"
     u"waited|future|church|remark|sleepy",
     0, u"abcdxabcdy twentyfive sleep sleepy", true,
     "@0:abcdx ; @5:abcd ; @11:twenty ; @28:sleepy"},
    {u"(?:a|b|c|d|e)\\B(?:x|yz)", 0, u"a x ayz ex", true, "@4:ayz ; @8:ex"},
    {u".*.*=.*", 0, u"ab=c\nd=e=f", true, "@0:ab=c ; @5:d=e=f"},
    // One class repeated greedily and nothing else: the first run long enough, taken whole.
    {u"\\w+", 0, u" ab_1, c\u00e9d", true, "@1:ab_1 ; @7:c ; @9:d"},
    {u"[a-c]{2,}", 0, u"ab a abcab cx bb", true, "@0:ab ; @5:abcab ; @14:bb"},
    {u"[A-C]+", I, u"xaBcDb", true, "@1:aBc ; @5:b"},
    {u"x{3,}", 0, u"xxaxxxxbxxx", true, "@3:xxxx ; @8:xxx"},
    {u"\\d+", 0, u"12a345", true, "@0:12 ; @3:345"},
    {u"[\\uD800-\\uDBFF]+", 0, u"a\U0001F600\U0001F600b", true, "@1:\\uD83D ; @3:\\uD83D"},
    // Surrogates are two units.
    {u"\\uD83D.", 0, u"\U0001F600", false, "@0:\\uD83D\\uDE00"},
    {u".", 0, u"\U0001F600", true, "@0:\\uD83D ; @1:\\uDE00"},
    // One-pass programs (one_pass.h): alternatives with disjoint first units, nested and
    // repeated groups, anchors and \b decided by the units around them, case folding, a match
    // that falls back when a longer path fails, at the end of the subject, empty.
    {u"(ab|cd)(e|f)", 0, u"xabf cde abg", true, "@1:abf,ab,f ; @5:cde,cd,e"},
    {u"((a)(b(c)))", 0, u"zabc", false, "@1:abc,abc,a,bc,c"},
    {u"(?:(a)|(b))+;", 0, u"ab; b;", true, "@0:ab;,a,b ; @4:b;,~,b"},
    {u"(?:(\\d)-)*(\\d)", 0, u"1-2-3 4", true, "@0:1-2-3,2,3 ; @6:4,~,4"},
    {u"^(\\w+)=(\\d*)$", M, u"a=1\nbb=\ncc=3x\nd=4", true, "@0:a=1,a,1 ; @4:bb=,bb, ; @14:d=4,d,4"},
    {u"^(k)(\\w)", M, u"kx\r\nak kz\rky", true, "@0:kx,k,x ; @10:ky,k,y"},
    {u"(st)(r|x)", I, u"STR sTx stq", true, "@0:STR,ST,R ; @4:sTx,sT,x"},
    {u"(\\uD83D)(.)", 0, u"a\U0001F600", false, "@1:\\uD83D\\uDE00,\\uD83D,\\uDE00"},
    {u"(\\d+)", 0, u"ab12", false, "@2:12,12"},
    {u"(a)(?:bc)?", 0, u"abd abc", true, "@0:a,a ; @4:abc,a"},
    {u"(a*)", 0, u"b", true, "@0:, ; @1:,"},
    {u"\\b(\\w+)\\b", 0, u"ab, cd", true, "@0:ab,ab ; @4:cd,cd"},
    {u"(a+?)b", 0, u"aab", false, "@0:aab,aa"},
    {u"^(\\w+);(\\w*)$", M, u"a;b;c\nd;e", true, "@6:d;e,d,e"},
};

class SemanticsTest : public ::testing::TestWithParam<Case> {};

TEST_P(SemanticsTest, EveryMatcherGivesTheFlavourResult) {
    const Case& c = GetParam();
    const Pattern re = Pattern::Compile(c.pattern, c.flags);
    EXPECT_EQ(Describe(re, c.subject, c.global), c.expected) << "auto";
    // Forced, the backtracker keys its memo by captures from the first step on backreference
    // programs, where the automatic choice starts without memo.
    EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kBacktracker), c.expected)
        << "backtracker";
    if (PikeVm::Supports(re.program())) {
        EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kPikeVm), c.expected)
            << "pike vm";
    }
    if (LazyDfa::Supports(re.program())) {
        EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kDfa), c.expected) << "lazy dfa";
    }
    if (OnePassPlan::For(re.program())) {
        EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kOnePass), c.expected)
            << "one-pass";
    }
}

// A DFA cache that holds a few states: the DFA gives up part way through some rows' searches.
constexpr std::size_t kTinyDfaCache = 1024;

// The strategy's fallbacks on the whole table: a DFA cache that holds no state at all, one that
// holds a few (the search falls back part way), and a visited-set bound of 0 bits, which gives
// every search the Pike VM could take to it (captures on a DFA's span included).
TEST_P(SemanticsTest, FallbacksGiveTheFlavourResult) {
    const Case& c = GetParam();
    const Pattern re = Pattern::Compile(c.pattern, c.flags);
    for (const std::size_t cap : {std::size_t(0), kTinyDfaCache}) {
        EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kAuto,
                           SearchLimits{cap, kDefaultMaxMemoBits}),
                  c.expected)
            << "dfa cache of " << cap << " bytes";
    }
    EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kAuto,
                       SearchLimits{LazyDfa::kDefaultCacheBytes, 0}),
              c.expected)
        << "no visited set";
}

// The fallbacks that the defaults reach on some inputs only, each forced on the whole table:
// captures on a span with their visited set from the first step, the hand-over to the keyed memo
// of backreference programs after a few steps (mid-attempt) or at once, and the scans at every
// vector level up to the machine's.
TEST_P(SemanticsTest, ForcedFallbacksGiveTheFlavourResult) {
    const Case& c = GetParam();
    const Pattern re = Pattern::Compile(c.pattern, c.flags);
    SearchLimits memo;
    memo.captures_memo_from_start = true;
    EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kAuto, memo), c.expected)
        << "captures memoised from the start";
    for (const std::uint64_t steps : {std::uint64_t(0), std::uint64_t(3)}) {
        SearchLimits keyed;
        keyed.keyed_memo_after = steps;
        EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kAuto, keyed), c.expected)
            << "keyed memo after " << steps << " steps";
    }
    for (const ScanLevel level :
         {ScanLevel::kPortable, ScanLevel::kSse2, ScanLevel::kAvx2, ScanLevel::kAvx512}) {
        if (level > BestScanLevel()) break;
        SearchLimits scans;
        scans.scan_level = level;
        EXPECT_EQ(Describe(re, c.subject, c.global, MatcherChoice::kAuto, scans), c.expected)
            << "scan level " << int(level);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SemanticsTest, ::testing::ValuesIn(kCases));

// Patterns anchored at Multiline ^ with groups: the line-start attempts find every match without
// the DFA while their window holds them; with a window cut short (a visited set of a few bits) an
// attempt cannot decide, and the DFA goes on from that line with the same answer. The pattern is
// not one-pass ([a-z]* could take what group 2 takes), so the captures' matcher runs the attempts.
TEST(SemanticsFallbacks, LineStartAttemptsHandOverToTheDfaWhenTheirWindowIsCut) {
    const Pattern re = Pattern::Compile(u"^([a-z]+);([^;\\r\\n]*)[a-z]*$", kMultiline);
    ASSERT_EQ(OnePassPlan::For(re.program()), nullptr);
    const std::u16string subject = u"ab;cd\nbad\r\nef;\nlonger;than the window\ngh;i";
    const std::string expected =
        "@0:ab;cd,ab,cd ; @11:ef;,ef, ; @15:longer;than the window,longer,than the window ; "
        "@38:gh;i,gh,i";
    EXPECT_EQ(Describe(re, subject, true, MatcherChoice::kDfa), expected);
    for (std::uint64_t bits = 0; bits < 200; bits += 7)
        EXPECT_EQ(Describe(re, subject, true, MatcherChoice::kAuto,
                           SearchLimits{LazyDfa::kDefaultCacheBytes, bits}),
                  expected)
            << bits << " bits";

    auto dfa_ran = [&](std::uint64_t bits) {
        Searcher searcher(re.program(), subject, MatcherChoice::kAuto,
                          SearchLimits{LazyDfa::kDefaultCacheBytes, bits});
        std::vector<std::int32_t> slots(re.program().SlotCount());
        for (std::size_t from = 0; from <= subject.size() && searcher.Search(from, slots);)
            from = std::size_t(slots[1]) + 1;
        return searcher.dfa_ran();
    };
    EXPECT_FALSE(dfa_ran(kDefaultMaxMemoBits));
    EXPECT_TRUE(dfa_ran(60));
}

// Line-start attempts that mostly fail after reading much of their line: the DFA, which rejects
// lines faster, takes over, with the same matches. (Every line holds the required b, so that the
// required literal's scan passes every line start on to the attempts.)
TEST(SemanticsFallbacks, LineStartAttemptsThatMostlyFailHandOverToTheDfa) {
    const Pattern re = Pattern::Compile(u"^(a+)(b)$", kMultiline);
    std::u16string subject;
    for (int i = 0; i < 20'000; ++i) subject += i % 5000 == 4999 ? u"aaab\n" : u"aaaaaaabc\n";
    Searcher searcher(re.program(), subject);
    std::vector<std::int32_t> slots(re.program().SlotCount()), starts;
    for (std::size_t from = 0; from <= subject.size() && searcher.Search(from, slots);) {
        EXPECT_EQ(slots[3] - slots[2], 3);
        starts.push_back(slots[0]);
        from = std::size_t(slots[1]) + 1;
    }
    EXPECT_EQ(starts, (std::vector<std::int32_t>{49'990, 99'985, 149'980, 199'975}));
    EXPECT_TRUE(searcher.dfa_ran());
}

// A cache that fills up in the middle of a global search: the DFA finds the first matches, gives
// up, and the backtracker finds the rest, as it finds them all on its own. The pattern's DFA
// needs a state per set of 'a's among the last eight units.
TEST(SemanticsFallbacks, DfaThatGivesUpPartWayHandsOverToTheBacktracker) {
    const Pattern re = Pattern::Compile(u"a[^c]{7}c", 0);
    std::u16string subject;
    std::uint32_t x = 1;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        const unsigned r = (x >> 16) % 8;
        subject += r == 0 ? u'c' : r < 4 ? u'a' : u'b';
    }
    auto matches = [&](MatcherChoice choice, const SearchLimits& limits, int* before_giving_up) {
        Searcher searcher(re.program(), subject, choice, limits);
        std::vector<std::int32_t> slots(2), all;
        std::size_t from = 0;
        while (from <= subject.size() && searcher.Search(from, slots)) {
            if (before_giving_up && !searcher.dfa_gave_up()) ++*before_giving_up;
            all.insert(all.end(), slots.begin(), slots.end());
            from = std::size_t(slots[1]);
        }
        if (before_giving_up) {
            EXPECT_TRUE(searcher.dfa_gave_up());
        }
        return all;
    };
    int by_dfa = 0;
    const std::vector<std::int32_t> fallback =
        matches(MatcherChoice::kAuto, SearchLimits{8192, kDefaultMaxMemoBits}, &by_dfa);
    EXPECT_GT(by_dfa, 0);
    EXPECT_LT(std::size_t(2 * by_dfa), fallback.size());
    EXPECT_EQ(fallback, matches(MatcherChoice::kBacktracker, {}, nullptr));
}

// A start found by the block scan of word starts reads its word's end from the same block, or
// scans on when the word reaches the block's end: words of every length around the 64-unit
// block edges, doubled or not, against the backtracker run instruction by instruction.
TEST(SemanticsFallbacks, WordsAcrossTheStartScansBlocksEndWhereTheyEnd) {
    const Pattern re = Pattern::Compile(u"\\b(\\w+)\\s+\\1\\b", 0);
    std::uint32_t x = 7;
    for (int round = 0; round < 40; ++round) {
        std::u16string subject;
        std::u16string last;
        while (subject.size() < 400) {
            x = x * 1103515245u + 12345u;
            std::u16string word(std::size_t(1 + (x >> 16) % 90), u'a' + char16_t((x >> 8) % 3));
            if ((x >> 4) % 3 == 0) word = last;  // doubled
            if (word.empty()) word = u"b";
            subject += word;
            subject += (x >> 12) % 5 == 0 ? u", " : u" ";
            last = word;
        }
        EXPECT_EQ(Describe(re, subject, true),
                  Describe(re, subject, true, MatcherChoice::kBacktracker))
            << round;
    }
}

// The engine's checks fire in the builds that have them (Debug, sanitizer, fuzzing): the
// captures' matcher of DFA spans, handed a program the DFA refuses, stops with the broken
// invariant named instead of reporting no match.
TEST(EngineChecks, SpanCapturesOnAProgramTheDfaRefusesStopsTheProcess) {
#if defined(VANTELLO_ENGINE_CHECKS) && VANTELLO_ENGINE_CHECKS
    const Pattern re = Pattern::Compile(u"(?=a)a", 0);
    ASSERT_FALSE(LazyDfa::Supports(re.program()));
    SpanCaptures captures(re.program());
    std::vector<std::int32_t> slots(2);
    EXPECT_DEATH(captures.MatchAt(u"a", 0, 1, slots),
                 "engine check failed: .*SpanCaptures runs DFA programs only");
#else
    GTEST_SKIP() << "engine checks are off in this build type";
#endif
}

// A searcher keeps what it learnt (the backtracker's visited set, the DFA's states) between
// searches; searches from any start, in any order, still give what a fresh searcher gives.
TEST(SemanticsApi, SearchesFromEveryStartInAnyOrderAgreeWithFreshSearchers) {
    for (const Case& c : kCases) {
        const Pattern re = Pattern::Compile(c.pattern, c.flags);
        const std::size_t width = 2 * std::size_t(re.groupCount() + 1);
        for (MatcherChoice choice :
             {MatcherChoice::kAuto, MatcherChoice::kBacktracker, MatcherChoice::kPikeVm}) {
            if (choice == MatcherChoice::kPikeVm && re.program().has_backrefs) continue;
            Searcher shared(re.program(), c.subject, choice);
            for (int round = 0; round < 2; ++round) {
                for (std::size_t k = 0; k <= c.subject.size(); ++k) {
                    // First round from the end backwards, second round forwards.
                    const std::size_t from = round == 0 ? c.subject.size() - k : k;
                    std::vector<std::int32_t> got(width, -2), want(width, -2);
                    const bool found = shared.Search(from, got);
                    Searcher fresh(re.program(), c.subject, choice);
                    EXPECT_EQ(found, fresh.Search(from, want))
                        << Printable(c.pattern) << " from " << from;
                    if (found) {
                        EXPECT_EQ(got, want) << Printable(c.pattern) << " from " << from;
                    }
                }
            }
        }
    }
}

// Which patterns run their lookaheads in line on the lazy DFA (trailing_lookahead.h): every
// lookahead positive, at the top level and followed by Match alone, and the DFA takes the rest.
TEST(TrailingLookahead, OnlyLookaheadsAtTheEndGetABoundsProgram) {
    struct Row {
        const char16_t* pattern;
        unsigned flags;
        bool bounds;
    };
    for (const Row& r : std::vector<Row>{{u"\\b\\w+(?=\\s+Holmes)", 0, true},
                                         {u"x(?=y)|z", 0, true},
                                         {u"(?:a(?=b)|c)", 0, true},
                                         {u"a(?=(b)|c)", 0, true},
                                         {u"^a(?=b)", M, true},
                                         {u"a(?!b)", 0, false},
                                         {u"a(?=b)c", 0, false},
                                         {u"(a(?=b))", 0, false},
                                         {u"a(?=b(?=c))", 0, false},
                                         {u"a(?=b)(?=c)", 0, false},
                                         {u"(a)\\1(?=b)", 0, false},
                                         // The DFA runs ^ without Multiline too.
                                         {u"^a(?=b)", 0, true},
                                         {u"a(?=(?:b?)*)", 0, false},
                                         {u"\\w+", 0, false}}) {
        const Pattern re = Pattern::Compile(r.pattern, r.flags);
        const Program* bounds = re.program().bounds_program.get();
        EXPECT_EQ(bounds != nullptr, r.bounds) << Printable(r.pattern);
        if (bounds) {
            EXPECT_TRUE(bounds->dfa_supported && !bounds->has_lookahead);
            EXPECT_EQ(bounds->group_count, re.program().group_count + 1);
        }
    }
}

// Which patterns get the first-pairs skip: each match at least two units (three for the second
// table), few enough pairs.
TEST(LiteralFacts, PairsOfFirstUnits) {
    struct Row {
        const char16_t* pattern;
        bool pairs;
        bool next_pairs;
    };
    for (const Row& r : std::vector<Row>{{u"cat|dog|eel|fox|gnu", true, true},
                                         {u"ab|cd|ef|gh|ij", true, false},
                                         {u"ab|c|de|fg|hi", false, false},
                                         {u"[^a]bc", false, false},
                                         {u"(?:a|b|c|d|e)\\B(?:x|yz)", true, false}}) {
        const Pattern re = Pattern::Compile(r.pattern, 0);
        EXPECT_EQ(!re.program().facts.pairs.empty(), r.pairs) << Printable(r.pattern);
        EXPECT_EQ(!re.program().facts.next_pairs.empty(), r.next_pairs) << Printable(r.pattern);
    }
}

TEST(SemanticsApi, FindAllAndSearchAgreeWithTheTable) {
    const Pattern re = Pattern::Compile(u"(a)|b", 0);
    const MatchList all = re.FindAll(u"xab", true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.groupCount(), 1);
    EXPECT_EQ(all.start(0), 1);
    EXPECT_EQ(all.end(1), 3);
    EXPECT_EQ(all.slots(1)[2], -1);
    EXPECT_EQ(re.FindAll(u"xab", false).size(), 1u);
    std::int32_t slots[4];
    ASSERT_TRUE(re.Search(u"xab", 2, slots));
    EXPECT_EQ(slots[0], 2);
    EXPECT_FALSE(re.Search(u"xab", 3, slots));
    EXPECT_TRUE(re.Test(u"zzb"));
    EXPECT_FALSE(re.Test(u"zz"));
}

// A list refilled by another search holds that search's matches only, with its own group count;
// a search that fails leaves it empty rather than half-filled.
TEST(SemanticsApi, RefilledMatchListHoldsOnlyTheLastSearch) {
    MatchList list;
    Pattern::Compile(u"(a)(b)?", 0).FindAll(u"ab a ab", true, list);
    ASSERT_EQ(list.size(), 3u);
    Pattern::Compile(u"x", 0).FindAll(u"axbx", true, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.groupCount(), 0);
    EXPECT_EQ(list.start(1), 3);
    EXPECT_EQ(list.slots(1).size(), 2u);
    // A backreference pattern that matches once, then reaches the work bound.
    // (A c at the end, past a line break: no match may start after the last c.)
    const std::u16string subject = u"c" + std::u16string(20000, u'a') + u"b\nc";
    const SearchLimits limits{.max_work = 2'000'000};
    try {
        Pattern::Compile(u"(a*)*\\1c", 0).FindAll(subject, true, list, nullptr, &limits);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kErrTooComplex);
    }
    EXPECT_EQ(list.size(), 0u);
}

TEST(SemanticsApi, PatternIsSharedAndReportsItsFlags) {
    const Pattern re = Pattern::Compile(u"(x)(y)?", kIgnoreCase | kMultiline);
    const Pattern copy = re;
    EXPECT_EQ(copy.groupCount(), 2);
    EXPECT_EQ(copy.flags(), unsigned(kIgnoreCase | kMultiline));
    EXPECT_EQ(&copy.program(), &re.program());
}

}  // namespace
}  // namespace vantello::engine::testing
