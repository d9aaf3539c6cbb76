// Our engine's peer: vantello::engine::Pattern::FindAll with global iteration on the UTF-16 text.
// FindAll stores every match with its captures in a MatchList, kept until the next run and then
// refilled, as the other peers refill their match vectors.
#include "bench/regex/peer.h"
#include "engine/pattern.h"

namespace vantello::bench {
namespace {

namespace eng = vantello::engine;

unsigned EngineFlags(PatternFlags flags) {
    unsigned f = eng::kNone;
    if (flags.ignore_case) f |= eng::kIgnoreCase;
    if (flags.multiline) f |= eng::kMultiline;
    return f;
}

// Every engine error becomes a PeerError of kind kFailed, never kUnsupported, so the runner
// reports a pattern this engine rejects as "failed". The error number and offset go into the text
// because PeerError is built here from just a kind and a message.
eng::Pattern CompileOrThrow(const PatternSpec& pattern) {
    try {
        return eng::Pattern::Compile(pattern.utf16, EngineFlags(pattern.flags));
    } catch (const eng::Error& e) {
        throw PeerError(PeerError::Kind::kFailed, "vantello: error " + std::to_string(e.number()) +
                                                      " at " + std::to_string(e.offset()) + ": " +
                                                      e.what());
    }
}

class VantelloSearch final : public CompiledSearch {
  public:
    // The pattern is compiled in the initializer list, so the runner's clock around Compile covers
    // it and a bad pattern throws before an object exists. text_ is a view: the haystack must
    // outlive this search.
    VantelloSearch(const PatternSpec& pattern, const Haystack& haystack)
        : text_(haystack.utf16), re_(CompileOrThrow(pattern)) {}

    void FindAll() override {
        try {
            re_.FindAll(text_, /*global=*/true, last_);
        } catch (const std::exception& e) {
            throw PeerError(PeerError::Kind::kFailed, std::string("vantello: ") + e.what());
        }
    }

    // The checksum is the sum of match lengths: matches at 0..3 and 5..7 give count 2 and checksum
    // 5. An empty match raises the count but not the checksum. The runner calls this after timing,
    // so it costs the engine nothing, and it describes the last FindAll run.
    Tally Summarize() const override {
        Tally t;
        t.count = last_.size();
        for (std::size_t i = 0; i < last_.size(); ++i) {
            t.checksum += static_cast<std::uint64_t>(last_.end(i) - last_.start(i));
        }
        return t;
    }

  private:
    std::u16string_view text_;
    eng::Pattern re_;
    eng::MatchList last_;
};

class VantelloPeer final : public Peer {
  public:
    std::string_view name() const override { return kOurEngine; }
    std::string description() const override {
        return "our engine, Pattern::FindAll(global) on UTF-16";
    }
    std::unique_ptr<CompiledSearch> Compile(const PatternSpec& pattern,
                                            const Haystack& haystack) const override {
        return std::make_unique<VantelloSearch>(pattern, haystack);
    }
};

}  // namespace

std::unique_ptr<Peer> MakeVantelloPeer() {
    return std::make_unique<VantelloPeer>();
}

}  // namespace vantello::bench
