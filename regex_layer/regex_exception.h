// Translation of engine failures into ERegexException, for the five matching operations
// (Test, Execute, ExecuteAll, Replace, ReplaceAll) only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/exceptions.h"

namespace VBScriptRegex {

// A failure of a matching operation, with a readable message and the failure's full status.
class ERegexException : public com::Exception {
  public:
    // The only way the layer makes one: from the platform's COM error that it replaces.
    explicit ERegexException(const com::EOleSysError& caught);

    com::HRESULT ErrorCode() const noexcept { return errorCode_; }
    // Where the replaced failure came from (the engine call that failed), carried over so
    // that a report names that call and not the translating guard.
    const std::string& Origin() const noexcept { return origin_; }

  private:
    com::HRESULT errorCode_;
    std::string origin_;
};

struct TVBScriptErrRec {
    std::int32_t Code;
    std::string_view Message;
};

// The message of the engine error `code`, or the empty text when the table does not hold it.
std::string_view LookupEngineMessage(std::int32_t code);

// Runs one matching operation; a platform COM error raised inside it is replaced by an
// ERegexException. Every other exception passes through unchanged (EIntfCastError among them).
template <class Body>
auto TranslateEngineFailures(Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const com::EOleSysError& caught) {
        throw ERegexException(caught);
    }
}

}  // namespace VBScriptRegex
