// vantello-match on directories, binary files and files too large to hold: a directory is
// searched recursively without its hidden entries and binary files (unless asked), a run
// without FILE at a terminal searches the current directory instead of waiting for input, and
// a file that cannot be held is refused from its size, by name, before it is read.
#include <sys/stat.h>

#include "run_tool.h"

namespace tool_test {
namespace {

class VantelloMatchTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ::mkdir(root_.c_str(), 0700);
        for (const char* dir : {"/sub", "/.git"}) ::mkdir((root_ + dir).c_str(), 0700);
        Add("/a.txt", "a a");
        Add("/b.txt", "ab");
        Add("/none.txt", "zz");
        Add("/sub/c.txt", "xa");
        Add("/.hidden.txt", "a");
        Add("/.git/d.txt", "a");
        Add("/bin.dat", std::string("a\0a\xff", 4));
        // Links are not followed in a walk.
        ASSERT_EQ(::symlink("a.txt", (root_ + "/link").c_str()), 0);
    }
    void TearDown() override {
        for (auto it = added_.rbegin(); it != added_.rend(); ++it) ::unlink(it->c_str());
        ::unlink((root_ + "/link").c_str());
        for (const char* dir : {"/sub", "/.git", ""}) ::rmdir((root_ + dir).c_str());
    }
    void Add(const std::string& name, const std::string& bytes) {
        added_.push_back(root_ + name);
        WriteFile(root_ + name, bytes);
    }
    const std::string root_ = TempPath("tree");
    std::vector<std::string> added_;
};

TEST_F(VantelloMatchTree, ADirectoryIsSearchedWithoutHiddenEntriesAndBinaryFiles) {
    const std::string r = root_ + "/";
    const ToolRun counts = RunTool({"-c", "a", root_});
    EXPECT_EQ(counts.out,
              r + "a.txt:2\n" + r + "b.txt:1\n" + r + "none.txt:0\n" + r + "sub/c.txt:1\n");
    EXPECT_EQ(counts.err, "");
    EXPECT_EQ(counts.exitStatus, 0);

    EXPECT_EQ(RunTool({"--hidden", "-l", "a", r}).out, r + ".git/d.txt\n" + r + ".hidden.txt\n" +
                                                           r + "a.txt\n" + r + "b.txt\n" + r +
                                                           "sub/c.txt\n");
    // -a: the binary file is searched as text, its byte that is not UTF-8 an error as for any
    // text file.
    const ToolRun asText = RunTool({"-a", "-c", "a", root_ + "/sub", root_ + "/bin.dat"});
    EXPECT_EQ(asText.out, root_ + "/sub/c.txt:1\n");
    EXPECT_EQ(asText.err, "vantello-match: " + root_ +
                              "/bin.dat: invalid UTF-8 at byte 3 (the subject must be UTF-8 "
                              "text)\n");
    EXPECT_EQ(asText.exitStatus, 2);
}

TEST_F(VantelloMatchTree, ABinaryFileNamedOnTheCommandLineSaysItMatches) {
    const std::string binary = root_ + "/bin.dat";
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int exitStatus;
    };
    for (const Case& c : {
             Case{{"a", binary}, "binary file matches\n", 0},
             Case{{"-o", "a", binary, root_ + "/b.txt"},
                  binary + ":binary file matches\n" + root_ + "/b.txt:a\n",
                  0},
             Case{{"-r", "x", "a", binary}, "binary file matches\n", 0},
             Case{{"-c", "a", binary}, "2\n", 0},
             Case{{"-o", "z", binary}, "", 1},
             Case{{"--json", "\\0", binary},
                  "{\"files\":[{\"file\":\"" + binary +
                      "\",\"binary\":true,\"matches\":[{\"index\":1,\"length\":1,\"value\":"
                      "\"\\u0000\",\"submatches\":[]}]}]}\n",
                  0},
         }) {
        SCOPED_TRACE(c.args[0]);
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitStatus, c.exitStatus);
    }
}

// At a terminal, a run without FILE searches the current directory, as ripgrep does: `-r ab
// dir` (a replacement and a pattern) ends instead of waiting for input that nobody types.
TEST_F(VantelloMatchTree, WithoutFileAtATerminalTheCurrentDirectoryIsSearched) {
    RunLimits atTerminal;
    atTerminal.workingDirectory = root_;
    atTerminal.stdinTerminal = true;
    const ToolRun counts = RunTool({"-c", "a"}, "", atTerminal);
    EXPECT_EQ(counts.out, "a.txt:2\nb.txt:1\nnone.txt:0\nsub/c.txt:1\n");
    EXPECT_EQ(counts.exitStatus, 0);

    const ToolRun replace = RunTool({"-r", "ab", "dir"}, "", atTerminal);
    EXPECT_EQ(replace.out, "a aabzzxa");
    EXPECT_EQ(replace.exitStatus, 1);

    RunLimits fromFile;  // standard input that is not a terminal is searched
    fromFile.workingDirectory = root_;
    EXPECT_EQ(RunTool({"-c", "a"}, "aaa", fromFile).out, "3\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define VANTELLO_NO_ADDRESS_LIMIT 1  // the sanitizer's shadow memory needs terabytes of addresses
#endif

// A sparse file: its size without its blocks.
std::string SparseFile(const std::string& name, off_t size) {
    const std::string path = TempPath(name);
    WriteFile(path, "");
    if (::truncate(path.c_str(), size) != 0) throw std::runtime_error("truncate failed");
    return path;
}

TEST(VantelloMatchSize, AFileTooLargeToSearchIsRefusedFromItsSizeByName) {
    const std::string big = SparseFile("3g.txt", off_t(3) << 30);
    const ToolRun run = RunTool({"-c", "a", big});
    ::unlink(big.c_str());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vantello-match: " + big +
                           ": too large: 3221225472 bytes, and a search takes at most 2147483647 "
                           "characters\n");
    EXPECT_EQ(run.exitStatus, 2);
}

TEST(VantelloMatchSize, AFileTooLargeForTheMemoryAllowedIsRefusedByName) {
#ifdef VANTELLO_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
#endif
    const std::string big = SparseFile("200m.txt", off_t(200) << 20);
    RunLimits limits;
    limits.addressSpaceBytes = rlim_t(150000) * 1024;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-c", "a", big}, std::vector<std::string>{"-f", big, "-"}}) {
        const ToolRun run = RunTool(args, "", limits);
        EXPECT_EQ(run.err.rfind("vantello-match: " + big + ": too large for memory: its " +
                                    std::to_string(200 << 20) + " bytes take ",
                                0),
                  0u)
            << run.err;
        EXPECT_EQ(run.exitStatus, 2);
    }
    ::unlink(big.c_str());
}

// -r writes the replaced text as it is made: the subject in UTF-16 (twice the input) and a
// constant, where the whole replaced text held beside the subject took twice as much again.
TEST(VantelloMatchSize, ReplacingTakesAtMostThreeTimesItsInput) {
#ifdef VANTELLO_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
#endif
    constexpr std::size_t kInput = 64 << 20;
    const std::string input = TempPath("replace_input.txt");
    {
        std::ofstream out(input, std::ios::binary);
        std::string block(1 << 20, 'a');
        for (std::size_t i = 0; i < block.size(); i += 1000) block[i] = 'b';
        for (std::size_t i = 0; i < kInput / block.size(); ++i) out << block;
    }
    RunLimits limits;
    limits.stdoutPath = "/dev/null";
    limits.addressSpaceBytes = rlim_t(3 * kInput);
    const ToolRun run = RunTool({"-r", "<$&>", "b", input}, "", limits);
    ::unlink(input.c_str());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
}  // namespace tool_test
