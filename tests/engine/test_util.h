// Helpers shared by the engine tests: text conversion and a compact description of matches.
#pragma once

#include <string>
#include <string_view>

#include "engine/pattern.h"
#include "engine/search.h"

namespace vantello::engine::testing {

// UTF-8 (tests use ASCII plus \u escapes through char16_t literals) to UTF-16 and back; units
// outside ASCII print as \uXXXX.
std::u16string U16(std::string_view ascii);
std::string Printable(std::u16string_view text);

// Every match (global) or the first one, as "@start:text,g1,g2" joined by " ; ";
// a group that did not take part prints as "~"; no match prints as "none".
// `choice` forces one matcher (iteration as in FindAll); `limits` shrinks the strategy's bounds.
std::string Describe(const Pattern& re, std::u16string_view subject, bool global,
                     MatcherChoice choice = MatcherChoice::kAuto, const SearchLimits& limits = {});

}  // namespace vantello::engine::testing
