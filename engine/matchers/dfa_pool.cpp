#include "engine/matchers/dfa_pool.h"

namespace vantello::engine {

namespace {

// A number for the calling thread, never 0 and never given to another thread (thread ids may be
// reused once a thread ends; these are not).
std::uint64_t ThreadToken() {
    static std::atomic<std::uint64_t> last{0};
    thread_local std::uint64_t token = 0;  // zero-initialised: no guard on each call
    if (token == 0) token = last.fetch_add(1, std::memory_order_relaxed) + 1;
    return token;
}

}  // namespace

DfaLease::DfaLease(const Program& program, std::size_t max_cache_bytes) {
    if (max_cache_bytes == LazyDfa::kDefaultCacheBytes) pool_ = program.dfa_pool.get();
    if (pool_) {
        // Only the thread whose token it stored ever reads or writes `owned`.
        const std::uint64_t me = ThreadToken();
        std::uint64_t owner = pool_->owner.load(std::memory_order_relaxed);
        if (owner == 0 &&
            pool_->owner.compare_exchange_strong(owner, me, std::memory_order_relaxed))
            owner = me;
        owner_ = owner == me;
        if (owner_) dfa_.reset(std::exchange(pool_->owned, nullptr));
    }
    if (pool_ && !dfa_) {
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
    if (owner_ && !pool_->owned) {
        pool_->owned = dfa_.release();
        return;
    }
    LazyDfa* expected = nullptr;
    if (pool_->ready.compare_exchange_strong(expected, dfa_.get(), std::memory_order_release,
                                             std::memory_order_relaxed)) {
        dfa_.release();
        return;
    }
    const std::lock_guard<std::mutex> lock(pool_->mutex);
    if (pool_->free.size() + 2 < DfaPool::kMaxKept) pool_->free.push_back(std::move(dfa_));
}

}  // namespace vantello::engine
