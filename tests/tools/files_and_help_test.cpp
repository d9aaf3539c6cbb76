// vantello-match on several files (names before each line, a missing or unreadable file reported
// while the others are still searched), a pattern read from a file, --help and --version.
#include "run_tool.h"

namespace tool_test {
namespace {

// Gives each test two small readable files and one path where nothing exists, then runs the built
// program on them through RunTool and compares standard output, standard error and exit status
// byte for byte. GoogleTest makes a fresh fixture for each test, so the files are written anew
// every time.
class VantelloMatchFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The contents are chosen to tell the files apart: "a" and "b" occur only in the first,
        // "z" in neither, and "." matches twice in the first and once in the second.
        WriteFile(first_, "ab");
        WriteFile(second_, "x");
    }
    void TearDown() override {
        ::unlink(first_.c_str());
        ::unlink(second_.c_str());
    }
    // RunTool writes its own temporary files under the names "in", "out" and "err", so a test file
    // must not use those.
    const std::string first_ = TempPath("first.txt"), second_ = TempPath("second.txt");
    // Must never be created: the tests rely on opening it failing.
    const std::string missing_ = TempPath("missing.txt");
};

TEST_F(VantelloMatchFiles, EachLineStartsWithItsFileAndAFailedFileGivesStatusTwo) {
    const ToolRun both = RunTool({"a", first_, second_});
    EXPECT_EQ(both.out, first_ + ":[0] a\n" + second_ + ":-- rien --\n");
    EXPECT_EQ(both.exitStatus, 0);

    // The missing file stands between two good ones, which shows that the search goes on past it.
    // Status 2 wins although matches were found.
    const ToolRun withMissing = RunTool({"-c", "(.)", first_, missing_, second_});
    EXPECT_EQ(withMissing.out, first_ + ":2\n" + second_ + ":1\n");
    EXPECT_EQ(withMissing.err, "vantello-match: " + missing_ + ": No such file or directory\n");
    EXPECT_EQ(withMissing.exitStatus, 2);

    const ToolRun noneMatches = RunTool({"-o", "z", first_, second_});
    EXPECT_EQ(noneMatches.out, "");
    EXPECT_EQ(noneMatches.exitStatus, 1);

    // The operand "-" reads standard input in its place among the files.
    const ToolRun withStandardInput = RunTool({"-o", ".", "-", second_}, "s");
    EXPECT_EQ(withStandardInput.out, "(standard input):s\n" + second_ + ":x\n");
}

TEST_F(VantelloMatchFiles, JsonHoldsEveryFileWithItsMatchesOrItsError) {
    // With --json the open failure is an entry in the output, in operand order, and its code,
    // hresult and offset are null because no engine error lies behind it.
    const ToolRun run = RunTool({"--json", "b", first_, missing_});
    EXPECT_EQ(run.out, "{\"files\":[{\"file\":\"" + first_ +
                           "\",\"matches\":[{\"index\":1,\"length\":1,\"value\":\"b\","
                           "\"submatches\":[]}]},{\"file\":\"" +
                           missing_ +
                           "\",\"error\":{\"code\":null,\"hresult\":null,\"message\":\"" +
                           missing_ + ": No such file or directory\",\"offset\":null}}]}\n");
    EXPECT_EQ(run.exitStatus, 2);

    // A pattern error replaces the whole answer, with no "files" array. Offset 3 is the end of
    // "ab(", and the low half of 0x800A139C is 0x139C, which is 5020.
    const ToolRun patternError = RunTool({"--json", "ab(", first_});
    EXPECT_EQ(patternError.out,
              "{\"error\":{\"code\":5020,\"hresult\":\"0x800A139C\",\"message\":\"Expected ')' "
              "in regular expression\",\"offset\":3}}\n");
    EXPECT_EQ(patternError.exitStatus, 2);
}

TEST_F(VantelloMatchFiles, PatternFromAFileKeepsQuotesAndLineBreaks) {
    // EXPECT macros let the test run on after a failure, so the unlink at the end is reached; an
    // ASSERT before it could leave the file behind.
    const std::string patternFile = TempPath("pattern.txt");
    WriteFile(patternFile, "\"'\n(x)\n");  // the final line break is dropped, the inner one kept
    // The match starts at offset 1 of the subject, after "a", yet is labelled [0]: the label is
    // not a position.
    const ToolRun run = RunTool({"-f", patternFile, "-"}, "a\"'\nx\n");
    EXPECT_EQ(run.out, "[0] \"'\nx\n          [0] x\n");
    EXPECT_EQ(run.exitStatus, 0);

    const ToolRun missing = RunTool({"-f", missing_});
    EXPECT_EQ(missing.err, "vantello-match: " + missing_ + ": No such file or directory\n");
    EXPECT_EQ(missing.exitStatus, 2);

    // The pattern file's faults name the pattern file, not the subject.
    WriteFile(patternFile, "ab\xff");
    // The subject "ab" is valid, so the error can come only from the pattern file. Bytes count
    // from 0, which puts \xff at 2.
    const ToolRun notUtf8 = RunTool({"-f", patternFile, "-"}, "ab");
    EXPECT_EQ(notUtf8.err, "vantello-match: " + patternFile +
                               ": invalid UTF-8 at byte 2 (the pattern file must be UTF-8 text)\n");
    EXPECT_EQ(notUtf8.exitStatus, 2);
    ::unlink(patternFile.c_str());
}

// A file is decoded a megabyte at a time: characters cut by a piece's end must come out whole,
// and a fault after the first piece must be placed by its offset in the whole file.
TEST_F(VantelloMatchFiles, CharactersCutBetweenReadPiecesStayWhole) {
    const std::string big = TempPath("pieces.txt");
    // One byte short of 1048576, so the first piece ends between the two bytes of é. The 4-byte
    // characters start at 1048577, and the second piece ends at 2097152, three bytes into one of
    // them.
    std::string text(1048575, 'x');
    text += "\xC3\xA9";  // é across the first megabyte's end
    for (int i = 0; i < 300000; ++i) text += "\xF0\x9F\x98\x80";  // 4-byte characters
    WriteFile(big, text);
    EXPECT_EQ(RunTool({"-c", "[^x]", big}).out, "600001\n");  // é and two units per pair

    // The bad byte is at 2248577, in the third piece; an offset counted from that piece's start
    // would be 151425.
    WriteFile(big, text + "\xFF");
    const ToolRun bad = RunTool({"-c", "x", big});
    EXPECT_EQ(bad.err, "vantello-match: " + big + ": invalid UTF-8 at byte " +
                           std::to_string(text.size()) + " (the subject must be UTF-8 text)\n");
    EXPECT_EQ(bad.exitStatus, 2);
    ::unlink(big.c_str());
}

TEST(VantelloMatchHelp, HelpListsEveryOptionTheStatusesAndExamples) {
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: vantello-match", 0), 0u);
    // The leading line break and indent tie each option to the start of its own help line, so a
    // mention inside another option's description does not count. A change to the help layout must
    // be made here too.
    for (const char* expected : {"\n  -i, --ignore-case ",
                                 "\n      --multiline ",
                                 "\n  -m, --max-count=NUM ",
                                 "\n  -1, --first ",
                                 "\n  -c, --count ",
                                 "ripgrep's --count-matches",
                                 "\n  -o, --only-matching ",
                                 "\n  -l, --files-with-matches ",
                                 "\n  -q, --quiet ",
                                 "\n  -r, --replace=REPLACEMENT ",
                                 "\n  -e, --regexp=PATTERN ",
                                 "\n  -f, --file=PATTERN_FILE ",
                                 "\n  -n, --line-number ",
                                 "\n  -H, --with-filename ",
                                 "\n  -I, --no-filename ",
                                 "\n      --color=WHEN ",
                                 "\n      --hidden ",
                                 "\n  -a, --text ",
                                 "\n      --json ",
                                 "\n      --jsonl ",
                                 "\n      --max-work=N ",
                                 "\n  -h, --help ",
                                 "\n      --version ",
                                 "Exit status:",
                                 "\n  0  ",
                                 "\n  1  ",
                                 "\n  2  ",
                                 "Examples:",
                                 "U+FFFD",
                                 "line feed is written \\n"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
    EXPECT_EQ(RunTool({"-h"}).out, run.out);
}

TEST(VantelloMatchHelp, VersionNamesTheProgramAndTheEngine) {
    const ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    // Only the text before the version number is compared, so a new version does not break the
    // test.
    EXPECT_EQ(run.out.rfind("vantello-match ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nengine: Vantello regular-expression engine "), std::string::npos);
    EXPECT_NE(run.out.find("under the MIT License"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tool_test
