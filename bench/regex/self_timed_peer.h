// An engine that runs and times itself in a process of its own (V8 inside node). The runner
// hands it the workload and the settings and takes its measurement as it comes: the timing
// policy, sample cap and timeout are the same as for the engines timed in this program.
#pragma once

#include <memory>

#include "bench/regex/peer.h"
#include "bench/regex/runner.h"

namespace vantello::bench {

class SelfTimedPeer : public Peer {
  public:
    virtual Measurement Run(const PatternSpec& pattern, const Haystack& haystack,
                            const RunSettings& settings) const = 0;

    std::unique_ptr<CompiledSearch> Compile(const PatternSpec&, const Haystack&) const override {
        throw PeerError(PeerError::Kind::kFailed, std::string(name()) + " times itself: use Run");
    }
};

}  // namespace vantello::bench
