// VANTELLO_ENGINE_CHECK(condition): an invariant of the engine. It is checked where
// VANTELLO_ENGINE_CHECKS is set (Debug, sanitizer and fuzzing builds; engine/CMakeLists.txt) and
// then stops the process with the failed condition and its place, so that a fuzzer or a test run
// reports it. Elsewhere (Release, RelWithDebInfo) it costs nothing: `assert` would not do, since
// RelWithDebInfo sets NDEBUG and that is where the fuzzers run. The condition is not evaluated
// when checks are off; it must have no effect the code relies on.
#pragma once

namespace vantello::engine {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line) noexcept;

}  // namespace vantello::engine

#if defined(VANTELLO_ENGINE_CHECKS) && VANTELLO_ENGINE_CHECKS
#define VANTELLO_ENGINE_CHECK(condition) \
    ((condition) ? static_cast<void>(0)  \
                 : ::vantello::engine::CheckFailed(#condition, __FILE__, __LINE__))
#else
#define VANTELLO_ENGINE_CHECK(condition) static_cast<void>(sizeof(!(condition)))
#endif
