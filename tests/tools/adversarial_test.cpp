// vantello-match fed what could crash it, stall it or eat the machine: a request nested 100,000
// deep, a request too large for the memory allowed, a full disk, a reader that stops after one
// line. Each must get its sound answer and leave the rest of the run intact.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "run_tool.h"

namespace tool_test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

constexpr const char* kSmallRequest = R"({"pattern":"a","subject":"a"})";
constexpr const char* kSmallAnswer =
    R"({"matches":[{"index":0,"length":1,"value":"a","submatches":[]}]})";

TEST(VantelloMatchAdversarial, DeeplyNestedAndOversizedRequestsAreRefusedAndTheStreamGoesOn) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string manyKeys = "{";
    for (int i = 0; i < 100000; ++i) manyKeys += "\"k" + std::to_string(i) + "\":1,";
    manyKeys.back() = '}';
    const std::string requests =
        R"({"global":)" + deep + R"(,"pattern":"a","subject":"a"})" + "\n" + deep + "\n" +
        R"({"pattern":{"a":)" + deep + "}}\n" + manyKeys + "\n" +
        R"({"pattern":"a","subject":"b","pattern":"b"})" + "\n" + kSmallRequest + "\n";
    const std::string bad =
        R"({"error":{"code":87,"hresult":"0x80070057","message":"malformed request: )";
    const std::vector<std::string> expected = {
        bad + R"(\"global\" must be true or false"}})",
        bad + R"(a request must be a JSON object"}})",
        bad + R"(\"pattern\" must be a string"}})",
        bad + R"(unknown field \"k0\""}})",
        bad + R"(\"pattern\" is given twice"}})",
        kSmallAnswer,
    };
    const ToolRun run = RunTool({"--jsonl"}, requests);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out), expected);
}

TEST(VantelloMatchAdversarial, UnknownFieldNamesShowNoInternalMark) {
    const ToolRun run = RunTool({"--jsonl"}, R"({"a\ud800\ufdd0":1})");
    EXPECT_EQ(run.out,
              "{\"error\":{\"code\":87,\"hresult\":\"0x80070057\",\"message\":\"malformed "
              "request: unknown field \\\"a\xEF\xBF\xBD\xEF\xB7\x90\\\"\"}}\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define VANTELLO_NO_ADDRESS_LIMIT 1  // the sanitizer's shadow memory needs terabytes of addresses
#endif

TEST(VantelloMatchAdversarial, ARequestTooLargeForMemoryIsAnsweredWithErrorSeven) {
#ifdef VANTELLO_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
#endif
    // As `ulimit -v 150000`: a 100 MB line cannot even be read whole.
    const std::string input = TempPath("large_request.jsonl");
    {
        std::ofstream out(input, std::ios::binary);
        out << kSmallRequest << "\n{\"pattern\":\"a\",\"subject\":\"";
        const std::string block(1 << 20, 'a');
        for (int i = 0; i < 100; ++i) out << block;
        out << "\"}\n"
            << R"({"pattern":"b","subject":"b"})"
            << "\n";
    }
    RunLimits limits;
    limits.stdinPath = input;
    limits.addressSpaceBytes = rlim_t(150000) * 1024;
    const ToolRun run = RunTool({"--jsonl"}, {}, limits);
    ::unlink(input.c_str());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{
                  kSmallAnswer,
                  R"({"error":{"code":7,"hresult":"0x800A0007","message":"Out of Memory"}})",
                  R"({"matches":[{"index":0,"length":1,"value":"b","submatches":[]}]})"}));
}

struct FullDiskCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
};
void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// Every mode checks its writes and the last flush: nothing is lost without a word.
TEST_P(FullDisk, AWriteFailureIsReportedWithStatusTwo) {
    const FullDiskCase& c = GetParam();
    RunLimits limits;
    limits.stdoutPath = "/dev/full";
    const ToolRun run = RunTool(c.args, c.input, limits);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "vantello-match: write error: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FullDisk,
    ::testing::Values(
        FullDiskCase{"Lines", {"a"}, "abc"}, FullDiskCase{"LinesWithoutMatch", {"z"}, "abc"},
        FullDiskCase{"ManyLines", {"."}, std::string(300000, 'x')},
        FullDiskCase{"Count", {"-c", "a"}, "abc"}, FullDiskCase{"Values", {"-o", "a"}, "abc"},
        FullDiskCase{"Json", {"--json", "a"}, "abc"},
        FullDiskCase{"Replace", {"-r", "x", "a"}, "abc"},
        FullDiskCase{"JsonLines", {"--jsonl"}, R"({"pattern":"a","subject":"a"})"},
        FullDiskCase{"Help", {"--help"}, ""}, FullDiskCase{"Version", {"--version"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// `vantello-match '(.)' big | head -1`: the first line comes while the search goes on, and when
// the reader leaves the program ends at once without a word. The bound is far above what this
// takes (about a second on a busy machine); only a program that collects every match first, or
// ignores the closed pipe, runs into it.
struct AbandonedRun {
    std::string firstLine, err;
    bool ended = false;
    int status = 0;
};

// Runs `vantello-match (.) input` into a pipe, reads one line and closes the pipe.
AbandonedRun RunUntilTheReaderLeaves(const std::string& input, bool ignoreSigpipe) {
    const std::string errPath = TempPath("head_err");
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ExecTool({"(.)", input});
    }
    ::close(pipeFds[1]);
    AbandonedRun run;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') run.firstLine += c;
    ::close(pipeFds[0]);  // as `head -1` does after its line

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &run.status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run.ended = ended != 0;
    if (!run.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
    }
    run.err = ReadFile(errPath);
    ::unlink(errPath.c_str());
    return run;
}

// `vantello-match '(.)' big | head -1`: the first line comes while the search goes on, and when
// the reader leaves the program ends at once without a word. The bound (60 s) is far above what
// this takes (about a second on a busy machine); only a program that collects every match
// first, or goes on writing into the closed pipe, runs into it.
TEST(VantelloMatchAdversarial, AReaderThatLeavesAfterOneLineEndsTheRunQuietly) {
    const std::string input = TempPath("large_subject.txt");
    {
        std::ofstream out(input, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 32; ++i) out << block << '\n';
    }
    for (const bool ignoreSigpipe : {false, true}) {
        SCOPED_TRACE(ignoreSigpipe ? "SIGPIPE ignored" : "SIGPIPE as by default");
        const AbandonedRun run = RunUntilTheReaderLeaves(input, ignoreSigpipe);
        EXPECT_EQ(run.firstLine, "[0] x");
        ASSERT_TRUE(run.ended) << "still running 60 s after its reader left";
        if (ignoreSigpipe)  // the write fails with EPIPE: a quiet exit
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2);
        else
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGPIPE);
        EXPECT_EQ(run.err, "");
    }
    ::unlink(input.c_str());
}

}  // namespace
}  // namespace tool_test
