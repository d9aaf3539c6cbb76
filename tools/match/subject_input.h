// Reads the subject of a single run: the whole of FILE (or of standard input when there is no
// FILE or it is "-"), byte for byte, as UTF-8. Nothing is trimmed: a final line break is part of
// the subject.
#pragma once

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

namespace vantello::tools {

// The input cannot be read or is not UTF-8; the message names the input and the fault.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::u16string ReadSubject(const std::optional<std::string>& file, std::istream& standardInput);

// The UTF-8 bytes as UTF-16; `name` is used in the InputError message.
std::u16string DecodeSubject(std::string_view bytes, const std::string& name);

}  // namespace vantello::tools
