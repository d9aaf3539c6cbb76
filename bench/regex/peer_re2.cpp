// RE2 peer. RE2 searches UTF-8, so it gets the haystack re-encoded from the same UTF-16 text
// (before timing) and its byte offsets are mapped back to UTF-16 offsets for the checksum, after
// timing; the timed work is the same as for the other engines: find every match, store its
// captures. After an empty match it steps one character (one UTF-16 unit: no text here has
// characters outside the BMP).
//
// Pattern differences, made as small as RE2 allows:
// - '.' outside a class is rewritten to [^\n\r\x{2028}\x{2029}] (RE2's '.' only excludes \n);
// - multiline is (?m), whose ^/$ only see \n, not \r: on CRLF text counts differ and are flagged;
// - backreferences and lookahead do not exist in RE2: those workloads report "unsupported".
#include <re2/re2.h>

#include "bench/regex/peer.h"

namespace vantello::bench {
namespace {

std::string TranslatePattern(const std::string& pattern, PatternFlags flags) {
    std::string out = flags.multiline ? "(?m)" : "";
    bool in_class = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern[++i];
        } else if (in_class) {
            if (c == ']') in_class = false;
            out += c;
        } else if (c == '[') {
            in_class = true;
            out += c;
            if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
        } else if (c == '.') {
            out += "[^\\n\\r\\x{2028}\\x{2029}]";
        } else {
            out += c;
        }
    }
    return out;
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

RE2::Options MakeOptions(PatternFlags flags) {
    RE2::Options options;
    options.set_log_errors(false);
    options.set_case_sensitive(!flags.ignore_case);
    return options;
}

class Re2Search final : public CompiledSearch {
  public:
    Re2Search(const PatternSpec& pattern, const Haystack& haystack)
        : haystack_(haystack),
          re_(TranslatePattern(pattern.utf8, pattern.flags), MakeOptions(pattern.flags)) {
        if (!re_.ok()) throw PeerError(PeerError::Kind::kUnsupported, "re2: " + re_.error());
        store_.pairs = re_.NumberOfCapturingGroups() + 1;
        groups_.resize(static_cast<std::size_t>(store_.pairs));
    }

    void FindAll() override {
        store_.slots.clear();
        const re2::StringPiece text(haystack_.utf8);
        const std::size_t n = text.size();
        std::size_t pos = 0;
        while (pos <= n) {
            if (!re_.Match(text, pos, n, RE2::UNANCHORED, groups_.data(), store_.pairs)) break;
            for (const auto& g : groups_) {
                store_.slots.push_back(g.data() ? static_cast<std::int32_t>(g.data() - text.data())
                                                : -1);
                store_.slots.push_back(
                    g.data() ? static_cast<std::int32_t>(g.data() - text.data() + g.size()) : -1);
            }
            const std::size_t start = static_cast<std::size_t>(groups_[0].data() - text.data());
            const std::size_t stop = start + groups_[0].size();
            pos = stop;
            if (start == stop)
                pos += stop < n ? Utf8Length(static_cast<unsigned char>(text[stop])) : 1;
        }
    }

    Tally Summarize() const override { return store_.TallyOf(&haystack_.unit_at_byte); }

  private:
    const Haystack& haystack_;
    RE2 re_;
    std::vector<re2::StringPiece> groups_;
    CaptureStore store_;
};

class Re2Peer final : public Peer {
  public:
    std::string_view name() const override { return "re2"; }
    std::string description() const override {
        return "RE2 on the UTF-8 copy, default options, '.' rewritten to exclude \\r";
    }
    std::unique_ptr<CompiledSearch> Compile(const PatternSpec& pattern,
                                            const Haystack& haystack) const override {
        return std::make_unique<Re2Search>(pattern, haystack);
    }
};

}  // namespace

std::unique_ptr<Peer> MakeRe2Peer() {
    return std::make_unique<Re2Peer>();
}

}  // namespace vantello::bench
