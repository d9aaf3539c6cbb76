/*
 * Turns a match count and an elapsed time into the French status texts of a run. Line joins count
 * and duration, while ListedSoFar and StoppedAfter word a run still going or cut short.
 */
#include "support/run_summary.h"

#include <string>

namespace RunSummary {
namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';

std::u16string Digits(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Grouped(std::int64_t value) {
    const std::u16string digits = Digits(value);
    std::u16string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: 3185761 has 7, so at i
        // = 1 and i = 4. Callers pass no negative value, since a minus sign would count as a
        // digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += kNoBreakSpace;
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::u16string MatchCount(std::int64_t matches) {
    if (matches <= 0) return u"aucune correspondance";
    if (matches == 1) return u"1 correspondance";
    return Grouped(matches) + u" correspondances";
}

std::u16string Duration(std::chrono::nanoseconds elapsed) {
    using namespace std::chrono;
    const std::int64_t micros = duration_cast<microseconds>(elapsed).count();
    if (micros < 500) return u"< 1 ms";
    // 999 499 µs still rounds to 999 ms; 999 500 would give "1000 ms", so from there the seconds
    // branch takes over with "1,0 s".
    if (micros < 999'500) return Digits((micros + 500) / 1000) + u" ms";
    const std::int64_t tenths = (micros + 50'000) / 100'000;  // rounded to a tenth of a second
    return Grouped(tenths / 10) + u',' + Digits(tenths % 10) + u" s";
}

std::u16string ListedSoFar(std::int64_t matches) {
    return MatchCount(matches) + u'\u2026';
}

std::u16string StoppedAfter(std::int64_t matches) {
    if (matches == 1) return u"arrêté après 1 correspondance";
    return u"arrêté après " + Grouped(matches < 0 ? 0 : matches) + u" correspondances";
}

std::u16string Line(std::int64_t matches, std::chrono::nanoseconds elapsed) {
    return MatchCount(matches) + u" \u00B7 " + Duration(elapsed);
}

}  // namespace RunSummary
