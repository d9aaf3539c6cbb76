/*
 * Turns a state (slot, position, captured texts, pending starts) into a key and remembers it in a
 * hash table over one flat array of records. Enter and the two run functions first call Probe,
 * which leaves the key in probe_ and returns its hash, then Find, which yields a record or the
 * free place where Insert copies that same key. Texts are hashed from prefix hashes built once in
 * the constructor, and a hash hit is confirmed by comparing the real units. States and loop runs
 * share records and table, but a state's mark is a flag while a run's mark is an index into runs_.
 */
#include "engine/matchers/backref_memo.h"

#include <algorithm>
#include <cstring>

namespace vantello::engine {
namespace {

constexpr std::uint64_t kTextBase = 0x100000001B3ull;
constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;

std::uint64_t Mix(std::uint64_t h, std::uint64_t x) {
    h = (h ^ x) * kMix;
    // The multiplication carries differences only upwards; folding the high bits back down matters
    // because the low bits choose the table place.
    return h ^ (h >> 29);
}

}  // namespace

BackrefMemo::BackrefMemo(const Program& program, std::u16string_view subject)
    : program_(program), subject_(subject), shapes_(BackrefKeyShapes(program)) {
    unit_power_[0] = 1;
    for (std::size_t i = 1; i < kHashBlock; ++i) unit_power_[i] = unit_power_[i - 1] * kTextBase;
    const std::uint64_t block_base = unit_power_[kHashBlock - 1] * kTextBase;
    // One more than the full blocks, since entry 0 is the empty prefix: 35 units give 3 entries,
    // for the prefixes of 0, 16 and 32 units.
    const std::size_t blocks = subject.size() / kHashBlock + 1;
    block_hash_.resize(blocks);
    block_power_.resize(blocks);
    block_hash_[0] = 0;
    block_power_[0] = 1;
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < subject.size(); ++i) {
        // The + 1 makes a zero unit count, so a text of zero units hashes differently from the
        // empty text.
        h = h * kTextBase + subject[i] + 1;
        if ((i + 1) % kHashBlock == 0) block_hash_[(i + 1) / kHashBlock] = h;
    }
    for (std::size_t q = 1; q < blocks; ++q) block_power_[q] = block_power_[q - 1] * block_base;
    // The size must stay a power of two, because Find and Grow wrap with size - 1 as a mask.
    table_.assign(1024, 0);
}

std::uint64_t BackrefMemo::PrefixHash(std::size_t end) const {
    // Rounds down to the block: for end = 37 it starts from the stored hash at 32 and adds 5
    // units.
    std::size_t i = end / kHashBlock * kHashBlock;
    std::uint64_t h = block_hash_[i / kHashBlock];
    for (; i < end; ++i) h = h * kTextBase + subject_[i] + 1;
    return h;
}

std::uint64_t BackrefMemo::TextHash(std::int32_t begin, std::int32_t end) const {
    // The prefix hash at end is the one at begin times base^(end - begin), plus the text's own;
    // unsigned wraparound keeps the subtraction exact mod 2^64.
    return PrefixHash(std::size_t(end)) -
           PrefixHash(std::size_t(begin)) * Power(std::size_t(end - begin));
}

bool BackrefMemo::SameText(std::int32_t begin1, std::int32_t begin2, std::int32_t length) const {
    return begin1 == begin2 || std::memcmp(subject_.data() + begin1, subject_.data() + begin2,
                                           std::size_t(length) * sizeof(char16_t)) == 0;
}

// Keys of one slot have one shape: slot and position first, then each text group's bounds
// (equal when the texts are), then the pending starts (equal when the positions are).
bool BackrefMemo::SameKey(const std::int32_t* a, const std::int32_t* b,
                          const BackrefKeyShape& shape) const {
    // Comparing slots first also guards the reads below: a record of another slot may have another
    // shape and length.
    if (a[0] != b[0] || a[1] != b[1]) return false;
    std::size_t i = 2;
    for (std::size_t g = 0; g < shape.text_groups.size(); ++g, i += 2) {
        const std::int32_t length = a[i + 1] - a[i];
        if (b[i + 1] - b[i] != length || !SameText(a[i], b[i], length)) return false;
    }
    for (std::size_t g = 0; g < shape.start_groups.size(); ++g, ++i)
        if (a[i] != b[i]) return false;
    return true;
}

std::uint64_t BackrefMemo::Probe(std::uint32_t pc, std::uint32_t slot, std::int32_t pos,
                                 const std::int32_t* values) {
    const BackrefKeyShape& shape = shapes_[pc];
    probe_.clear();
    probe_.push_back(std::int32_t(slot));
    probe_.push_back(pos);
    std::uint64_t hash = Mix(Mix(0, slot), std::uint32_t(pos));
    for (const std::uint32_t g : shape.text_groups) {
        std::int32_t begin = values[2 * g];
        std::int32_t end = values[2 * g + 1];
        if (begin < 0 || end < 0) begin = end = 0;  // nothing captured matches as empty text
        probe_.push_back(begin);
        probe_.push_back(end);
        hash = Mix(hash, TextHash(begin, end));
        hash = Mix(hash, std::uint32_t(end - begin));
    }
    for (const std::uint32_t g : shape.start_groups) {
        const std::int32_t start = values[program_.PendingStart(g)];
        probe_.push_back(start);
        hash = Mix(hash, std::uint32_t(start));
    }
    return hash;
}

std::uint32_t BackrefMemo::Find(std::uint64_t hash, const BackrefKeyShape& shape,
                                std::size_t& free_at) {
    const std::uint64_t tag = hash >> 32;
    const std::size_t mask = table_.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    // The loop ends because Insert keeps at least half of the table free.
    for (; table_[i] != 0; i = (i + 1) & mask) {
        if (table_[i] >> 32 != tag) continue;
        const std::uint32_t entry = std::uint32_t(table_[i]) - 1;
        const std::int32_t* record = records_.data() + entry;
        if (std::uint32_t(record[kHashLow]) == std::uint32_t(hash) &&
            SameKey(record + kKey, probe_.data(), shape))
            return entry;
    }
    free_at = i;
    return kAbsent;
}

std::uint32_t BackrefMemo::Insert(std::uint64_t hash, std::size_t at, std::int32_t mark) {
    // The value limit also keeps record offsets below 2^24, so offset + 1 fits the low half of a
    // table slot.
    if (entries_ >= kMaxEntries || records_.size() + kKey + probe_.size() > kMaxRecordValues)
        return kNotKept;
    const std::uint32_t entry = std::uint32_t(records_.size());
    records_.push_back(std::int32_t(std::uint32_t(hash)));
    records_.push_back(mark);
    records_.insert(records_.end(), probe_.begin(), probe_.end());
    table_[at] = ((hash >> 32) << 32) | (entry + 1);
    // The 513th entry doubles a table of 1024. Growing moves table slots but not records, so the
    // returned entry stays valid.
    if (2 * ++entries_ > table_.size()) Grow();
    return entry;
}

std::uint32_t BackrefMemo::Enter(std::uint32_t pc, std::uint32_t slot, std::int32_t pos,
                                 const std::int32_t* values) {
    const std::uint64_t hash = Probe(pc, slot, pos, values);
    std::size_t free_at = 0;
    const std::uint32_t entry = Find(hash, shapes_[pc], free_at);
    if (entry == kAbsent) return Insert(hash, free_at, 1);
    // A set mark means the state failed or is still on the current path; a zero mark was left by
    // Unmark, and the record is reused.
    if (records_[entry + kMarked]) return kKnownToFail;
    records_[entry + kMarked] = 1;
    return entry;
}

const BackrefMemo::FailedRun* BackrefMemo::FindFailedRun(std::uint32_t pc, std::uint32_t slot,
                                                         const std::int32_t* values) {
    const std::uint64_t hash = Probe(pc, slot, kRunPosition, values);
    std::size_t free_at = 0;
    const std::uint32_t entry = Find(hash, shapes_[pc], free_at);
    return entry == kAbsent ? nullptr : &runs_[std::size_t(records_[entry + kMarked])];
}

std::uint32_t BackrefMemo::KeepFailedRun(std::uint32_t pc, std::uint32_t slot,
                                         const std::int32_t* values, FailedRun run) {
    const std::uint64_t hash = Probe(pc, slot, kRunPosition, values);
    std::size_t free_at = 0;
    std::uint32_t entry = Find(hash, shapes_[pc], free_at);
    if (entry == kAbsent) {
        // The mark is the index the run is about to get, so the run is pushed only if the record
        // was kept.
        entry = Insert(hash, free_at, std::int32_t(runs_.size()));
        if (entry != kNotKept) runs_.push_back(run);
        return entry;
    }
    Run(entry).Merge(run);
    return entry;
}

void BackrefMemo::Grow() {
    std::vector<std::uint64_t> bigger(2 * table_.size(), 0);
    const std::size_t mask = bigger.size() - 1;
    for (const std::uint64_t slot : table_) {
        if (slot == 0) continue;
        const std::uint32_t entry = std::uint32_t(slot) - 1;
        // A table slot holds only the hash's high half, so the low half comes from the record.
        // Keys are already distinct and need no comparison here.
        std::size_t i = std::size_t(std::uint32_t(records_[entry + kHashLow])) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = slot;
    }
    table_.swap(bigger);
}

}  // namespace vantello::engine
