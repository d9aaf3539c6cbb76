// Fuzz target: any UTF-16 pattern with any flags either compiles or throws engine::Error with a
// pattern error number (5017..5021) or out-of-memory (7) and an offset inside the pattern; it never
// crashes or hangs. Input: flags byte, then the pattern (see fuzz_input.h).
#include <cstddef>
#include <cstdint>

#include "engine/pattern.h"
#include "engine/program/program.h"
#include "tests/fuzz/fuzz_input.h"

using namespace vantello;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput in = fuzz::DecodeInput(data, size, 1);
    const std::u16string& pattern = in.fields[0];
    try {
        const engine::Pattern re = engine::Pattern::Compile(pattern, in.flags);
        if (re.groupCount() < 0 || re.flags() != in.flags)
            fuzz::Fail("bad groupCount or flags", in);
        if (engine::DumpProgram(re.program()).empty()) fuzz::Fail("empty program listing", in);
    } catch (const engine::Error& e) {
        const int n = e.number();
        if (n == engine::kErrOutOfMemory) return 0;
        if (n < engine::kErrSyntax || n > engine::kErrInvalidRange)
            fuzz::Fail("unexpected error number " + std::to_string(n), in);
        if (e.offset() > pattern.size())
            fuzz::Fail("error offset " + std::to_string(e.offset()) + " beyond the pattern", in);
    }
    return 0;
}
