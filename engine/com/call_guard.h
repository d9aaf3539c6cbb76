// The COM boundary of the engine's server: every interface member runs its body through
// GuardedCall, so that no C++ exception leaves the server. A failure becomes an HRESULT and the
// calling thread's error info describes it; a successful call leaves the error info alone.
#pragma once

#include <exception>
#include <new>

#include "engine/pattern.h"
#include "platform/com/hresult.h"

namespace vantello::engine::com_server {

// The error-info source of every failure the server reports.
inline constexpr char16_t kErrorSource[] = u"Vantello VBScript regular expressions";

// Error numbers the server itself raises, next to the engine's own.
inline constexpr int kErrInvalidArgument = 5;  // a bad index
inline constexpr int kErrTypeMismatch = 13;    // a replacement value that is not text
inline constexpr int kErrInternal = 51;        // an unexpected C++ exception

// Sets the error info for engine error `number` and returns MakeControlError(number).
com::HRESULT ReportEngineError(int number);
// An index outside 0..Count-1: E_INVALIDARG, with the description of error 5.
com::HRESULT ReportInvalidIndex();

// Thrown inside a guarded body to fail the call with a given engine error number.
class CallFailure : public std::exception {
  public:
    explicit CallFailure(int number) : number_(number) {}
    int number() const noexcept { return number_; }
    const char* what() const noexcept override { return "engine COM call failed"; }

  private:
    int number_;
};

// Runs `body` (which returns an HRESULT) and turns any exception it throws into a reported
// failure: engine errors keep their number, lack of memory is error 7, anything else error 51.
template <class Body>
com::HRESULT GuardedCall(Body&& body) noexcept {
    try {
        return body();
    } catch (const Error& error) {
        return ReportEngineError(error.number());
    } catch (const CallFailure& failure) {
        return ReportEngineError(failure.number());
    } catch (const std::bad_alloc&) {
        return ReportEngineError(kErrOutOfMemory);
    } catch (...) {
        return ReportEngineError(kErrInternal);
    }
}

}  // namespace vantello::engine::com_server
