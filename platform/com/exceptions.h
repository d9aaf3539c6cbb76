// The platform exceptions that the system meets. Messages are UTF-8 texts.
//
//   Exception                 message and help context
//   ├─ EOleSysError           + ErrorCode: the failed HRESULT, all 32 bits
//   │  └─ EOleException       + Source and HelpFile from the thread's error info
//   ├─ EIntfCastError         an interface query that a cast relied on failed
//   └─ EVariantTypeCastError  a VARIANT that cannot take the asked type
#pragma once

#include <exception>
#include <string>

#include "platform/com/hresult.h"

namespace com {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message, int helpContext = 0)
        : message_(std::move(message)), helpContext_(helpContext) {}

    const std::string& Message() const noexcept { return message_; }
    int HelpContext() const noexcept { return helpContext_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
    int helpContext_;
};

// `origin` names the call that failed ("IRegExp2::Execute", ...). C++ exceptions have no
// address of their own; this is what identifies where a failure came from, and what a
// translating handler carries over to the exception it raises in its place.
class EOleSysError : public Exception {
  public:
    EOleSysError(std::string message, HRESULT errorCode, int helpContext = 0,
                 std::string origin = {})
        : Exception(std::move(message), helpContext),
          errorCode_(errorCode),
          origin_(std::move(origin)) {}

    HRESULT ErrorCode() const noexcept { return errorCode_; }
    const std::string& Origin() const noexcept { return origin_; }

  private:
    HRESULT errorCode_;
    std::string origin_;
};

class EOleException : public EOleSysError {
  public:
    EOleException(std::string message, HRESULT errorCode, std::string source, std::string helpFile,
                  int helpContext, std::string origin = {})
        : EOleSysError(std::move(message), errorCode, helpContext, std::move(origin)),
          source_(std::move(source)),
          helpFile_(std::move(helpFile)) {}

    const std::string& Source() const noexcept { return source_; }
    const std::string& HelpFile() const noexcept { return helpFile_; }

  private:
    std::string source_;
    std::string helpFile_;
};

class EIntfCastError : public Exception {
  public:
    using Exception::Exception;
};

class EVariantTypeCastError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace com
