// vantello-bench-match-stream: the peak memory of vantello-match on large inputs, where it writes
// its answer as the search finds the matches instead of collecting them first.
//   --jsonl   an "execute" request for \w+ on an N MB subject (N = --mb, default 100)
//   lines     the result lines of (.) on a 2N MB file, and -c on the same file
//   replace   -r on the same file, every word "lorem" replaced (the text written as it is made)
// Each run is its own child process (output discarded); its peak resident memory comes from the
// system (child_run.h). Printed: size, peak, peak / input, seconds, and the budget each case is
// held to.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/match_stream/child_run.h"

namespace {

using vantello::bench::Peak;
using vantello::bench::RunChild;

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
                stderr,
                "usage: vantello-bench-match-stream [--mb N] [--only jsonl|lines|count|replace]\n");
            return 2;
        }
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    const std::string dir = std::filesystem::temp_directory_path().string();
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
    // UTF-16 (2 bytes a unit): about 5x. A file is held as its UTF-16 form: 2x, held to 3.2x.
    // (The file runs read the request file as their unused standard input.)
    if (wanted("jsonl"))
        Report("--jsonl execute \\w+", double(mb), RunChild({"--jsonl"}, request), 6.0);
    if (wanted("lines"))
        Report("lines (.)", double(2 * mb), RunChild({"(.)", subject}, request), 3.2);
    if (wanted("count"))
        Report("-c (.)", double(2 * mb), RunChild({"-c", "(.)", subject}, request), 3.2);
    // The subject in UTF-16 and the output buffer: about 2x, held to 3x.
    if (wanted("replace"))
        Report("-r <$&> lorem", double(2 * mb), RunChild({"-r", "<$&>", "lorem", subject}, request),
               3.0);
    std::filesystem::remove(request);
    std::filesystem::remove(subject);
    return 0;
}
