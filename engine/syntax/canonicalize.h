// IgnoreCase support: the flavour's Canonicalize and the case closure of a set of code units.
#pragma once

#include <cstdint>
#include <span>

namespace vantello::engine {

// The canonical form of one code unit (its simple uppercase, with the flavour's exceptions).
char16_t Canonicalize(char16_t unit) noexcept;

// Every unit other than `unit` itself that has the same canonical form. Empty for most units.
std::span<const char16_t> CaseEquivalents(char16_t unit) noexcept;

// The units that have another unit with the same canonical form, in ascending order. A set is
// closed under IgnoreCase equivalence once each of these that it holds brings its equivalents.
std::span<const char16_t> UnitsWithCaseEquivalents() noexcept;

}  // namespace vantello::engine
