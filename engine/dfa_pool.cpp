#include "engine/dfa_pool.h"

namespace vantello::engine {

DfaLease::DfaLease(const Program& program, std::size_t max_cache_bytes) {
    if (max_cache_bytes == LazyDfa::kDefaultCacheBytes) pool_ = program.dfa_pool;
    if (pool_) {
        const std::lock_guard<std::mutex> lock(pool_->mutex);
        if (!pool_->free.empty()) {
            dfa_ = std::move(pool_->free.back());
            pool_->free.pop_back();
        }
    }
    if (!dfa_) dfa_ = std::make_unique<LazyDfa>(program, max_cache_bytes);
    steps_before_ = dfa_->steps();
}

DfaLease::~DfaLease() {
    if (!pool_ || gave_up_) return;
    const std::lock_guard<std::mutex> lock(pool_->mutex);
    if (pool_->free.size() < DfaPool::kMaxKept) pool_->free.push_back(std::move(dfa_));
}

}  // namespace vantello::engine
