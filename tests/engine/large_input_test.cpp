// A 100 MB subject (50 million code units) is searched without a crash and without memory growing
// with subject length x program size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// Peak resident memory of this process in kB (0 when unknown).
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

TEST(LargeInput, HundredMegabytesStayBounded) {
#if defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds run the same paths on a tenth of the text to stay quick.
    constexpr std::int32_t kUnits = 5'000'000;
#else
    constexpr std::int32_t kUnits = 50'000'000;
#endif
    const std::u16string subject(std::size_t(kUnits), u'a');
    const long before = PeakResidentKb();

    // A greedy loop over the whole subject: the Pike VM runs, not a stack frame per unit.
    const Pattern whole = Pattern::Compile(u"a+$", 0);
    std::vector<std::int32_t> slots(2);
    ASSERT_TRUE(whole.Search(subject, 0, slots));
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], kUnits);

    // A required prefix that never occurs: the substring search answers.
    EXPECT_FALSE(Pattern::Compile(u"ab", 0).Test(subject));

    const long after = PeakResidentKb();
    if (before > 0) {
        EXPECT_LT(after - before, 64 * 1024) << "peak memory grew by " << (after - before) << " kB";
    }
}

}  // namespace
}  // namespace vantello::engine::testing
