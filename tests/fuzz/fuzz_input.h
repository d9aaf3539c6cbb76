// Turns libFuzzer's bytes into the engine's inputs. The first byte holds the flags; the rest is
// text split into fields at 0xFE bytes. ASCII bytes are themselves (so that the dictionaries'
// regex tokens work), 0xFF followed by two bytes is any code unit (little-endian), and the other
// high bytes pick units that exercise IgnoreCase, line ends and surrogates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantello::fuzz {

struct FuzzInput {
    unsigned flags = 0;   // engine::kIgnoreCase | engine::kMultiline
    bool global = false;  // bit 2 of the first byte
    std::vector<std::u16string> fields;
};

FuzzInput DecodeInput(const std::uint8_t* data, std::size_t size, std::size_t max_fields);

// "\uXXXX" for anything outside printable ASCII, for failure messages.
std::string Printable(std::u16string_view text);

// Reports a disagreement with its inputs and aborts (libFuzzer then saves the crasher).
[[noreturn]] void Fail(const std::string& what, const FuzzInput& input);

}  // namespace vantello::fuzz
