// The common interface behind which every regex engine of the benchmark sits.
//
// A Peer compiles a workload's pattern for one haystack into a CompiledSearch. The benchmark then
// times CompiledSearch::FindAll, which must do the whole job an application would: a global
// search for all matches with all captures, the captures stored for later use. Summarize, not
// timed, reports what the last FindAll found in UTF-16 code units so the engines can be compared.
//
// Global iteration is the same for every engine, the VBScript/JavaScript rule: the next search
// starts at the end of the previous match, or one code unit after it when that match was empty.
// (Perl's rule, used by PCRE2's own demo, retries an empty match at the same place; we do not.)
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/regex/workloads.h"

namespace vantello::bench {

struct Tally {
    std::uint64_t count = 0;     // number of matches
    std::uint64_t checksum = 0;  // total length of the matches, in UTF-16 code units
};

// Flat capture storage shared by the adapters: per match, (groups + 1) pairs of [start, end)
// offsets in the engine's own code units, -1 for a group that did not take part.
struct CaptureStore {
    int pairs = 1;
    std::vector<std::int32_t> slots;

    // unit_at: maps the engine's offsets to UTF-16 offsets when they are not UTF-16 already.
    Tally TallyOf(const std::vector<std::uint32_t>* unit_at = nullptr) const {
        Tally t;
        const std::size_t stride = 2 * static_cast<std::size_t>(pairs);
        for (std::size_t i = 0; i + stride <= slots.size(); i += stride) {
            std::uint64_t start = static_cast<std::uint32_t>(slots[i]);
            std::uint64_t end = static_cast<std::uint32_t>(slots[i + 1]);
            if (unit_at) start = (*unit_at)[start], end = (*unit_at)[end];
            ++t.count;
            t.checksum += end - start;
        }
        return t;
    }
};

class CompiledSearch {
  public:
    virtual ~CompiledSearch() = default;
    // Timed. Finds all matches with their captures and keeps them. Throws PeerError when the
    // engine gives up (for instance a match limit).
    virtual void FindAll() = 0;
    // Not timed. Count and checksum of the matches the last FindAll kept.
    virtual Tally Summarize() const = 0;
};

// Thrown by a peer that cannot run a workload (unsupported syntax, compile error, limit hit).
class PeerError : public std::runtime_error {
  public:
    enum class Kind { kUnsupported, kFailed };
    PeerError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class Peer {
  public:
    virtual ~Peer() = default;
    // Short name used on the command line and in the report.
    virtual std::string_view name() const = 0;
    // One line on how the engine is configured, printed in the report's header.
    virtual std::string description() const = 0;
    // Compiles the pattern; the result searches the given haystack, which must outlive it.
    // Only the compilation itself is timed as compile time. Throws PeerError.
    virtual std::unique_ptr<CompiledSearch> Compile(const PatternSpec& pattern,
                                                    const Haystack& haystack) const = 0;
};

// Every engine built into this program, ours first.
std::vector<std::unique_ptr<Peer>> AllPeers();

// Factories, one per adapter file. The optional ones exist only when the library was found.
std::unique_ptr<Peer> MakeStdRegexPeer();
#ifdef VANTELLO_BENCH_HAVE_ENGINE
std::unique_ptr<Peer> MakeVantelloPeer();
#endif
#ifdef VANTELLO_BENCH_HAVE_PCRE2
std::unique_ptr<Peer> MakePcre2Peer(bool jit);
#endif
#ifdef VANTELLO_BENCH_HAVE_PCRE2_8
std::unique_ptr<Peer> MakePcre2Utf8Peer();
#endif
#ifdef VANTELLO_BENCH_HAVE_RE2
std::unique_ptr<Peer> MakeRe2Peer();
#endif
// V8 through node, found on PATH at run time (the peer reports "unsupported" without it).
std::unique_ptr<Peer> MakeV8Peer();

// Name of our engine's peer, whether or not it is built in.
inline constexpr std::string_view kOurEngine = "vantello";

}  // namespace vantello::bench
