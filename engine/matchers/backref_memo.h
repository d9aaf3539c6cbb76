// The backtracker's set of failed states for programs with backreferences (backtrack.cpp).
// There a state's outcome also depends on captures: two states at one instruction, position and
// loop context behave alike when they agree on what BackrefKeyShapes (program_analysis.h) names
// for the instruction, the captured text of the groups a later backreference compares and the
// pending starts a later GroupEnd copies. The key holds the text itself, not where it lies, so
// `(\w)[\s\S]*\1` tried from two starts that captured the same letter shares its states. With a
// bounded number of groups in the key the states, and so the work, are polynomial in the subject
// length. Tested by tests/engine/linearity_test.cpp and the semantics table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/program/program.h"
#include "engine/program/program_analysis.h"

namespace vantello::engine {

class BackrefMemo {
  public:
    static constexpr std::uint32_t kKnownToFail = 0xFFFFFFFF;
    static constexpr std::uint32_t kNotKept = 0xFFFFFFFE;
    // Past this many states, or this many key values (64 MB), the set stops growing: further
    // states are not memoised and the step budget bounds the search.
    static constexpr std::uint32_t kMaxEntries = std::uint32_t(1) << 20;
    static constexpr std::size_t kMaxRecordValues = std::size_t(1) << 24;
    // The text hashes take 1 byte per unit of the subject (kHashBlock): longer subjects are
    // searched under the step budget alone (16 MB at most for the tables).
    static constexpr std::size_t kMaxSubjectLength = std::size_t(1) << 24;

    BackrefMemo(const Program& program, std::u16string_view subject);

    // Marks the state (pc, pos, the captures in `values` its key reads) as entered, `slot` being
    // its memo slot. Returns its entry (for Unmark, below 2^24), kKnownToFail when it is marked
    // already, or kNotKept when the set is full.
    std::uint32_t Enter(std::uint32_t pc, std::uint32_t slot, std::int32_t pos,
                        const std::int32_t* values);
    // The state of this entry succeeded: entering it again must not fail.
    void Unmark(std::uint32_t entry) { records_[entry + kMarked] = 0; }

    // The states of a greedy loop's run (backtrack.cpp, RunLoop), which took every unit of
    // [low, end) and stopped at end: going on after it from a position of [low, end] is on the
    // current path or has failed, as for a marked state. Another run of that loop with the same
    // captures from a position in [low, end] ends at `end` too, and its states are those.
    struct FailedRun {
        std::int32_t low, end;
        // Runs that end alike overlap or meet: one interval; otherwise `run` takes the place.
        void Merge(FailedRun run) {
            if (end == run.end) {
                low = std::min(low, run.low);
            } else {
                *this = run;
            }
        }
        // A lazy loop's record (backtrack.cpp, EnterLazyRun) holds states entered: records that
        // overlap or meet are one interval; otherwise `run` takes the place.
        void Unite(FailedRun run) {
            if (run.low <= end + 1 && low <= run.end + 1) {
                low = std::min(low, run.low);
                end = std::max(end, run.end);
            } else {
                *this = run;
            }
        }
    };
    // The run kept for the loop whose states are at (pc, slot) and these captures; null when
    // there is none. The pointer is valid until the next call that adds to the set.
    const FailedRun* FindFailedRun(std::uint32_t pc, std::uint32_t slot,
                                   const std::int32_t* values);
    // Keeps `run` for the loop: merged with the run kept when both end alike (they then overlap
    // or meet), in its place otherwise. Returns the record (for Run), kNotKept when the set is
    // full.
    std::uint32_t KeepFailedRun(std::uint32_t pc, std::uint32_t slot, const std::int32_t* values,
                                FailedRun run);
    FailedRun& Run(std::uint32_t record) { return runs_[std::size_t(records_[record + kMarked])]; }

    // Steps a lookup costs beyond the one the backtracker counts: once the set outgrows the
    // caches each lookup waits on memory (two cache misses), as long as dozens of steps.
    std::uint64_t ExtraLookupCost() const {
        return records_.size() + 2 * table_.size() > kCachedValues ? kOutOfCacheCost : 0;
    }

  private:
    // A record is the low half of its key's hash, the mark, then the key. A table slot holds the
    // hash's high half beside the record's offset + 1, so most keys that differ are told apart
    // without reading their record.
    static constexpr std::size_t kHashLow = 0, kMarked = 1, kKey = 2;
    static constexpr std::size_t kCachedValues = std::size_t(1) << 19;  // 2 MB
    static constexpr std::uint64_t kOutOfCacheCost = 47;

    // Run records are keyed like states, at this position (no real one).
    static constexpr std::int32_t kRunPosition = -1;
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;
    // Fills probe_ with the key of (pc, slot, pos, values) and returns its hash.
    std::uint64_t Probe(std::uint32_t pc, std::uint32_t slot, std::int32_t pos,
                        const std::int32_t* values);
    // The entry of probe_'s key, or kAbsent with `free_at` the table slot to add it at.
    std::uint32_t Find(std::uint64_t hash, const BackrefKeyShape& shape, std::size_t& free_at);
    // Adds probe_'s key with `mark` at table slot `at`; kNotKept when the set is full.
    std::uint32_t Insert(std::uint64_t hash, std::size_t at, std::int32_t mark);
    std::uint64_t TextHash(std::int32_t begin, std::int32_t end) const;
    bool SameText(std::int32_t begin1, std::int32_t begin2, std::int32_t length) const;
    bool SameKey(const std::int32_t* a, const std::int32_t* b, const BackrefKeyShape& shape) const;
    void Grow();

    const Program& program_;
    std::u16string_view subject_;
    std::vector<BackrefKeyShape> shapes_;
    // Polynomial hashes (mod 2^64) of the subject's prefixes that end at a multiple of
    // kHashBlock, and the powers of their base at those multiples and below kHashBlock: a
    // prefix's hash is its block's plus at most kHashBlock - 1 steps, so a text's hash costs a
    // few dozen multiplications whatever its length, with 1 byte of tables per subject unit
    // (a table per unit took 16).
    static constexpr std::size_t kHashBlock = 16;
    std::uint64_t PrefixHash(std::size_t end) const;
    std::uint64_t Power(std::size_t exponent) const {
        return block_power_[exponent / kHashBlock] * unit_power_[exponent % kHashBlock];
    }
    std::vector<std::uint64_t> block_hash_;
    std::vector<std::uint64_t> block_power_;
    std::uint64_t unit_power_[kHashBlock];
    std::vector<std::int32_t> records_;  // per entry: hash's low half, mark, then its key
    std::uint32_t entries_ = 0;
    // Open addressing: (hash's high half << 32) | (record offset + 1), 0 when free.
    std::vector<std::uint64_t> table_;
    std::vector<FailedRun> runs_;      // a run record's mark is its index here
    std::vector<std::int32_t> probe_;  // the key being looked up: slot, pos, (begin, end) per
                                       // text group, pending starts
};

}  // namespace vantello::engine
