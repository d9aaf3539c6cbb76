// Expansion of the replacement text's $ tokens for one match.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantello::engine {

// Appends `replacement` to `out` with $$ $& $` $' $n $nn expanded for the match `slots`
// (2 * (groups + 1) offsets into `subject`).
void AppendReplacement(std::u16string& out, std::u16string_view subject,
                       std::span<const std::int32_t> slots, std::u16string_view replacement);

}  // namespace vantello::engine
