// vantello-bench-match-stream: the peak memory of vantello-match on large inputs, where it writes
// its answer as the search finds the matches instead of collecting them first.
//   --jsonl   an "execute" request for \w+ on an N MB subject (N = --mb, default 100)
//   lines     the result lines of (.) on a 2N MB file, and -c on the same file
// Each run is its own child process (output to /dev/null); its peak resident memory comes from
// wait4. Printed: size, peak, peak / input, seconds, and the budget each case is held to.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Peak {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;
};

Peak RunChild(const std::vector<std::string>& args, const std::string& stdinPath) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = ::open(stdinPath.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(VANTELLO_MATCH_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VANTELLO_MATCH_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Peak peak;
    peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return peak;
}

// Words of the sample text separated by blanks (and, in a file, by some line breaks; a JSON
// string may hold none), `bytes` long.
void WriteWords(std::ostream& out, std::size_t bytes, bool lineBreaks) {
    static const char* const kWords[] = {"lorem",        "ipsum",      "dolor", "sit", "amet",
                                         "consectetuer", "adipiscing", "elit",  "sed", "diam"};
    std::mt19937 random(7);
    std::string chunk;
    std::size_t written = 0;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (1 << 16)) {
            chunk += kWords[random() % 10];
            chunk += lineBreaks && random() % 12 == 0 ? '\n' : ' ';
        }
        const std::size_t take = std::min(chunk.size(), bytes - written);
        out.write(chunk.data(), std::streamsize(take));
        written += take;
    }
}

void Report(const char* name, double inputMb, const Peak& peak, double budget) {
    const double ratio = peak.peakMb / inputMb;
    std::printf("%-34s %9.1f %9.1f %7.2f %8.2f   %s (budget %.1fx)%s\n", name, inputMb, peak.peakMb,
                ratio, peak.seconds, ratio <= budget ? "met" : "NOT met", budget,
                peak.status == 0 ? "" : "  [unexpected exit status]");
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mb = 100;
    std::string only;  // empty: every case
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mb" && i + 1 < argc) {
            mb = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(
                stderr, "usage: vantello-bench-match-stream [--mb N] [--only jsonl|lines|count]\n");
            return 2;
        }
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp ? tmp : "/tmp";
    const std::string request = dir + "/vantello_bench_stream_request.jsonl";
    const std::string subject = dir + "/vantello_bench_stream_subject.txt";
    {
        std::ofstream out(request, std::ios::binary);
        out << R"({"pattern":"\\w+","subject":")";
        WriteWords(out, mb << 20, false);  // nothing that JSON must escape
        out << "\"}\n";
    }
    {
        std::ofstream out(subject, std::ios::binary);
        WriteWords(out, (2 * mb) << 20, true);
    }
    std::printf("%-34s %9s %9s %7s %8s\n", "case", "input MB", "peak MB", "ratio", "seconds");
    // Budgets: a request is held as its line, the parser's copy of the subject and the subject in
    // UTF-16 (2 bytes a unit): about 5x. A file is held as its bytes and its UTF-16 form: 3x.
    if (wanted("jsonl"))
        Report("--jsonl execute \\w+", double(mb), RunChild({"--jsonl"}, request), 6.0);
    if (wanted("lines"))
        Report("lines (.)", double(2 * mb), RunChild({"(.)", subject}, "/dev/null"), 3.2);
    if (wanted("count"))
        Report("-c (.)", double(2 * mb), RunChild({"-c", "(.)", subject}, "/dev/null"), 3.2);
    ::unlink(request.c_str());
    ::unlink(subject.c_str());
    return 0;
}
