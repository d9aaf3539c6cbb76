// The engine's errors: the flavour's error numbers and the exception that carries one. Part of the
// public face (pattern.h includes it) and the one engine header the internal units include for
// errors, so that no internal unit depends on pattern.h.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace vantello::engine {

// Error numbers of the flavour (the COM layer reports them as HRESULT 0x800A0000 + number).
// Their texts: ErrorDescription (error.cpp).
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrSyntax = 5017;
inline constexpr int kErrUnexpectedQuantifier = 5018;
inline constexpr int kErrExpectedBracket = 5019;
inline constexpr int kErrExpectedParen = 5020;
inline constexpr int kErrInvalidRange = 5021;
// Our own: the search would need more work than its bound (SearchLimits::max_work).
inline constexpr int kErrTooComplex = 5090;

// The description of an error number (ASCII); empty for a number we do not define.
std::string_view ErrorDescription(int number);

// A compile or match failure. For pattern errors offset() is the code-unit offset of the fault:
// the offending character, the start of the offending construct, or the pattern's length when a
// closing ']' or ')' is missing. Match-time errors carry kNoOffset.
class Error : public std::runtime_error {
  public:
    static constexpr std::size_t kNoOffset = std::size_t(-1);
    explicit Error(int number, std::size_t offset = kNoOffset);
    int number() const noexcept { return number_; }
    std::size_t offset() const noexcept { return offset_; }

  private:
    int number_;
    std::size_t offset_;
};

}  // namespace vantello::engine
