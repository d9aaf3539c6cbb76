// Translation of engine failures into ERegexException, for the five matching operations
// (Test, Execute, ExecuteAll, Replace, ReplaceAll) only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/exceptions.h"

namespace VBScriptRegex {

// A failure of a matching operation, with a readable message and the failure's full status.
class ERegexException : public com::Exception {
  public:
    // The only way the layer makes one: from the platform's COM error that it replaces, and,
    // when the engine said where, the offset of the pattern's fault.
    explicit ERegexException(const com::EOleSysError& caught,
                             std::optional<std::int32_t> patternOffset = std::nullopt);

    com::HRESULT ErrorCode() const noexcept { return errorCode_; }
    // Where the replaced failure came from (the engine call that failed), carried over so
    // that a report names that call and not the translating guard.
    const std::string& Origin() const noexcept { return origin_; }
    // Where the fault lies in the pattern (UTF-16 code units from 0; the pattern's length when a
    // closing ']' or ')' is missing); none when the failure is not a fault of the pattern.
    std::optional<std::int32_t> PatternOffset() const noexcept { return patternOffset_; }

  private:
    com::HRESULT errorCode_;
    std::string origin_;
    std::optional<std::int32_t> patternOffset_;
};

struct TVBScriptErrRec {
    std::int32_t Code;
    std::string_view Message;
};

// The message of the engine error `code`, or the empty text when the table does not hold it.
std::string_view LookupEngineMessage(std::int32_t code);

// Runs one matching operation; a platform COM error raised inside it is replaced by an
// ERegexException. Every other exception passes through unchanged (EIntfCastError among them).
// `patternOffset` is read when a failure is caught: the body sets it from the failed engine call.
template <class Body>
auto TranslateEngineFailures(Body&& body, const std::optional<std::int32_t>& patternOffset = {})
    -> decltype(body()) {
    try {
        return body();
    } catch (const com::EOleSysError& caught) {
        throw ERegexException(caught, patternOffset);
    }
}

}  // namespace VBScriptRegex
