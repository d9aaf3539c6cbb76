// vantello-match on the command line: the result lines, the options, the replaced text, exit
// statuses and error messages, run on the built program.
#include <gtest/gtest.h>

#include "run_tool.h"

namespace tool_test {
namespace {

// Passes arguments and standard input to RunTool and compares the output, error text and exit
// status it returns with literals. One test spells out a whole listing, read once from standard
// input and once from a file. The other two are table-driven: RunCase rows expect empty standard
// error and their own status, ErrorCase rows expect status 2, empty standard output and a given
// start of the message. The rows share no state, so they can run alone or in any order, and a new
// behaviour usually needs only a new row.
constexpr const char* kSampleText =
    "Lorem ipsum dolor sit amet, consectetuer adipiscing elit, sed diam nonummy nibh euismod "
    "tincidunt ut laoreet dolore magna aliquam erat volutpat. Ut wisi enim ad minim veniam, quis "
    "nostrud exerci tation ullamcorper suscipit lobortis nisl ut aliquip ex ea commodo consequat.";
// The match includes the white space before the word, so each value begins with a blank and the
// listing shows two after "[0]": one from the separator, one from the value. A match ends with its
// second word, which leaves the blank after "consectetuer" free to start the match " adipiscing
// elit".
constexpr const char* kSamplePattern = R"(\s(a[a-z]+)[^a-z]+([a-z]+))";
// Ends with the open bracket; the caller appends the rest, as in kSub + "0] amet\n". Sub-matches
// are numbered from 0 in the listing, so the pattern's first group is "[0]".
constexpr const char* kSub = "          [";  // ten blanks

TEST(VantelloMatch, WorkedExampleListsTheWindowsFifteenLines) {
    // Five matches with two groups each make 5 * 3 = 15 lines. The first literal is wrapped in
    // std::string because a literal and the pointer kSub cannot be added.
    const std::string expected = std::string("[0]  amet, consectetuer\n") + kSub + "0] amet\n" +
                                 kSub + "1] consectetuer\n" + "[1]  adipiscing elit\n" + kSub +
                                 "0] adipiscing\n" + kSub + "1] elit\n" + "[2]  aliquam erat\n" +
                                 kSub + "0] aliquam\n" + kSub + "1] erat\n" + "[3]  ad minim\n" +
                                 kSub + "0] ad\n" + kSub + "1] minim\n" + "[4]  aliquip ex\n" +
                                 kSub + "0] aliquip\n" + kSub + "1] ex\n";
    // With no FILE argument and an input that is not a terminal, the command line falls back to
    // "-", standard input, and not to the current directory.
    const ToolRun fromStdin = RunTool({kSamplePattern}, kSampleText);
    EXPECT_EQ(fromStdin.out, expected);
    EXPECT_EQ(fromStdin.err, "");
    EXPECT_EQ(fromStdin.exitStatus, 0);

    const std::string file = TempPath("sample.txt");
    WriteFile(file, kSampleText);
    // A single named file puts no file name before the lines, so the listing must equal the one
    // from standard input.
    const ToolRun fromFile = RunTool({kSamplePattern, file});
    ::unlink(file.c_str());
    EXPECT_EQ(fromFile.out, expected);
    EXPECT_EQ(fromFile.exitStatus, 0);
}

// One row of RunTable. The name becomes part of the test's name, so it must be unique within the
// table and free of blanks and punctuation, or GoogleTest rejects it.
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    // A std::string because some rows hold NUL bytes. Those rows pass the length, as in
    // std::string("a\0b", 3), since construction from a bare literal would stop at the first NUL.
    std::string input;
    std::string out;
    // 0 when something matched, 1 when nothing did. Runs that end with 2 belong in ErrorTable,
    // because this table requires an empty standard error.
    int exitStatus;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase.
// Without it a failure would describe the parameter as a dump of the object's bytes.
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class RunTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTable, PrintsAndExits) {
    const RunCase& c = GetParam();
    const ToolRun run = RunTool(c.args, c.input);
    // The comparison is exact, including the final line break, which replaced text has only if the
    // subject had one: "abcb" gives "a<b>c<b>" without a break, while "abc\n" comes back as
    // "abc\n". EXPECT_EQ goes on after a failure, so one run reports output, error text and status
    // together.
    EXPECT_EQ(run.out, c.out);
    // Finding nothing is a result and not an error, so rows with status 1 must leave standard
    // error empty too.
    EXPECT_EQ(run.err, "");
    // The status follows the matches taken, not what was printed: -q prints nothing and gives 0,
    // -r without a match prints the subject and gives 1, and -m 0 takes no match and so gives 1.
    EXPECT_EQ(run.exitStatus, c.exitStatus);
}

// Some rows need tracing. "x*" on "ab" counts 3: the empty matches at 0, 1 and 2. "." takes one
// UTF-16 unit, so a four-byte UTF-8 character gives two halves, each shown as U+FFFD. The operands
// "-" "-" read standard input twice; the second read finds nothing left, so the counts are 2 and
// 0, and one matching input is enough for status 0. The expected text with U+2400 is split before
// "b" because the compiler would otherwise read that letter as one more hex digit of \x80.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTable,
    ::testing::Values(
        RunCase{"AllMatchesByDefault", {"a."}, "ab ac", "[0] ab\n[1] ac\n", 0},
        RunCase{"FirstOnly", {"-1", "a."}, "ab ac", "[0] ab\n", 0},
        RunCase{"NoMatch", {"z"}, "abc", "-- rien --\n", 1},
        RunCase{
            "EmptyGroupLineEndsAfterTheSeparator", {"a(x)?"}, "a", "[0] a\n          [0] \n", 0},
        RunCase{"IgnoreCase", {"-i", "B"}, "abc", "[0] b\n", 0},
        RunCase{"CaseMattersWithoutI", {"B"}, "abc", "-- rien --\n", 1},
        RunCase{"Multiline", {"--multiline", "^c"}, "ab\ncd", "[0] c\n", 0},
        RunCase{"NotMultilineWithoutM", {"^c"}, "ab\ncd", "-- rien --\n", 1},
        RunCase{"BothSwitches", {"-i", "--multiline", "^C$"}, "ab\nc\n", "[0] c\n", 0},
        RunCase{"ValueWithALineBreakStaysOneLine", {"b\\s+c"}, "ab\n c", "[0] b\n c\n", 0},
        RunCase{"ElevenMatchesNumberedToTen",
                {"\\d"},
                "0123456789x0",
                "[0] 0\n[1] 1\n[2] 2\n[3] 3\n[4] 4\n[5] 5\n[6] 6\n[7] 7\n[8] 8\n[9] 9\n[10] 0\n",
                0},
        RunCase{"SubjectKeepsItsFinalLineBreak", {"\\n"}, "a\n", "[0] \n\n", 0},
        RunCase{"NonAsciiText", {"é+"}, "caféé", "[0] éé\n", 0},
        RunCase{"PatternAfterDoubleDash", {"--", "-1"}, "a-1", "[0] -1\n", 0},
        RunCase{"ReplaceAll", {"-r", "<$1>", "(b)"}, "abcb", "a<b>c<b>", 0},
        RunCase{"ReplaceFirst", {"-1", "-r", "<$&>", "b"}, "abcb", "a<b>cb", 0},
        RunCase{"ReplaceWithoutMatchPrintsTheSubject", {"-r", "x", "z"}, "abc\n", "abc\n", 1},
        RunCase{"ReplaceWithIgnoreCase", {"-i", "-r", "", "B"}, "aBcb", "ac", 0},
        // --max-work: a bound a short search stays under changes nothing.
        RunCase{
            "MaxWorkAboveTheSearch", {"--max-work", "1000", "-c", "(a+)+\\1b"}, "aaab", "1\n", 0},
        RunCase{"MaxWorkWithReplace",
                {"--max-work", "1000", "-r", "<$&>", "ab"},
                "ab ab",
                "<ab> <ab>",
                0},
        RunCase{"Count", {"-c", "a"}, "banana", "3\n", 0},
        RunCase{"CountNone", {"-c", "z"}, "banana", "0\n", 1},
        RunCase{"CountFirstOnly", {"-c", "-1", "a"}, "banana", "1\n", 0},
        RunCase{"CountsEmptyMatchesAsTheWindowLists", {"-c", "x*"}, "ab", "3\n", 0},
        RunCase{"OnlyValues", {"-o", "a."}, "ab ac", "ab\nac\n", 0},
        RunCase{"OnlyValuesEscapeLineBreaksAndBackslash",
                {"-o", "[\\s\\S]+"},
                "a\\b\r\nc",
                "a\\\\b\\r\\nc\n",
                0},
        RunCase{"OnlyValuesNoMatch", {"-o", "z"}, "ab", "", 1},
        RunCase{"PatternStartingWithDashAfterE", {"-e", "-x"}, "a-x", "[0] -x\n", 0},
        RunCase{"CombinedShortOptions", {"-i1", "B"}, "abcb", "[0] b\n", 0},
        RunCase{"BracketListPatternIsNotSplit", {"[a,b]"}, "b,", "[0] b\n[1] ,\n", 0},
        RunCase{"DashIsStandardInput", {"a", "-"}, "a", "[0] a\n", 0},
        RunCase{"LoneSurrogateHalfShownAsReplacementCharacter",
                {"-o", "."},
                "\xF0\x9F\x98\x80",
                "\xEF\xBF\xBD\n\xEF\xBF\xBD\n",
                0},
        // The habits of grep and ripgrep: long names, -m, -n, -l, -q, -H, -I, --color, -e twice.
        RunCase{
            "LongNames", {"--ignore-case", "--first", "--only-matching", "B"}, "abcb", "b\n", 0},
        RunCase{"MaxCount", {"-m", "2", "a"}, "banana", "[0] a\n[1] a\n", 0},
        RunCase{"MaxCountAttachedAndLong", {"-cm2", "a"}, "banana", "2\n", 0},
        RunCase{"MaxCountLongWithEquals", {"--max-count=1", "-c", "a"}, "banana", "1\n", 0},
        RunCase{"MaxCountZeroTakesNothing", {"-m", "0", "-o", "a"}, "banana", "", 1},
        RunCase{"MaxCountWithReplace", {"-m", "2", "-r", "_", "a"}, "banana", "b_n_na", 0},
        RunCase{"MultilineIsLongOnlyAndMIsACount",
                {"-m1", "--multiline", "^."},
                "ab\ncd",
                "[0] a\n",
                0},
        RunCase{"LineAndColumnOfEachMatchStart",
                {"-n", "(é)|d"},
                "aé\nbcd\né",
                "1:2:[0] é\n1:2:          [0] é\n2:3:[1] d\n2:3:          [0] \n"
                "3:1:[2] é\n3:1:          [0] é\n",
                0},
        RunCase{"LineNumbersWithValues", {"-on", "x+"}, "a\r\n xx\n", "2:2:xx\n", 0},
        RunCase{"QuietPrintsNothing", {"-q", "a"}, "banana", "", 0},
        RunCase{"QuietWithoutMatch", {"--quiet", "z"}, "banana", "", 1},
        RunCase{"FilesWithMatchesNamesStandardInput", {"-l", "a"}, "a", "(standard input)\n", 0},
        RunCase{"FilesWithMatchesNoMatch", {"-l", "z"}, "a", "", 1},
        RunCase{"WithFileNameForOneFile", {"-H", "-c", "a"}, "aa", "(standard input):2\n", 0},
        RunCase{"NoFileNameForSeveral", {"-I", "-c", "a", "-", "-"}, "aa", "2\n0\n", 0},
        RunCase{"ColorAlways",
                {"--color=always", "-H", "-n", "a(b)"},
                "ab",
                "\x1b[35m(standard input)\x1b[0m:\x1b[32m1\x1b[0m:\x1b[32m1\x1b[0m:[0] "
                "\x1b[1;31mab\x1b[0m\n\x1b[35m(standard input)\x1b[0m:\x1b[32m1\x1b[0m:"
                "\x1b[32m1\x1b[0m:          [0] b\n",
                0},
        RunCase{"ColorNever", {"--color", "never", "-o", "a"}, "a", "a\n", 0},
        RunCase{"ColorAutoOffWhenNotATerminal", {"--color=auto", "-o", "a"}, "a", "a\n", 0},
        // Several patterns are alternatives; their groups are numbered in turn.
        RunCase{"SeveralPatternsAreAlternatives",
                {"-e", "(a)b", "-e", "(a)c"},
                "ac ab",
                "[0] ac\n          [0] \n          [1] a\n[1] ab\n          [0] a\n"
                "          [1] \n",
                0},
        RunCase{"PatternsStartingWithABracketOrADash",
                {"-o", "-e", "[-]x", "--regexp=-y"},
                "-x-y",
                "-x\n-y\n",
                0},
        RunCase{"OptionsAfterOperands", {"a", "-", "-c"}, "aa", "2\n", 0},
        RunCase{"NulIsNeverWrittenRaw", {"-a", "-o", "a.b"}, std::string("a\0b", 3), "a\\0b\n", 0},
        RunCase{"NulInLinesIsTheSymbolForNul",
                {"-a", "a.b"},
                std::string("a\0b", 3),
                "[0] a\xE2\x90\x80"
                "b\n",
                0},
        RunCase{"BinaryStandardInputReportsAMatch",
                {"a.b"},
                std::string("a\0b", 3),
                "binary file matches\n",
                0},
        RunCase{"BinaryStandardInputIsCountedAsUsual",
                {"-c", "b"},
                std::string("b\0b\xff", 4),
                "2\n",
                0},
        RunCase{"JsonOneDocument",
                {"--json", "(a)|(b)"},
                "ab",
                R"({"files":[{"file":"-","matches":[)"
                R"({"index":0,"length":1,"value":"a","submatches":["a",null]},)"
                R"({"index":1,"length":1,"value":"b","submatches":[null,"b"]}]}]})"
                "\n",
                0},
        RunCase{"JsonNoMatch",
                {"--json", "z"},
                "ab",
                R"({"files":[{"file":"-","matches":[]}]})"
                "\n",
                1}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of ErrorTable. It has no status field because the test requires 2 of each row; the rules
// for the name are those of RunCase.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string err;  // exactly, or (for usage errors) the start of it
};
// Gives failures the row's name, as the overload for RunCase does; GoogleTest picks the overload
// by parameter type.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// TEST_P ties a test body to its fixture class, so a second class is what lets these rows run the
// failure checks alone. It also lets both tables use the prefix "Cases" without a clash.
class ErrorTable : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTable, ExitsWithTwoAndSaysWhy) {
    const ErrorCase& c = GetParam();
    const ToolRun run = RunTool(c.args, c.input);
    EXPECT_EQ(run.exitStatus, 2);
    // Holds also for errors that arise in the middle of a search: the --max-work rows with -c and
    // -r must not leave a partial count or half-replaced text on standard output.
    EXPECT_EQ(run.out, "");
    // Only the first c.err.size() bytes are compared, so a row may give the first line and omit
    // the pattern, caret or usage text that follows. A message shorter than expected still fails,
    // because substr then returns the whole of it. The streamed run.err shows the full text on a
    // failure.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
}

// The caret stands after two blanks of indent plus the shown width of what precedes the fault. In
// "a**" the second star is at offset 2, so four blanks. Before the ")" in the tab and line feed
// row stand two units shown as \t\n, four columns, so six blanks. In (?:a)|(?:*) the star is at
// offset 9 of the joined text, so eleven blanks. 18446744073709551616 is one more than 64 bits can
// hold. -e with -f is refused before any file is read, so "p" need not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTable,
    ::testing::Values(
        // Pattern errors read as in the window's error box: the message and a full stop.
        ErrorCase{"SyntaxError", {"a)"}, "abc", "Syntax error in regular expression.\n"},
        // ... followed by the pattern and a caret under the fault, as the window selects it.
        ErrorCase{
            "CaretUnderTheSecondQuantifier", {"a**"}, "", "Unexpected quantifier.\n  a**\n    ^\n"},
        ErrorCase{"CaretAfterTheEndForAMissingParen",
                  {"x(a"},
                  "",
                  "Expected ')' in regular expression.\n  x(a\n     ^\n"},
        ErrorCase{"CaretUnderTheRangeStart",
                  {"é[z-a]"},
                  "",
                  "Invalid range in character set.\n  é[z-a]\n    ^\n"},
        ErrorCase{"CaretCountsAnEscapedLineBreakAsShown",
                  {"\t\n)"},
                  "",
                  "Syntax error in regular expression.\n  \\t\\n)\n      ^\n"},
        ErrorCase{"SyntaxErrorWhenReplacing",
                  {"-r", "x", "a)"},
                  "abc",
                  "Syntax error in regular expression.\n"},
        // --max-work: a search past the bound stops with 5090, whatever the output mode;
        // the bound is a whole number of steps. (A lookahead before more pattern keeps the
        // search with the linear matchers; the lazy DFA's work is bounded by its cache instead.)
        ErrorCase{"MaxWorkReachedInALinearSearch",
                  {"--max-work", "100", "-c", "(?=a*b)a"},
                  std::string(200, 'a'),
                  "Regular expression too complex for this subject"},
        ErrorCase{"MaxWorkReachedWithBackreferences",
                  {"--max-work", "100", "(a+)+\\1b"},
                  std::string(24, 'a') + "!b",
                  "Regular expression too complex for this subject"},
        ErrorCase{"MaxWorkReachedWhenReplacing",
                  {"--max-work", "100", "-r", "x", "(a*)\\1b"},
                  std::string(200, 'a') + "!b",
                  "Regular expression too complex for this subject"},
        ErrorCase{"MaxWorkZero", {"--max-work", "0", "a"}, "", "vantello-match: --max-work needs"},
        ErrorCase{"MaxWorkNotANumber",
                  {"--max-work", "1e9", "a"},
                  "",
                  "vantello-match: --max-work needs"},
        ErrorCase{"MaxWorkTooLarge",
                  {"--max-work", "18446744073709551616", "a"},
                  "",
                  "vantello-match: --max-work needs"},
        ErrorCase{"JsonlTakesNoMaxWork",
                  {"--jsonl", "--max-work", "5"},
                  "",
                  "vantello-match: --jsonl takes no"},
        ErrorCase{"ExpectedParen", {"(a"}, "abc", "Expected ')' in regular expression.\n"},
        ErrorCase{"ExpectedBracket", {"[a"}, "abc", "Expected ']' in regular expression.\n"},
        ErrorCase{"UnexpectedQuantifier", {"*"}, "abc", "Unexpected quantifier.\n"},
        ErrorCase{"InvalidRange", {"[z-a]"}, "abc", "Invalid range in character set.\n"},
        ErrorCase{"InvalidUtf8Subject",
                  {"a"},
                  "ab\xff",
                  "vantello-match: standard input: invalid UTF-8 at byte 2"},
        ErrorCase{"LoneSurrogateInUtf8",
                  {"a"},
                  "\xed\xa0\x80",
                  "vantello-match: standard input: invalid UTF-8"},
        ErrorCase{"MissingFile",
                  {"a", "/nonexistent/vantello/subject"},
                  "",
                  "vantello-match: /nonexistent/vantello/subject: No such file or directory\n"},
        ErrorCase{"NoPattern", {}, "", "vantello-match: missing PATTERN\nusage: "},
        ErrorCase{"UnknownOption", {"-x", "a"}, "", "vantello-match: unknown option -x\nusage: "},
        ErrorCase{
            "ReplacementMissing", {"a", "-r"}, "", "vantello-match: -r needs a value\nusage: "},
        ErrorCase{"PatternMissingAfterE", {"-e"}, "", "vantello-match: -e needs a value\nusage: "},
        ErrorCase{"TwoUnknownOptionsInOrder",
                  {"-x", "-y", "a"},
                  "",
                  "vantello-match: unknown options -x -y\nusage: "},
        ErrorCase{"ModesExcludeEachOther",
                  {"-c", "--json", "a"},
                  "",
                  "vantello-match: -c and --json exclude each other\n"},
        ErrorCase{"LongOptionMissingItsValue",
                  {"a", "--regexp"},
                  "",
                  "vantello-match: --regexp needs a value\nusage: "},
        ErrorCase{"UnknownLongOption",
                  {"--bogus=1", "a"},
                  "",
                  "vantello-match: unknown option --bogus\nusage: "},
        ErrorCase{"MaxCountNotANumber",
                  {"--max-count=x", "a"},
                  "",
                  "vantello-match: --max-count needs a whole number"},
        ErrorCase{"ColorUnknown",
                  {"--color=sometimes", "a"},
                  "",
                  "vantello-match: --color needs auto, always or never\n"},
        ErrorCase{"JoinedPatternsShowTheirFaultInTheJoinedPattern",
                  {"-e", "a", "-e", "*"},
                  "",
                  "Unexpected quantifier.\n  (?:a)|(?:*)\n           ^\n"},
        ErrorCase{"PatternGivenTwice", {"-e", "a", "-f", "p"}, "", "vantello-match: "},
        ErrorCase{"JsonlTakesNoOperands", {"--jsonl", "a"}, "", "vantello-match: --jsonl takes no"},
        ErrorCase{
            "PatternNotUtf8", {"\xff"}, "", "vantello-match: the pattern is not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
