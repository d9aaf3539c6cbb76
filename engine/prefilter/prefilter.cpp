/*
 * Turns a position in the subject into the next one where a match may start, using the single kind
 * of scan fixed at construction. The constructor prepares what that scan needs, and NextCandidate
 * switches on the kind at each call, either handing over to a finder or looping here and weighing
 * hits by their pair bits. Calls leave no state behind, so a caller advances by passing a later
 * position.
 */
#include "engine/prefilter/prefilter.h"

#include <span>

#include "engine/check.h"
#include "engine/prefilter/lead_scan.h"
#include "engine/prefilter/literal_facts.h"
#include "engine/prefilter/literal_set.h"
#include "engine/prefilter/pair_screen.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {

Prefilter::Prefilter(const LiteralFacts& facts, Kind kind, std::u16string_view subject)
    : facts_(facts), subject_(subject), kind_(kind) {
    if (kind == Kind::kFoldedPrefix) folded_.emplace(facts.folded_prefix);
    // The ranges include both ends, and the 32-bit counter lets one ending at 0xFFFF terminate,
    // where a char16_t would wrap to 0.
    if (kind == Kind::kUnits)
        for (const UnitRange& r : facts.first_units.ranges())
            for (std::uint32_t u = r.first; u <= r.second; ++u) units_[unit_count_++] = char16_t(u);
    // The kind's fact is there: an empty one builds no prefilter of that kind.
    VANTELLO_ENGINE_CHECK((kind != Kind::kPrefix || !facts.prefix.empty()) &&
                          (kind != Kind::kFoldedPrefix || facts.folded_prefix.size() >= 2) &&
                          (kind != Kind::kLiteralSet || facts.literal_set) &&
                          (kind != Kind::kUnits || (facts.has_first_units && unit_count_ <= 4)) &&
                          (kind != Kind::kPairs || !facts.pairs.empty()) &&
                          (kind != Kind::kTable || facts.has_first_units));
}

bool Prefilter::PairsAllow(std::size_t i) const {
    const char16_t* const text = subject_.data();
    const std::size_t n = subject_.size();
    // Too little text or no pair bits rules nothing out, so the position stays a candidate; PairAt
    // instead rejects a missing third unit once next_pairs is known.
    if (facts_.pairs.empty() || i + 1 >= n) return true;
    if (!HasPair(facts_.pairs.data(), text[i], text[i + 1])) return false;
    if (facts_.next_pairs.empty() || i + 2 >= n) return true;
    return HasPair(facts_.next_pairs.data(), text[i + 1], text[i + 2]);
}

std::size_t Prefilter::NextCandidate(std::size_t from) const {
    switch (kind_) {
        case Kind::kNone:
            return from;
        case Kind::kPrefix:
            return FindUnits(subject_, from, facts_.prefix);
        case Kind::kFoldedPrefix:
            return folded_->Find(subject_, from);
        case Kind::kLiteralSet:
            return facts_.literal_set->Find(subject_, from);
        case Kind::kUnits: {
            if (facts_.lead_scan) return facts_.lead_scan->Find(subject_, from);
            const std::span<const char16_t> units(units_, unit_count_);
            // A hit the pairs reject resumes the scan one unit later. kNotFound is tested first
            // because it is no index into the subject.
            for (std::size_t at = from;; ++at) {
                at = FindAnyUnit(subject_, at, units);
                if (at == kNotFound || PairsAllow(at)) return at;
            }
        }
        case Kind::kLineStarts: {
            // A search goes on where the last match ended, mostly at a line's end: the units
            // there are tested before a scan is set up.
            if (from == 0 || IsLineBreak(subject_[from - 1])) return from;
            // With "a\nb" and from = 1, the break is at 1 and the answer is 2.
            if (from < subject_.size() && IsLineBreak(subject_[from])) return from + 1;
            static constexpr char16_t kLineBreaks[] = {u'\n', u'\r'};
            const std::size_t at = FindAnyUnit(subject_, from - 1, kLineBreaks);
            return at == kNotFound ? kNotFound : at + 1;
        }
        case Kind::kPairs: {
            if (facts_.pair_screen) {
                const ScanLevel level = BestScanLevel();
                return facts_.pair_screen->Find(level, subject_, from,
                                                [this](std::size_t i) { return PairAt(i); });
            }
            // Stops one unit short of the end because PairAt reads the unit after i.
            for (std::size_t i = from; i + 1 < subject_.size(); ++i)
                if (PairAt(i)) return i;
            return kNotFound;
        }
        case Kind::kTable:
            break;
    }
    // Only kTable gets here, as the other cases return.
    for (std::size_t i = from; i < subject_.size(); ++i)
        if (facts_.first_units.Contains(subject_[i])) return i;
    return kNotFound;
}

}  // namespace vantello::engine
