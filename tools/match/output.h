// Standard output (or any descriptor) written through one buffer, with every write checked:
// a full disk or any other write failure is an error the program reports, never lost text.
// A reader that went away (EPIPE, as with `| head -1`) is told apart, so that the program can
// end quietly as other filters do.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/match/system.h"

namespace vantello::tools {

// A write failed; the message names the cause ("No space left on device").
class WriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The reader of the output closed it: nothing more can be delivered and nothing is to be said.
class OutputClosed : public std::runtime_error {
  public:
    OutputClosed() : std::runtime_error("output closed by its reader") {}
};

class Output {
  public:
    explicit Output(sys::Stream stream) : stream_(stream) { buffer_.reserve(kCapacity); }
    // Everything written is appended to `collected` (for tests of the writers).
    explicit Output(std::string& collected) : collected_(&collected) { buffer_.reserve(kCapacity); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(std::string_view bytes);
    void Write(char c) {
        if (buffer_.size() == kCapacity) Flush();
        buffer_ += c;
    }
    // UTF-16 as UTF-8; a lone surrogate (which has no UTF-8 form) becomes U+FFFD.
    void WriteUtf16(std::u16string_view text);
    // Hands everything buffered to the system. Throws WriteError or OutputClosed.
    void Flush();

  private:
    void WriteAll(std::string_view bytes) const;
    static constexpr std::size_t kCapacity = 64 * 1024;
    sys::Stream stream_ = sys::Stream::Output;
    std::string* collected_ = nullptr;
    std::string buffer_;
};

}  // namespace vantello::tools
