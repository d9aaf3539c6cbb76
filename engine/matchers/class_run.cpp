#include "engine/matchers/class_run.h"

#include <bit>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_CLASS_RUN_X86 1
#endif

namespace vantello::engine {

std::optional<ClassRun> ClassRun::Of(const Program& program) {
    const std::vector<Inst>& code = program.code;
    // min copies, the loop Split, Match.
    if (program.group_count != 0 || code.size() < 3) return std::nullopt;
    const std::size_t min = code.size() - 2;
    const Inst& unit = code[0];
    if (unit.op != Opcode::kClass && unit.op != Opcode::kChar) return std::nullopt;
    for (std::size_t pc = 1; pc < min; ++pc)
        if (code[pc].op != unit.op || code[pc].a != unit.a) return std::nullopt;
    const Inst& split = code[min];
    if (split.op != Opcode::kSplit || split.a != min - 1 || split.b != min + 1 ||
        code[min + 1].op != Opcode::kMatch)
        return std::nullopt;
    CharClass units = unit.op == Opcode::kClass
                          ? program.classes[unit.a]
                          : CharClass({UnitRange(char16_t(unit.a), char16_t(unit.a))});
    return ClassRun(std::move(units), min);
}

ClassRun::ClassRun(CharClass units, std::size_t min) : units_(std::move(units)), min_(min) {
    for (char16_t u = 0; u < 128; ++u)
        if (units_.Contains(u)) ascii_rows_[u & 15] |= std::uint8_t(1u << (u >> 4));
    // Only classes with no ASCII unit (a CJK block): with ASCII units in the class (a negated
    // class) the one-unit loop on the few non-ASCII blocks of mostly ASCII text measured faster.
    UnitRanges ranges;
    if (!units_.ranges().empty() && units_.ranges().front().first >= 0x80 && ranges.Assign(units_))
        ranges_ = ranges;
}

bool ClassRun::Find(std::u16string_view subject, std::size_t from, std::size_t& start,
                    std::size_t& end) const {
    const ScanLevel level = BestScanLevel();
    return Find(level, subject, from, start, end);
}

bool ClassRun::Find(ScanLevel level, std::u16string_view subject, std::size_t from,
                    std::size_t& start, std::size_t& end) const {
    const char16_t* const text = subject.data();
    const std::size_t n = subject.size();
    while (from < n) {
        start = Skip(level, text, from, n, false);
        if (start == n) return false;
        end = Skip(level, text, start + 1, n, true);
        if (end - start >= min_) return true;
        from = end;
    }
    return false;
}

std::size_t ClassRun::Skip(ScanLevel level, const char16_t* text, std::size_t from, std::size_t n,
                           bool inside) const {
#if VANTELLO_CLASS_RUN_X86
    if (level >= ScanLevel::kAvx2) return SkipAvx2(text, from, n, inside);
#endif
    // The range scan runs on SSE2 (the x86-64 baseline) or its portable loop.
    if (ranges_ && level >= ScanLevel::kSse2) return SkipRanges(text, from, n, inside);
    return SkipPortable(text, from, n, inside);
}

std::size_t ClassRun::SkipRanges(const char16_t* text, std::size_t from, std::size_t n,
                                 bool inside) const {
    return inside ? ranges_->SpanEnd(text, from, n) : ranges_->Find(text, from, n);
}

std::size_t ClassRun::SkipPortable(const char16_t* text, std::size_t from, std::size_t n,
                                   bool inside) const {
    while (from < n && units_.Contains(text[from]) == inside) ++from;
    return from;
}

#if VANTELLO_CLASS_RUN_X86
// Sixteen units per round: if all are ASCII, they are packed into bytes and each byte's bit is
// looked up in the class's bitmap by two shuffles (its row by the low nibble, the bit of its high
// nibble); otherwise the round tests its units one by one.
__attribute__((target("avx2"))) std::size_t ClassRun::SkipAvx2(const char16_t* text,
                                                               std::size_t from, std::size_t n,
                                                               bool inside) const {
    const __m128i rows = _mm_load_si128(reinterpret_cast<const __m128i*>(ascii_rows_));
    const __m128i high_bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i non_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = from;
    while (i + 16 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
        if (!_mm_testz_si128(_mm_or_si128(a, b), non_ascii)) {
            // Text past ASCII (a CJK run): the range scan takes the rest of this run or gap.
            if (ranges_) return SkipRanges(text, i, n, inside);
            const std::size_t stop = SkipPortable(text, i, i + 16, inside);
            if (stop < i + 16) return stop;
            i += 16;
            continue;
        }
        const __m128i bytes = _mm_packus_epi16(a, b);
        const __m128i low = _mm_and_si128(bytes, nibble);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
        const __m128i bits =
            _mm_and_si128(_mm_shuffle_epi8(rows, low), _mm_shuffle_epi8(high_bits, high));
        const unsigned outside = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, zero)));
        const unsigned stops = inside ? outside : ~outside & 0xFFFFu;
        if (stops != 0) return i + std::size_t(std::countr_zero(stops));
        i += 16;
    }
    return SkipPortable(text, i, n, inside);
}
#endif

}  // namespace vantello::engine
