// Reads the subject of a run: the whole of a file (or of standard input for "-"), byte for
// byte, as UTF-8, converted once into UTF-16. Nothing is trimmed: a final line break is part of
// the subject. The bytes are read in one pass and decoded a megabyte at a time, so a file takes
// its UTF-16 form and one megabyte.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vantello::tools {

// The input cannot be read or is not UTF-8; the message names the input and the fault.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `name` is a path, or "-" for standard input.
std::u16string ReadSubject(const std::string& name);

// The UTF-8 bytes of a whole file (standard input for "-"), for small inputs (a pattern file).
// Throws InputError.
std::string ReadBytes(const std::string& name);

// The UTF-8 bytes as UTF-16; `name` is used in the InputError message.
std::u16string DecodeSubject(std::string_view bytes, const std::string& name);

}  // namespace vantello::tools
