// V8 peer: one `node --no-regexp-tier-up peer_v8.js ...` process per workload, which builds the
// RegExp (flags g plus the workload's i/m), times the global exec loop itself and prints count,
// checksum and median (see peer_v8.js). Pattern and haystack go to node as UTF-16LE files written
// from the same UTF-16 text the other engines search, so every engine sees the same units.
// --no-regexp-tier-up makes V8 compile each RegExp to native code at its first exec instead of
// interpreting its bytecode first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bench/regex/self_timed_peer.h"
#include "bench/regex/timing.h"

// Runs one benchmark workload in a child node process and turns its single line of output into a
// Measurement. V8Peer::Run wraps RunOrThrow, which writes pattern and haystack into a TempFolder,
// starts node through RunNode, then reads the result from captured stdout. The folder object lives
// until RunOrThrow returns, so its files outlast the child, which RunNode has waited for by then.
// Trouble travels two ways: as a PeerError that Run converts to a status, or as a status set
// directly for timeouts and crashes.
extern char** environ;

namespace vantello::bench {
namespace {

namespace fs = std::filesystem;

// A private folder for the files handed to node, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vantello-bench-v8-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable
        // buffer, and path_ can be set only after it succeeds.
        if (!mkdtemp(pattern.data()))
            throw PeerError(
                PeerError::Kind::kFailed,
                std::string("v8: cannot make a temporary folder: ") + std::strerror(errno));
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program, for instance while a PeerError is already unwinding.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still refers to it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void WriteUtf16Le(const fs::path& path, std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first whatever the host's byte order, with no byte order mark: unit 0x0416
        // becomes bytes 16 04. Empty text gives an empty file.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here as well, because the stream keeps its error state through the
    // write.
    if (!out) throw PeerError(PeerError::Kind::kFailed, "v8: cannot write " + path.string());
}

// peer_v8.js beside the program (build tree), in ../share/vantello (installed), else in the
// source tree this program was built from.
std::string FindScript() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& candidate :
             {exe.parent_path() / "peer_v8.js",
              exe.parent_path().parent_path() / "share" / "vantello" / "peer_v8.js"}) {
            if (fs::exists(candidate, ec)) return candidate.string();
        }
    }
    // Returned without an existence check, unlike the two candidates above. For a program at
    // /opt/x/bin/bench those are /opt/x/bin/peer_v8.js and /opt/x/share/vantello/peer_v8.js.
    return VANTELLO_BENCH_V8_SCRIPT;
}

// Output of one node process: its stdout, its stderr, and how it ended.
struct NodeRun {
    std::string out;
    std::string err;
    bool timed_out = false;
    int wstatus = 0;
};

// Starts args[0] found through PATH, collects its stdout through a pipe until end of file or the
// deadline, and reaps it before returning. Stderr goes to a file, so the loop has only one
// descriptor to drain and the child cannot block on a full stderr pipe.
NodeRun RunNode(const std::vector<std::string>& args, const fs::path& stderr_path,
                std::int64_t timeout_ms) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw PeerError(PeerError::Kind::kFailed, std::string("v8: pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or read would never report end of file after
    // node exits.
    close(fds[1]);
    // posix_spawnp returns the error number instead of setting errno. ENOENT counts as
    // unsupported, so a machine without node is not reported as a failure.
    if (spawned != 0) {
        close(fds[0]);
        throw PeerError(
            spawned == ENOENT ? PeerError::Kind::kUnsupported : PeerError::Kind::kFailed,
            std::string("v8: cannot start node: ") + std::strerror(spawned));
    }
    NodeRun run;
    const std::int64_t deadline = NowNs() + timeout_ms * 1'000'000;
    char buffer[4096];
    for (;;) {
        // Division truncates, so less than one millisecond left already counts as expired.
        const std::int64_t left_ms = (deadline - NowNs()) / 1'000'000;
        if (left_ms <= 0) {
            run.timed_out = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        // The wait is capped at 1,000,000 ms so that it fits poll's int argument; when a capped
        // wait runs out, the loop goes round and checks the deadline again.
        const int ready =
            poll(&pfd, 1, static_cast<int>(std::min<std::int64_t>(left_ms, 1'000'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Killing comes before waitpid, which would otherwise block on a child that is still running.
    if (run.timed_out) kill(child, SIGKILL);
    while (waitpid(child, &run.wstatus, 0) < 0 && errno == EINTR) {
    }
    std::ifstream err(stderr_path);
    std::getline(err, run.err);  // the first line says enough
    return run;
}

// "key=value key=value ..." into a map.
std::map<std::string, std::string> ParseFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        // Splits at the first '=', so "a=b=c" gives a the value "b=c". Words without '=' are
        // dropped, and a repeated key keeps its last value.
        if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

class V8Peer final : public SelfTimedPeer {
  public:
    std::string_view name() const override { return "v8"; }
    std::string description() const override {
        return "V8 through node --no-regexp-tier-up (" + FindScript() +
               "), RegExp flags g plus i/m, timed inside node";
    }

    Measurement Run(const PatternSpec& pattern, const Haystack& haystack,
                    const RunSettings& settings) const override {
        Measurement m;
        try {
            m = RunOrThrow(pattern, haystack, settings);
        } catch (const PeerError& e) {
            // Only PeerError becomes a status; other exceptions pass through to the caller.
            m.status = e.kind() == PeerError::Kind::kUnsupported ? Measurement::Status::kUnsupported
                                                                 : Measurement::Status::kFailed;
            m.message = e.what();
        }
        return m;
    }

  private:
    static Measurement RunOrThrow(const PatternSpec& pattern, const Haystack& haystack,
                                  const RunSettings& settings) {
        TempFolder folder;
        WriteUtf16Le(folder.path() / "pattern.u16", pattern.utf16);
        WriteUtf16Le(folder.path() / "haystack.u16", haystack.utf16);
        // The script receives these by position, so their order must match what it reads. The time
        // cap is passed in whole milliseconds: 1,500,000,000 ns becomes "1500".
        const std::vector<std::string> args = {
            "node",
            "--no-regexp-tier-up",
            FindScript(),
            (folder.path() / "pattern.u16").string(),
            (folder.path() / "haystack.u16").string(),
            FlagsText(pattern.flags),
            std::to_string(settings.timing.cap_ns / 1'000'000),
            std::to_string(settings.timing.max_samples),
            std::to_string(kMinSampleNs),
            settings.timing.batch_small ? "1" : "0",
            std::to_string(std::max(1, settings.compile_samples)),
        };
        const NodeRun run = RunNode(args, folder.path() / "stderr.txt", settings.timeout_ms);
        Measurement m;
        // Tested before the exit status, since a child killed at the deadline would otherwise be
        // reported as a crash by signal.
        if (run.timed_out) {
            m.status = Measurement::Status::kTimeout;
            m.message = "no result within " + std::to_string(settings.timeout_ms) + " ms";
            return m;
        }
        const std::string first_line = run.out.substr(0, run.out.find('\n'));
        // Handled before ParseFields, which would cut the reason at its first space. The prefix is
        // 12 characters long, so substr(12) keeps just the reason.
        if (first_line.rfind("unsupported=", 0) == 0)
            throw PeerError(PeerError::Kind::kUnsupported, "v8: " + first_line.substr(12));
        const auto fields = ParseFields(first_line);
        // A normal exit with status 0 still counts as a crash when the first line holds no count
        // field.
        if (!WIFEXITED(run.wstatus) || WEXITSTATUS(run.wstatus) != 0 || !fields.count("count")) {
            m.status = Measurement::Status::kCrash;
            m.message = WIFSIGNALED(run.wstatus)
                            ? std::string("node killed by ") + strsignal(WTERMSIG(run.wstatus))
                            : "node exited with status " + std::to_string(WEXITSTATUS(run.wstatus));
            if (!run.err.empty()) m.message += ": " + run.err;
            return m;
        }
        // Both an absent key (at) and a value that does not parse (stoull and the like) throw a
        // std::exception, which becomes one kFailed error quoting the whole output.
        try {
            m.tally.count = std::stoull(fields.at("count"));
            m.tally.checksum = std::stoull(fields.at("checksum"));
            m.runs = std::stoll(fields.at("runs"));
            m.samples = std::stoi(fields.at("samples"));
            m.median_ns = std::stod(fields.at("median_ns"));
            m.compile_ns = std::stod(fields.at("compile_ns"));
        } catch (const std::exception&) {
            throw PeerError(PeerError::Kind::kFailed,
                            "v8: unreadable output from node: " + run.out);
        }
        m.status = Measurement::Status::kOk;
        return m;
    }
};

}  // namespace

std::unique_ptr<Peer> MakeV8Peer() {
    return std::make_unique<V8Peer>();
}

}  // namespace vantello::bench
