// std::regex peer: libstdc++'s std::wregex with the ECMAScript grammar.
//
// std::regex has no char16_t traits, so it searches a std::wstring holding one wchar_t (32-bit
// here) per UTF-16 code unit; offsets are therefore UTF-16 offsets. Case-insensitive patterns use
// the C.UTF-8 locale so that non-ASCII letters (the Cyrillic workloads) fold; other patterns keep
// the classic "C" locale, where \w, \s and \d stay ASCII as in ECMAScript. libstdc++'s matcher
// recurses per character, so the runner gives it a large stack and a time limit in a child process.
#include <locale>
#include <regex>

#include "bench/regex/peer.h"

namespace vantello::bench {
namespace {

class StdRegexSearch final : public CompiledSearch {
  public:
    StdRegexSearch(const PatternSpec& pattern, const Haystack& haystack) : text_(haystack.wide) {
        auto syntax = std::regex_constants::ECMAScript;
        if (pattern.flags.ignore_case) {
            syntax |= std::regex_constants::icase;
            try {
                re_.imbue(std::locale("C.UTF-8"));
            } catch (const std::runtime_error&) {
                // No UTF-8 locale: ASCII-only folding, any count difference shows in the report.
            }
        }
        if (pattern.flags.multiline) syntax |= std::regex_constants::multiline;
        const std::wstring wide = Utf16ToWide(pattern.utf16);
        try {
            re_.assign(wide, syntax);
        } catch (const std::regex_error& e) {
            // A workload's pattern is valid in our flavour: a compiler that rejects it cannot
            // express it, which the report shows as "unsupported", not as a failure.
            throw PeerError(PeerError::Kind::kUnsupported, std::string("std::regex: ") + e.what());
        }
        store_.pairs = static_cast<int>(re_.mark_count()) + 1;
    }

    void FindAll() override {
        store_.slots.clear();
        const auto begin = text_.begin();
        const auto end = text_.end();
        const std::size_t n = text_.size();
        std::size_t pos = 0;
        try {
            while (pos <= n) {
                // match_prev_avail lets ^, $ (multiline) and \b look at the unit before the start.
                const auto flags = pos > 0 ? std::regex_constants::match_prev_avail
                                           : std::regex_constants::match_default;
                if (!std::regex_search(begin + static_cast<std::ptrdiff_t>(pos), end, match_, re_,
                                       flags))
                    break;
                for (int g = 0; g < store_.pairs; ++g) {
                    const auto& sub = match_[static_cast<std::size_t>(g)];
                    store_.slots.push_back(
                        sub.matched ? static_cast<std::int32_t>(sub.first - begin) : -1);
                    store_.slots.push_back(
                        sub.matched ? static_cast<std::int32_t>(sub.second - begin) : -1);
                }
                const auto start = static_cast<std::size_t>(match_[0].first - begin);
                const auto stop = static_cast<std::size_t>(match_[0].second - begin);
                pos = stop + (start == stop ? 1 : 0);
            }
        } catch (const std::regex_error& e) {
            throw PeerError(PeerError::Kind::kFailed, std::string("std::regex: ") + e.what());
        }
    }

    Tally Summarize() const override { return store_.TallyOf(); }

  private:
    static std::wstring Utf16ToWide(const std::u16string& s) {
        return std::wstring(s.begin(), s.end());
    }

    const std::wstring& text_;
    std::wregex re_;
    std::match_results<std::wstring::const_iterator> match_;
    CaptureStore store_;
};

class StdRegexPeer final : public Peer {
  public:
    std::string_view name() const override { return "std-regex"; }
    std::string description() const override {
        return "libstdc++ std::wregex, ECMAScript grammar, one wchar_t per UTF-16 unit";
    }
    std::unique_ptr<CompiledSearch> Compile(const PatternSpec& pattern,
                                            const Haystack& haystack) const override {
        return std::make_unique<StdRegexSearch>(pattern, haystack);
    }
};

}  // namespace

std::unique_ptr<Peer> MakeStdRegexPeer() {
    return std::make_unique<StdRegexPeer>();
}

}  // namespace vantello::bench
