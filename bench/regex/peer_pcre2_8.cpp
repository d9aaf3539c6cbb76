// PCRE2 peer, 8-bit library with the JIT, on the UTF-8 copy of the haystack.
//
// The options are those of the 16-bit peer (peer_pcre2.cpp): UTF, NEWLINE_ANYCRLF,
// DOLLAR_ENDONLY, MATCH_UNSET_BACKREF, ALT_BSUX, CASELESS/MULTILINE by the workload's flags,
// NO_UTF_CHECK at match time, default match limits, a 64 MB JIT stack. Like RE2 it reports byte
// offsets; they are stored as they come and mapped to UTF-16 offsets only in Summarize, after
// timing, so the timed work is what the other engines do. After an empty match the search steps
// one character (one UTF-16 unit: no haystack has characters outside the BMP).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "bench/regex/peer.h"

namespace vantello::bench {
namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n))
                 : "error " + std::to_string(code);
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

class Pcre2Utf8Search final : public CompiledSearch {
  public:
    Pcre2Utf8Search(const PatternSpec& pattern, const Haystack& haystack) : haystack_(haystack) {
        compile_context_ = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(compile_context_, PCRE2_NEWLINE_ANYCRLF);
        std::uint32_t options =
            PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_BSUX;
        if (pattern.flags.ignore_case) options |= PCRE2_CASELESS;
        if (pattern.flags.multiline) options |= PCRE2_MULTILINE;
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf8.data()),
                              pattern.utf8.size(), options, &error, &offset, compile_context_);
        if (!code_) {
            Release();
            // A workload's pattern is valid in our flavour: PCRE2 rejecting it cannot express it.
            throw PeerError(PeerError::Kind::kUnsupported,
                            "pcre2-8: " + ErrorText(error) + " at byte " + std::to_string(offset));
        }
        const int rc = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
        if (rc != 0) {
            Release();
            throw PeerError(PeerError::Kind::kUnsupported, "pcre2-8 jit: " + ErrorText(rc));
        }
        match_context_ = pcre2_match_context_create(nullptr);
        jit_stack_ = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
        pcre2_jit_stack_assign(match_context_, nullptr, jit_stack_);
        match_data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        std::uint32_t groups = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups);
        store_.pairs = static_cast<int>(groups) + 1;
    }

    ~Pcre2Utf8Search() override { Release(); }
    Pcre2Utf8Search(const Pcre2Utf8Search&) = delete;
    Pcre2Utf8Search& operator=(const Pcre2Utf8Search&) = delete;

    void FindAll() override {
        store_.slots.clear();
        const std::string& text = haystack_.utf8;
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        const std::size_t n = text.size();
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_);
        std::size_t pos = 0;
        while (pos <= n) {
            const int rc = pcre2_jit_match(code_, subject, n, pos, PCRE2_NO_UTF_CHECK, match_data_,
                                           match_context_);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) throw PeerError(PeerError::Kind::kFailed, "pcre2-8: " + ErrorText(rc));
            for (int g = 0; g < store_.pairs; ++g) {
                const PCRE2_SIZE s = ovector[2 * g];
                const PCRE2_SIZE e = ovector[2 * g + 1];
                store_.slots.push_back(s == PCRE2_UNSET ? -1 : static_cast<std::int32_t>(s));
                store_.slots.push_back(s == PCRE2_UNSET ? -1 : static_cast<std::int32_t>(e));
            }
            const std::size_t start = ovector[0];
            const std::size_t stop = ovector[1];
            pos = stop;
            if (start == stop)
                pos += stop < n ? Utf8Length(static_cast<unsigned char>(text[stop])) : 1;
        }
    }

    Tally Summarize() const override { return store_.TallyOf(&haystack_.unit_at_byte); }

  private:
    void Release() {
        if (match_data_) pcre2_match_data_free(match_data_);
        if (jit_stack_) pcre2_jit_stack_free(jit_stack_);
        if (match_context_) pcre2_match_context_free(match_context_);
        if (code_) pcre2_code_free(code_);
        if (compile_context_) pcre2_compile_context_free(compile_context_);
        match_data_ = nullptr, jit_stack_ = nullptr, match_context_ = nullptr, code_ = nullptr,
        compile_context_ = nullptr;
    }

    const Haystack& haystack_;
    pcre2_compile_context* compile_context_ = nullptr;
    pcre2_code* code_ = nullptr;
    pcre2_match_context* match_context_ = nullptr;
    pcre2_jit_stack* jit_stack_ = nullptr;
    pcre2_match_data* match_data_ = nullptr;
    CaptureStore store_;
};

class Pcre2Utf8Peer final : public Peer {
  public:
    std::string_view name() const override { return "pcre2-8-jit"; }
    std::string description() const override {
        return "PCRE2 8-bit JIT on the UTF-8 copy, UTF, NEWLINE_ANYCRLF, DOLLAR_ENDONLY";
    }
    std::unique_ptr<CompiledSearch> Compile(const PatternSpec& pattern,
                                            const Haystack& haystack) const override {
        return std::make_unique<Pcre2Utf8Search>(pattern, haystack);
    }
};

}  // namespace

std::unique_ptr<Peer> MakePcre2Utf8Peer() {
    return std::make_unique<Pcre2Utf8Peer>();
}

}  // namespace vantello::bench
