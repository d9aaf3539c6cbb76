// The flags of a pattern (Pattern::Compile, Program::flags). Part of the public face (pattern.h
// includes it); the compiler includes it alone.
#pragma once

namespace vantello::engine {

enum Flags : unsigned { kNone = 0, kIgnoreCase = 1, kMultiline = 2 };

}  // namespace vantello::engine
