// PCRE2 peer: the 16-bit library on the UTF-16 haystack, with the JIT or with the interpreter.
//
// Options chosen to come closest to ECMAScript/VBScript on our text:
// - PCRE2_UTF so that case-insensitive matching folds non-ASCII letters (\w, \d, \s, \b stay
//   ASCII because PCRE2_UCP is off). The haystacks have no characters outside the BMP, so one
//   character is one code unit as in our engine. The text is valid UTF-16 by construction, so
//   every match passes PCRE2_NO_UTF_CHECK.
// - NEWLINE_ANYCRLF: '.' stops at \r and \n, and in multiline mode ^/$ match at \r and \n; but
//   PCRE2 takes \r\n as one line break, so it finds no ^/$ between \r and \n where our engine does
//   (the report flags the count difference on CRLF text).
// - DOLLAR_ENDONLY ($ only at the very end without m), MATCH_UNSET_BACKREF (an unset group's
//   backreference matches empty), ALT_BSUX (\u, \x as in ECMAScript).
// Match limits stay at PCRE2's defaults; hitting one is reported as a failure.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "bench/regex/peer.h"

namespace vantello::bench {
namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, 256);
    std::string out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<char>(buffer[i] < 0x80 ? buffer[i] : '?'));
    return out;
}

class Pcre2Search final : public CompiledSearch {
  public:
    Pcre2Search(const PatternSpec& pattern, const Haystack& haystack, bool jit)
        : text_(haystack.utf16), jit_(jit) {
        compile_context_ = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(compile_context_, PCRE2_NEWLINE_ANYCRLF);
        std::uint32_t options =
            PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_BSUX;
        if (pattern.flags.ignore_case) options |= PCRE2_CASELESS;
        if (pattern.flags.multiline) options |= PCRE2_MULTILINE;
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16.data()),
                              pattern.utf16.size(), options, &error, &offset, compile_context_);
        if (!code_) {
            Release();
            // A workload's pattern is valid in our flavour: PCRE2 rejecting it cannot express it.
            throw PeerError(PeerError::Kind::kUnsupported,
                            "pcre2: " + ErrorText(error) + " at " + std::to_string(offset));
        }
        if (jit_) {
            const int rc = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
            if (rc != 0) {
                Release();
                throw PeerError(PeerError::Kind::kUnsupported, "pcre2 jit: " + ErrorText(rc));
            }
            match_context_ = pcre2_match_context_create(nullptr);
            jit_stack_ = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
            pcre2_jit_stack_assign(match_context_, nullptr, jit_stack_);
        }
        match_data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        std::uint32_t groups = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups);
        store_.pairs = static_cast<int>(groups) + 1;
    }

    ~Pcre2Search() override { Release(); }
    Pcre2Search(const Pcre2Search&) = delete;
    Pcre2Search& operator=(const Pcre2Search&) = delete;

    void FindAll() override {
        store_.slots.clear();
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text_.data());
        const std::size_t n = text_.size();
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_);
        std::size_t pos = 0;
        while (pos <= n) {
            const int rc = jit_ ? pcre2_jit_match(code_, subject, n, pos, PCRE2_NO_UTF_CHECK,
                                                  match_data_, match_context_)
                                : pcre2_match(code_, subject, n, pos, PCRE2_NO_UTF_CHECK,
                                              match_data_, nullptr);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) throw PeerError(PeerError::Kind::kFailed, "pcre2: " + ErrorText(rc));
            for (int g = 0; g < store_.pairs; ++g) {
                const PCRE2_SIZE s = ovector[2 * g];
                const PCRE2_SIZE e = ovector[2 * g + 1];
                store_.slots.push_back(s == PCRE2_UNSET ? -1 : static_cast<std::int32_t>(s));
                store_.slots.push_back(s == PCRE2_UNSET ? -1 : static_cast<std::int32_t>(e));
            }
            const std::size_t start = ovector[0];
            const std::size_t stop = ovector[1];
            pos = stop;
            if (start == stop) {
                ++pos;
                // In UTF mode PCRE2 may not start inside a surrogate pair; step over its second
                // half.
                if (pos < n && (text_[pos] & 0xFC00) == 0xDC00 &&
                    (text_[pos - 1] & 0xFC00) == 0xD800)
                    ++pos;
            }
        }
    }

    Tally Summarize() const override { return store_.TallyOf(); }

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

    const std::u16string& text_;
    bool jit_;
    pcre2_compile_context* compile_context_ = nullptr;
    pcre2_code* code_ = nullptr;
    pcre2_match_context* match_context_ = nullptr;
    pcre2_jit_stack* jit_stack_ = nullptr;
    pcre2_match_data* match_data_ = nullptr;
    CaptureStore store_;
};

class Pcre2Peer final : public Peer {
  public:
    explicit Pcre2Peer(bool jit) : jit_(jit) {}
    std::string_view name() const override { return jit_ ? "pcre2-16-jit" : "pcre2-interp"; }
    std::string description() const override {
        return std::string("PCRE2 16-bit ") +
               (jit_ ? "JIT (pcre2_jit_match)" : "interpreter (no JIT)") +
               ", UTF, NEWLINE_ANYCRLF, DOLLAR_ENDONLY";
    }
    std::unique_ptr<CompiledSearch> Compile(const PatternSpec& pattern,
                                            const Haystack& haystack) const override {
        return std::make_unique<Pcre2Search>(pattern, haystack, jit_);
    }

  private:
    bool jit_;
};

}  // namespace

std::unique_ptr<Peer> MakePcre2Peer(bool jit) {
    return std::make_unique<Pcre2Peer>(jit);
}

}  // namespace vantello::bench
