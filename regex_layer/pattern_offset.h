// Where the fault in the pattern lies when a matching call failed on one. The engine's error
// info answers IPatternErrorInfo for pattern errors (our own addition to its type library); the
// error info is put back on the thread, so the status check that follows builds its exception
// from it exactly as without this look.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/com/hresult.h"

namespace VBScriptRegex {

// The offset (UTF-16 code units from 0) for a failed `hr` whose error info carries one; none
// for a success, a failure without error info, or an engine that does not say.
std::optional<std::int32_t> PatternOffsetOfFailure(com::HRESULT hr);

}  // namespace VBScriptRegex
