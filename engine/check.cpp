/*
 * Prints the failed condition and its place to stderr, flushed first because abort need not flush
 * streams.
 */
#include "engine/check.h"

#include <cstdio>
#include <cstdlib>

namespace vantello::engine {

void CheckFailed(const char* condition, const char* file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: engine check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace vantello::engine
