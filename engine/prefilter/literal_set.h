// A prefilter for a small set of literals that every match starts with (`Holmes|Watson`,
// dictionaries of a few dozen words): the first position at or after `from` where one of them
// occurs. No false negatives: every occurrence is found. Candidates come from the low bytes of
// the literals' first units, tested sixteen or thirty-two positions at a time against nibble
// tables per group of literals (the "Teddy" scheme of Hyperscan and Rust's aho-corasick), and
// are then compared in full. Without AVX2 a portable loop gives the same results.
// Past kMaxTeddyLiterals the nibble tables pass most positions of prose (every bucket holds
// several literals), so larger sets hash the first units of each position instead (up to
// four, read in one 64-bit load) and test one bit of a 65,536-bit table; only the positions
// whose leading units are exactly some literal's are compared in full.
// Tested by tests/engine/literal_set_test.cpp and the semantics table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantello::engine {

class LiteralSet {
  public:
    static constexpr std::size_t kMaxLiterals = 64;
    static constexpr std::size_t kMinLength = 2;
    static constexpr std::size_t kMaxTeddyLiterals = 16;

    // Null unless there are 2 to kMaxLiterals literals, each at least kMinLength units long.
    // Their order is kept: Find reports the first literal, in that order, that occurs at the
    // position it returns.
    static std::shared_ptr<const LiteralSet> Build(std::vector<std::u16string> literals);

    // The first position >= from where a literal occurs, or npos; `which` receives the index of
    // the first literal (in the order given to Build) occurring there.
    std::size_t Find(std::u16string_view text, std::size_t from,
                     std::size_t* which = nullptr) const;
    // The same without the vector tables (tests compare the two).
    std::size_t FindPortable(std::u16string_view text, std::size_t from,
                             std::size_t* which = nullptr) const;

    const std::u16string& literal(std::size_t i) const { return literals_[i]; }
    std::size_t size() const { return literals_.size(); }

  private:
    static constexpr std::size_t kBuckets = 8;
    static constexpr std::size_t kMaxFingerprint = 3;

    // The first literal of the buckets in `buckets` (a bit per bucket) occurring at `pos`, or
    // kNone.
    std::size_t Verify(const char16_t* text, std::size_t n, std::size_t pos,
                       unsigned buckets) const;
    std::size_t FindAvx2(std::u16string_view text, std::size_t from, std::size_t* which) const;
    std::size_t FindHashed(std::u16string_view text, std::size_t from, std::size_t* which) const;
    // The first literal, in order, among those whose leading units read `key` (see keys_), that
    // occurs at `pos`, or kNone.
    std::size_t VerifyKey(const char16_t* text, std::size_t n, std::size_t pos,
                          std::uint64_t key) const;
    void BuildHashTable();

    std::vector<std::u16string> literals_;
    std::vector<std::uint8_t> bucket_of_;
    std::vector<std::vector<std::uint32_t>> bucket_literals_;  // per bucket, in literal order
    std::size_t fingerprint_ = 0;                              // leading units tested by the tables
    std::size_t min_length_ = 0;
    // Per leading unit j: for each nibble value, the buckets with a literal whose unit j has
    // that low (lo_) or high (hi_) nibble in its low byte.
    alignas(16) std::uint8_t lo_[kMaxFingerprint][16] = {};
    alignas(16) std::uint8_t hi_[kMaxFingerprint][16] = {};

    // The hashed scan (sets of more than kMaxTeddyLiterals): the leading key_units_ units of a
    // position, as one little-endian number, are its key; hash_bits_ has the bit of every
    // literal's key hash; keys_ lists the distinct keys in increasing order, each with its
    // literals in order (key_literals_[key_starts_[k] .. key_starts_[k + 1])).
    static constexpr unsigned kHashBits = 16;
    std::size_t key_units_ = 0;
    std::uint64_t key_mask_ = 0;
    std::vector<std::uint64_t> hash_bits_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> key_starts_;
    std::vector<std::uint32_t> key_literals_;
};

}  // namespace vantello::engine
