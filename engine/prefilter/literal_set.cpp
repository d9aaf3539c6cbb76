/*
 * Finds the leftmost position at or after a start where one of a set of literals stands, and
 * reports which literal, the lowest index winning when several match there. Build sorts the
 * literals into buckets and fills nibble tables from their leading units; a set too large for
 * those tables also gets a hashed key index. Find then picks one scan: hashed when keys_ is
 * filled, otherwise AVX2 where the processor has it, otherwise scalar. Each scan only filters
 * positions, and Verify or VerifyKey compares the survivors in full. The searches are const and
 * change nothing in the set.
 */
#include "engine/prefilter/literal_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/simd/unit_scan.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_LITERAL_SET_X86 1
#endif

namespace vantello::engine {
namespace {

// Also means "no literal yet" in Verify: it is larger than any index, so the first hit replaces
// it.
constexpr std::size_t kNone = std::u16string_view::npos;
// The hash is the top kHashBits bits of key times this constant. BuildHashTable and FindHashed
// must compute it identically, or the scan would skip real matches.
constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;

// The first `count` units at `at` as one number, unit j in bits 16j .. 16j + 15.
std::uint64_t KeyOf(const char16_t* at, std::size_t count) {
    // count may be at most 4, since a fifth unit would shift by 64. The units 0x0041, 0x0042 give
    // the key 0x00420041.
    std::uint64_t key = 0;
    for (std::size_t j = 0; j < count; ++j) key |= std::uint64_t(at[j]) << (16 * j);
    return key;
}

// The four units at `at` as KeyOf reads them, in one load where the byte order allows it.
std::uint64_t FourUnitsAt(const char16_t* at) {
    // Reads eight bytes, so four units must remain at `at`; memcpy makes the load valid at any
    // alignment.
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t key;
        std::memcpy(&key, at, sizeof key);
        return key;
    } else {
        return KeyOf(at, 4);
    }
}

}  // namespace

// The order of the vector is the priority order, and an index into it is what the searches report.
// Null when the set has fewer than two literals, more than kMaxLiterals, or one shorter than
// kMinLength.
std::shared_ptr<const LiteralSet> LiteralSet::Build(std::vector<std::u16string> literals) {
    if (literals.size() < 2 || literals.size() > kMaxLiterals) return nullptr;
    auto set = std::shared_ptr<LiteralSet>(new LiteralSet());
    set->min_length_ = literals[0].size();
    for (const std::u16string& l : literals)
        set->min_length_ = std::min(set->min_length_, l.size());
    if (set->min_length_ < kMinLength) return nullptr;
    // Capped by the shortest literal, so every literal has a unit for each table row and the
    // scalar scan can read this many units at any position it tries.
    set->fingerprint_ = std::min(kMaxFingerprint, set->min_length_);
    // Literals with the same leading units share a bucket: sorted by them, the literals are cut
    // into kBuckets runs of about equal size, so a bucket's tables stay narrow.
    std::vector<std::uint32_t> order(literals.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices rather than the literals, whose own order must survive as the priority.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return literals[a] < literals[b]; });
    set->bucket_of_.resize(literals.size());
    set->bucket_literals_.resize(kBuckets);
    // Rank k goes to bucket k * kBuckets / size: with 8 buckets and 20 literals, rank 5 would land
    // in bucket 2. With fewer literals than buckets some buckets stay empty.
    for (std::size_t k = 0; k < order.size(); ++k)
        set->bucket_of_[order[k]] = std::uint8_t(k * kBuckets / order.size());
    // Walking i upwards keeps each bucket's list ascending, which the early break in Verify
    // depends on.
    for (std::uint32_t i = 0; i < literals.size(); ++i) {
        const unsigned bucket = set->bucket_of_[i];
        set->bucket_literals_[bucket].push_back(i);
        for (std::size_t j = 0; j < set->fingerprint_; ++j) {
            // A unit 0x0048 sets its bucket's bit in lo_[j][8] and hi_[j][4]. Dropping the high
            // byte and mixing nibbles of different literals can only let extra positions through,
            // never lose one.
            const unsigned byte = literals[i][j] & 0xFF;
            set->lo_[j][byte & 0x0F] |= std::uint8_t(1u << bucket);
            set->hi_[j][byte >> 4] |= std::uint8_t(1u << bucket);
        }
    }
    set->literals_ = std::move(literals);
    // Must follow the move above, as BuildHashTable reads literals_. Only here does keys_ become
    // non-empty, which is what Find tests to choose the hashed scan.
    if (set->literals_.size() > kMaxTeddyLiterals) set->BuildHashTable();
    return set;
}

void LiteralSet::BuildHashTable() {
    key_units_ = std::min<std::size_t>(4, min_length_);
    // Four units need their own case because a shift by 64 is undefined; three units give a mask
    // of 48 ones.
    key_mask_ = key_units_ == 4 ? ~std::uint64_t(0) : (std::uint64_t(1) << (16 * key_units_)) - 1;
    hash_bits_.assign((std::size_t(1) << kHashBits) / 64, 0);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // (key, literal), in order
    for (std::uint32_t i = 0; i < literals_.size(); ++i) {
        const std::uint64_t key = KeyOf(literals_[i].data(), key_units_);
        const std::uint64_t h = (key * kHashMultiplier) >> (64 - kHashBits);
        hash_bits_[h >> 6] |= std::uint64_t(1) << (h & 63);
        keyed.emplace_back(key, i);
    }
    // Ordering by key and then by index keeps literals with equal keys in priority order, so
    // VerifyKey can return the first that fits.
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [key, i] : keyed) {
        if (keys_.empty() || keys_.back() != key) {
            keys_.push_back(key);
            key_starts_.push_back(std::uint32_t(key_literals_.size()));
        }
        key_literals_.push_back(i);
    }
    // A closing entry, so that the literals of key k are key_starts_[k] up to key_starts_[k + 1]
    // for the last key too. Keys A, A, B give the starts 0, 2, 3.
    key_starts_.push_back(std::uint32_t(key_literals_.size()));
}

// Expects pos < n and a key holding just key_units_ units. The key's equality already proves those
// units, so only the rest of each literal is compared.
std::size_t LiteralSet::VerifyKey(const char16_t* text, std::size_t n, std::size_t pos,
                                  std::uint64_t key) const {
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (it == keys_.end() || *it != key) return kNone;
    const std::size_t k = std::size_t(it - keys_.begin());
    for (std::uint32_t j = key_starts_[k]; j < key_starts_[k + 1]; ++j) {
        const std::u16string& l = literals_[key_literals_[j]];
        if (l.size() <= n - pos &&
            std::equal(l.begin() + key_units_, l.end(), text + pos + key_units_))
            return key_literals_[j];
    }
    return kNone;
}

std::size_t LiteralSet::FindHashed(std::u16string_view text, std::size_t from,
                                   std::size_t* which) const {
    const char16_t* const units = text.data();
    const std::size_t n = text.size();
    const std::uint64_t* const bits = hash_bits_.data();
    std::size_t pos = from;
    // Four units are read at every position of this loop, whatever key_units_ is.
    for (; pos < n && n - pos >= 4; ++pos) {
        const std::uint64_t key = FourUnitsAt(units + pos) & key_mask_;
        const std::uint64_t h = (key * kHashMultiplier) >> (64 - kHashBits);
        // A clear bit proves that no literal has this key; a set bit may come from another key
        // with the same hash, so VerifyKey decides.
        if (!((bits[h >> 6] >> (h & 63)) & 1)) continue;
        const std::size_t found = VerifyKey(units, n, pos, key);
        if (found != kNone) {
            if (which) *which = found;
            return pos;
        }
    }
    // The last positions, with fewer than four units left, matter only when min_length_ is below
    // 4. With min_length_ 2 and n 10, the loop above stops at 7 and this one tries 7 and 8.
    for (; pos < n && n - pos >= min_length_; ++pos) {
        const std::size_t found = VerifyKey(units, n, pos, KeyOf(units + pos, key_units_));
        if (found != kNone) {
            if (which) *which = found;
            return pos;
        }
    }
    return kNone;
}

std::size_t LiteralSet::Verify(const char16_t* text, std::size_t n, std::size_t pos,
                               unsigned buckets) const {
    std::size_t best = kNone;
    // Each round clears the lowest set bit. All surviving buckets are visited, because a later
    // bucket may hold a literal of lower index.
    for (; buckets != 0; buckets &= buckets - 1) {
        for (const std::uint32_t i : bucket_literals_[std::countr_zero(buckets)]) {
            if (i >= best) break;  // the bucket's later literals come later in order too
            // The tables matched low bytes only: the first two units reject most candidates
            // before the rest is compared (every literal has two units at least).
            const std::u16string& l = literals_[i];
            const char16_t* const at = text + pos;
            if (l.size() <= n - pos && at[0] == l[0] && at[1] == l[1] &&
                std::equal(l.begin() + 2, l.end(), at + 2))
                best = i;
        }
    }
    return best;
}

std::size_t LiteralSet::FindPortable(std::u16string_view text, std::size_t from,
                                     std::size_t* which) const {
    if (!keys_.empty()) return FindHashed(text, from, which);
    const char16_t* const units = text.data();
    const std::size_t n = text.size();
    constexpr unsigned kAll = (1u << kBuckets) - 1;
    // Testing pos < n first keeps n - pos from wrapping when from lies beyond the end.
    for (std::size_t pos = from; pos < n && n - pos >= min_length_; ++pos) {
        unsigned buckets = kAll;
        for (std::size_t j = 0; j < fingerprint_ && buckets != 0; ++j) {
            const unsigned byte = units[pos + j] & 0xFF;
            buckets &= lo_[j][byte & 0x0F] & hi_[j][byte >> 4];
        }
        if (buckets == 0) continue;
        const std::size_t found = Verify(units, n, pos, buckets);
        if (found != kNone) {
            if (which) *which = found;
            return pos;
        }
    }
    return kNone;
}

#if VANTELLO_LITERAL_SET_X86
// Thirty-two positions per round: for each leading unit j the low bytes of the units at
// pos + j .. pos + j + 31 are packed into one vector, their nibbles look up the bucket tables,
// and the positions where some bucket survives every j are compared in full.
__attribute__((target("avx2"))) std::size_t LiteralSet::FindAvx2(std::u16string_view text,
                                                                 std::size_t from,
                                                                 std::size_t* which) const {
    const char16_t* const units = text.data();
    const std::size_t n = text.size();
    __m256i lo[kMaxFingerprint], hi[kMaxFingerprint];
    for (std::size_t j = 0; j < fingerprint_; ++j) {
        // The byte shuffle looks up within each 128-bit half, so both halves need a copy of the
        // table. The aligned load requires 16-byte alignment of every row.
        lo[j] =
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo_[j])));
        hi[j] =
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi_[j])));
    }
    // packus saturates, so without this mask a unit such as 0x0148 would pack to 0xFF instead of
    // 0x48.
    const __m256i low_byte = _mm256_set1_epi16(0x00FF);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) std::uint8_t surviving[32];
    std::size_t pos = from;
    // Reads units up to pos + 31 + fingerprint_ - 1, all below n.
    while (pos + 32 + fingerprint_ - 1 <= n) {
        __m256i buckets = _mm256_set1_epi8(-1);
        for (std::size_t j = 0; j < fingerprint_; ++j) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + pos + j));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + pos + j + 16));
            // packus works per 128-bit lane; the permute puts the 32 bytes back in text order.
            const __m256i bytes = _mm256_permute4x64_epi64(
                _mm256_packus_epi16(_mm256_and_si256(a, low_byte), _mm256_and_si256(b, low_byte)),
                0xD8);
            const __m256i l = _mm256_and_si256(bytes, nibble);
            // The shift works on 16-bit lanes and drags in bits of the neighbouring byte, which
            // the mask removes.
            const __m256i h = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
            buckets = _mm256_and_si256(buckets, _mm256_and_si256(_mm256_shuffle_epi8(lo[j], l),
                                                                 _mm256_shuffle_epi8(hi[j], h)));
        }
        // The comparison marks bytes with no bucket left; inverted, bit k is set where position
        // pos + k is still a candidate.
        std::uint32_t hits = ~std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(buckets, zero)));
        if (hits != 0) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(surviving), buckets);
            // Lowest bit first, so the first verified hit is the leftmost. A literal may run past
            // this block, as Verify checks its length against n.
            for (; hits != 0; hits &= hits - 1) {
                const std::size_t k = std::size_t(std::countr_zero(hits));
                const std::size_t found = Verify(units, n, pos + k, surviving[k]);
                if (found != kNone) {
                    if (which) *which = found;
                    return pos + k;
                }
            }
        }
        pos += 32;
    }
    // Takes the positions too near the end for a full round, or the whole search in a short text.
    return FindPortable(text, pos, which);
}
#endif

std::size_t LiteralSet::Find(std::u16string_view text, std::size_t from, std::size_t* which) const {
    if (!keys_.empty()) return FindHashed(text, from, which);
#if VANTELLO_LITERAL_SET_X86
    // Checked at run time, since FindAvx2 is compiled for AVX2 whatever the rest of the build
    // targets.
    const bool avx2 = BestScanLevel() >= ScanLevel::kAvx2;
    if (avx2) return FindAvx2(text, from, which);
#endif
    return FindPortable(text, from, which);
}

}  // namespace vantello::engine
