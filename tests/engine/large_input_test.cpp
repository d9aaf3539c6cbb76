// A subject of 100 million code units (200 MB) is searched without a crash and without memory growing with subject length x program size.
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

TEST(LargeInput, HundredMillionUnitsStayBounded) {
    const std::u16string subject(100'000'000, u'a');
    const long before = PeakResidentKb();

    // A greedy loop over the whole subject: the Pike VM runs, not a stack per unit.
    const Regex whole = Regex::Compile(u"(a|b)+$", 0);
    std::vector<std::int32_t> slots(4);
    ASSERT_TRUE(whole.Search(subject, 0, slots));
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 100'000'000);
    EXPECT_EQ(slots[2], 99'999'999);

    // A required unit that never occurs: the skip-ahead answers without matching.
    EXPECT_FALSE(Regex::Compile(u"a*b", 0).Test(subject));

    const long after = PeakResidentKb();
    if (before > 0) {
        EXPECT_LT(after - before, 64 * 1024) << "peak memory grew by " << (after - before) << " kB";
    }
}

}  // namespace
}  // namespace vantello::engine::testing
