// The list of engines compiled into the benchmark (see peer.h).
#include "bench/regex/peer.h"

namespace vantello::bench {

std::vector<std::unique_ptr<Peer>> AllPeers() {
    std::vector<std::unique_ptr<Peer>> peers;
#ifdef VANTELLO_BENCH_HAVE_ENGINE
    peers.push_back(MakeVantelloPeer());
#endif
    peers.push_back(MakeStdRegexPeer());
#ifdef VANTELLO_BENCH_HAVE_PCRE2_8
    peers.push_back(MakePcre2Utf8Peer());
#endif
#ifdef VANTELLO_BENCH_HAVE_PCRE2
    peers.push_back(MakePcre2Peer(/*jit=*/true));
    peers.push_back(MakePcre2Peer(/*jit=*/false));
#endif
#ifdef VANTELLO_BENCH_HAVE_RE2
    peers.push_back(MakeRe2Peer());
#endif
    peers.push_back(MakeV8Peer());
    return peers;
}

}  // namespace vantello::bench
