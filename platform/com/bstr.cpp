/*
 * Stores each string's byte count just before its first unit, so measuring and freeing both step
 * back from the pointer to the start of the block.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace com {
namespace {
// Layout: a 32-bit byte count, then the units, then a terminating NUL unit.
// The BSTR points at the first unit, as callers expect.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length) {
    const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
    // Keeps the byte count within its 32-bit prefix.
    if (bytes > 0xFFFFFFF0u) return nullptr;
    // Two units take 4 bytes, so the block is 4 + 4 + 2 = 10 bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const auto byteCount = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byteCount, kPrefix);
    auto* units = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text)
        std::memcpy(units, text, bytes);
    else
        std::memset(units, 0, bytes);
    units[length] = u'\0';
    return units;
}

BSTR SysAllocString(const OLECHAR* zeroTerminated) {
    if (!zeroTerminated) return nullptr;
    std::uint32_t length = 0;
    while (zeroTerminated[length] != u'\0') ++length;
    return SysAllocStringLen(zeroTerminated, length);
}

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

// The prefix counts bytes, so 6 gives 3 units. NUL units inside the text count; the terminator
// does not.
std::uint32_t SysStringLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t byteCount;
    std::memcpy(&byteCount, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return byteCount / sizeof(OLECHAR);
}

Bstr::Bstr(std::u16string_view text) {
    // Checked before the cast to 32 bits, which could otherwise cut a huge size down to a small
    // one.
    if (text.size() > 0x7FFFFFF0u) throw std::bad_alloc();
    text_ = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    if (!text_) throw std::bad_alloc();
}

}  // namespace com
