/*
 * Lends a LazyDfa for the lease's lifetime, so that later searches reuse its cached states. Taking
 * and returning both try the lock-free ready slot first, then the mutex-guarded list.
 */
#include "engine/dfa_pool.h"

namespace vantello::engine {

DfaLease::DfaLease(const Program& program, std::size_t max_cache_bytes) {
    // Only default-sized DFAs are pooled; any other size is private to its lease.
    if (max_cache_bytes == LazyDfa::kDefaultCacheBytes) pool_ = program.dfa_pool.get();
    if (pool_) {
        dfa_.reset(pool_->ready.exchange(nullptr, std::memory_order_acquire));
        if (!dfa_) {
            const std::lock_guard<std::mutex> lock(pool_->mutex);
            if (!pool_->free.empty()) {
                dfa_ = std::move(pool_->free.back());
                pool_->free.pop_back();
            }
        }
    }
    if (!dfa_) dfa_ = std::make_unique<LazyDfa>(program, max_cache_bytes);
    steps_before_ = dfa_->steps();
}

DfaLease::~DfaLease() {
    if (!pool_ || gave_up_) return;
    LazyDfa* expected = nullptr;
    if (pool_->ready.compare_exchange_strong(expected, dfa_.get(), std::memory_order_release,
                                             std::memory_order_relaxed)) {
        dfa_.release();
        return;
    }
    const std::lock_guard<std::mutex> lock(pool_->mutex);
    // The +1 counts the ready slot; at the limit this DFA is destroyed.
    if (pool_->free.size() + 1 < DfaPool::kMaxKept) pool_->free.push_back(std::move(dfa_));
}

}  // namespace vantello::engine
