// Runs one engine on one workload, in-process or in a forked child (see runner.h).
#include "bench/regex/runner.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/regex/self_timed_peer.h"

namespace vantello::bench {

const char* StatusText(Measurement::Status status) {
    switch (status) {
        case Measurement::Status::kOk:
            return "ok";
        case Measurement::Status::kUnsupported:
            return "unsupported";
        case Measurement::Status::kFailed:
            return "failed";
        case Measurement::Status::kTimeout:
            return "timeout";
        case Measurement::Status::kCrash:
            return "crash";
        case Measurement::Status::kNotRun:
            return "not run";
    }
    // Reached for a value outside the enum, which is possible because the parent casts the child's
    // plain int back to Status.
    return "?";
}

namespace {

// Turns exceptions derived from std::exception into a status, so callers get a Measurement either
// way. Fields set before the throw stay: if FindAll fails, compile_ns is already filled in while
// the tally is still empty.
Measurement RunInProcess(const Peer& peer, const PatternSpec& pattern, const Haystack& haystack,
                         const RunSettings& settings) {
    Measurement m;
    try {
        std::unique_ptr<CompiledSearch> search;
        std::vector<double> compile_times;
        // At least one pass, even for a setting of 0, because the last compiled search is the one
        // timed below.
        for (int i = 0; i < std::max(1, settings.compile_samples); ++i) {
            // Destroys the previous search before the clock starts, so that its cleanup is not
            // counted as compile time.
            search.reset();
            const std::int64_t t0 = NowNs();
            search = peer.Compile(pattern, haystack);
            compile_times.push_back(static_cast<double>(NowNs() - t0));
        }
        m.compile_ns = Median(compile_times);
        const Timing timing = Measure([&] { search->FindAll(); }, settings.timing);
        m.runs = timing.runs;
        m.samples = timing.samples;
        m.median_ns = timing.median_ns;
        // Read after the timing and before search is destroyed: the matches belong to the search
        // object.
        m.tally = search->Summarize();
        m.status = Measurement::Status::kOk;
    } catch (const PeerError& e) {
        m.status = e.kind() == PeerError::Kind::kUnsupported ? Measurement::Status::kUnsupported
                                                             : Measurement::Status::kFailed;
        m.message = e.what();
    } catch (const std::exception& e) {
        m.status = Measurement::Status::kFailed;
        m.message = e.what();
    }
    return m;
}

// What the child sends back: plain data only.
struct Record {
    // A Measurement::Status as an int. The record crosses the pipe as raw bytes, which works
    // because the forked child has the same layout and no field holds a pointer.
    int status;
    std::uint64_t count;
    std::uint64_t checksum;
    std::int64_t runs;
    int samples;
    double median_ns;
    double compile_ns;
    char message[240];
};

// A pthread entry function takes one void*, so the borrowed inputs and the result slot travel
// together.
struct ChildJob {
    const Peer* peer;
    const PatternSpec* pattern;
    const Haystack* haystack;
    const RunSettings* settings;
    Record record;
};

void* ChildThread(void* arg) {
    auto* job = static_cast<ChildJob*>(arg);
    const Measurement m = RunInProcess(*job->peer, *job->pattern, *job->haystack, *job->settings);
    Record& r = job->record;
    // Zeroes the whole record, so the strncpy below, which stops one byte short, leaves a
    // terminated string: of a 300-byte message, the first 239 bytes arrive.
    std::memset(&r, 0, sizeof r);
    r.status = static_cast<int>(m.status);
    r.count = m.tally.count;
    r.checksum = m.tally.checksum;
    r.runs = m.runs;
    r.samples = m.samples;
    r.median_ns = m.median_ns;
    r.compile_ns = m.compile_ns;
    std::strncpy(r.message, m.message.c_str(), sizeof r.message - 1);
    return nullptr;
}

[[noreturn]] void ChildMain(int fd, const Peer& peer, const PatternSpec& pattern,
                            const Haystack& haystack, const RunSettings& settings) {
    // The thread writes into this local object, so it must be joined before the record is read and
    // sent.
    ChildJob job{&peer, &pattern, &haystack, &settings, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, settings.child_stack_bytes);
    pthread_t thread;
    if (pthread_create(&thread, &attr, ChildThread, &job) != 0) {
        ChildThread(&job);  // no big stack to be had: run on the normal one
    } else {
        pthread_join(thread, nullptr);
    }
    const char* p = reinterpret_cast<const char*>(&job.record);
    std::size_t left = sizeof job.record;
    // write may accept only part of the record, so the rest is retried from where it stopped. If
    // it fails, the parent sees a short record and reports a crash.
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) break;
        p += n, left -= static_cast<std::size_t>(n);
    }
    // _exit skips exit handlers, static destructors and stdio flushing, which belong to the
    // parent's copy of the state.
    _exit(0);
}

Measurement RunIsolated(const Peer& peer, const PatternSpec& pattern, const Haystack& haystack,
                        const RunSettings& settings) {
    Measurement m;
    int fds[2];
    if (pipe(fds) != 0) {
        m.status = Measurement::Status::kFailed;
        m.message = std::string("pipe: ") + std::strerror(errno);
        return m;
    }
    // Without this flush the child would inherit a copy of pending output, which could then appear
    // twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]), close(fds[1]);
        m.status = Measurement::Status::kFailed;
        m.message = std::string("fork: ") + std::strerror(errno);
        return m;
    }
    if (child == 0) {
        close(fds[0]);
        ChildMain(fds[1], peer, pattern, haystack, settings);
    }
    // The parent must give up its own write end; otherwise read would never report end of file
    // after the child dies, and a crash would look like a timeout.
    close(fds[1]);

    Record record{};
    std::size_t got = 0;
    const std::int64_t deadline = NowNs() + settings.timeout_ms * 1'000'000;
    bool timed_out = false;
    while (got < sizeof record) {
        // Rounds down to whole milliseconds, so less than 1 ms left already counts as timed out.
        const std::int64_t left_ms = (deadline - NowNs()) / 1'000'000;
        if (left_ms <= 0) {
            timed_out = true;
            break;
        }
        // The wait is capped so that it fits poll's int argument; a longer timeout just takes
        // several turns of the loop.
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready =
            poll(&pfd, 1, static_cast<int>(std::min<std::int64_t>(left_ms, 1'000'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;  // loop re-checks the deadline
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(&record) + got, sizeof record - got);
        if (n <= 0) break;  // child gone without a full record
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    // The kill has to come before waitpid, which would otherwise block for as long as the stuck
    // child keeps running.
    if (timed_out) kill(child, SIGKILL);
    int wstatus = 0;
    while (waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
    }

    // The timeout is tested first: a killed child also leaves a short record and a signal status,
    // and would otherwise be reported as a crash. Only a complete record is decoded.
    if (timed_out) {
        m.status = Measurement::Status::kTimeout;
        m.message = "no result within " + std::to_string(settings.timeout_ms) + " ms";
    } else if (got < sizeof record) {
        m.status = Measurement::Status::kCrash;
        if (WIFSIGNALED(wstatus)) {
            m.message = std::string("killed by ") + strsignal(WTERMSIG(wstatus));
        } else {
            m.message =
                "exited with status " + std::to_string(WEXITSTATUS(wstatus)) + " before reporting";
        }
    } else {
        m.status = static_cast<Measurement::Status>(record.status);
        m.tally = {record.count, record.checksum};
        m.runs = record.runs;
        m.samples = record.samples;
        m.median_ns = record.median_ns;
        m.compile_ns = record.compile_ns;
        record.message[sizeof record.message - 1] = '\0';
        m.message = record.message;
    }
    return m;
}

}  // namespace

Measurement RunOne(const Peer& peer, const PatternSpec& pattern, const Haystack& haystack,
                   const RunSettings& settings) {
    // Must precede the isolate choice, since a self-timed peer's Compile just throws. It gets the
    // settings whole and applies them itself.
    if (const auto* self_timed = dynamic_cast<const SelfTimedPeer*>(&peer))
        return self_timed->Run(pattern, haystack, settings);
    return settings.isolate ? RunIsolated(peer, pattern, haystack, settings)
                            : RunInProcess(peer, pattern, haystack, settings);
}

// Takes the rounds by value because it sorts them and moves one out. Samples, compile time and
// tally are those of the chosen round; only runs is a total.
Measurement MiddleRound(std::vector<Measurement> rounds) {
    if (rounds.empty()) return {};
    for (const Measurement& m : rounds)
        if (!m.ok()) return m;
    std::int64_t runs = 0;
    for (const Measurement& m : rounds) runs += m.runs;
    std::sort(rounds.begin(), rounds.end(),
              [](const Measurement& a, const Measurement& b) { return a.median_ns < b.median_ns; });
    // Medians 10, 30, 20, 40 sort to 10, 20, 30, 40, and (4 - 1) / 2 = 1 picks 20; three rounds
    // also give index 1, the true middle.
    Measurement middle = std::move(rounds[(rounds.size() - 1) / 2]);
    middle.runs = runs;
    return middle;
}

}  // namespace vantello::bench
