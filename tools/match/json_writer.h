// JSON written piece by piece straight to the output, so that an answer with millions of matches
// never exists as a whole in memory. Strings carry UTF-16 exactly: a lone surrogate is written
// as its "\udXXX" escape, everything else as UTF-8 (control characters escaped).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/match/output.h"
#include "tools/match/pattern_search.h"

namespace vantello::tools::json {

void WriteString(Output& out, std::u16string_view text);
// A UTF-8 text (a message, a file name); bytes that are not UTF-8 are written as U+FFFD.
void WriteUtf8String(Output& out, std::string_view utf8);

// {"index":i,"length":n,"value":s,"submatches":[s or null,...]} for one match of `subject`.
void WriteMatch(Output& out, std::u16string_view subject, MatchSlots slots);

// The members of an error object, without its braces:
// "code":n,"hresult":"0x800A1399","message":s[,"offset":n or null]
// `offset` is written only when `withOffset` (null when the failure has none).
void WriteErrorMembers(Output& out, com::HRESULT hr, std::string_view message,
                       std::optional<std::size_t> offset, bool withOffset);

}  // namespace vantello::tools::json
