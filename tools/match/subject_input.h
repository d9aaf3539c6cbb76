// Reads the subject of a run: the whole of a file (or of standard input for "-"), byte for
// byte, as UTF-8, converted once into UTF-16. Nothing is trimmed: a final line break is part of
// the subject. The bytes are read and decoded a megabyte at a time, so a file takes its UTF-16
// form and one megabyte. A regular file's size is checked before anything is read: one that
// cannot be searched, or whose UTF-16 form cannot fit in the memory this process may use, is
// refused at once, by name.
//
// A file that holds a NUL byte is taken for binary, as grep and ripgrep take it: unless it is
// read as text, its bytes that are not UTF-8 become U+FFFD instead of an error, and the caller
// reports "binary file matches" instead of printing what matched.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantello::tools {

// The input cannot be read or is not UTF-8; the message names the input and the fault.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The longest subject a search takes, in UTF-16 units (the engine's offsets are 32-bit).
inline constexpr std::uint64_t kMaxSubjectUnits = std::numeric_limits<std::int32_t>::max();

enum class BinaryRule {
    Text,    // -a: a NUL byte is a character like any other; the bytes must be UTF-8
    Report,  // a file named on the command line: read it, mark it binary
    Skip,    // a file met in a directory: stop reading at the first NUL byte
};

struct Subject {
    std::u16string text;  // empty when a skipped binary file stopped the reading
    bool binary = false;
};

// `name` is a path, or "-" for standard input. Throws InputError.
Subject ReadSubject(const std::string& name, BinaryRule rule = BinaryRule::Text);

// The bytes of a whole small input (a pattern file). Throws InputError.
std::string ReadBytes(const std::string& name);

// The UTF-8 bytes of input `name` as UTF-16; `role` says what they must be in the InputError
// message ("subject", "pattern file").
std::u16string DecodeUtf8(std::string_view bytes, const std::string& name, std::string_view role);

// The name an input is shown by in messages: "standard input" for "-".
std::string ShownInputName(const std::string& name);

}  // namespace vantello::tools
