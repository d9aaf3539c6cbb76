// Lazy DFAs kept between the searches of one program: the states a DFA built for one subject
// are reused by the next search instead of being built again. A DfaLease checks a DFA out of the
// program's pool for one search session (a Searcher) and checks it back in at its end.
// Tested by tests/engine/semantics_test.cpp and lazy_dfa_test.cpp (searches in a row).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/matchers/lazy_dfa.h"

namespace vantello::engine {

// Idle DFAs of one program (each DFA serves one search at a time). The first thread to search
// owns `owned`: it takes that DFA and gives it back with plain loads and stores (two atomic
// exchanges cost a third of a search of a short subject). Other threads, and a second search
// of the owner's while the first is open, pass one DFA through `ready` with an atomic exchange
// each way, no lock; only searches that run at the same time reach the locked list.
struct DfaPool {
    static constexpr std::size_t kMaxKept = 4;
    DfaPool() = default;
    DfaPool(const DfaPool&) = delete;
    DfaPool& operator=(const DfaPool&) = delete;
    ~DfaPool() {
        delete owned;
        delete ready.load();
    }

    std::atomic<std::uint64_t> owner{0};   // the owner thread's token, 0 until one searches
    LazyDfa* owned = nullptr;              // read and written by the owner thread only
    std::atomic<LazyDfa*> ready{nullptr};  // owned when not null
    std::mutex mutex;
    std::vector<std::unique_ptr<LazyDfa>> free;  // at most kMaxKept - 2 more
};

class DfaLease {
  public:
    // A DFA from the program's pool, or a new one. Only DFAs with the default cache cap are
    // pooled: a test's tiny cap must not leak into later searches, nor a full cache into it.
    DfaLease(const Program& program, std::size_t max_cache_bytes);
    // Checks the DFA in, unless its cache passed the cap (MarkGaveUp): such a DFA is dropped.
    ~DfaLease();
    DfaLease(const DfaLease&) = delete;
    DfaLease& operator=(const DfaLease&) = delete;

    LazyDfa& dfa() noexcept { return *dfa_; }
    void MarkGaveUp() noexcept { gave_up_ = true; }
    // Work done by this lease's searches (a pooled DFA's counter started before).
    std::uint64_t steps() const noexcept { return dfa_->steps() - steps_before_; }

  private:
    DfaPool* pool_ = nullptr;  // the program's (which outlives its searches); null: not pooled
    std::unique_ptr<LazyDfa> dfa_;
    std::uint64_t steps_before_ = 0;
    bool owner_ = false;  // this thread owns the pool's `owned` slot
    bool gave_up_ = false;
};

}  // namespace vantello::engine
