// WithCount: the scans over one to four units or unit ranges are instantiated once per count, so
// that their vector loops hold no loop over the units; this picks the instantiation.
#pragma once

#include <cstddef>
#include <type_traits>

namespace vantello::engine {

// Calls f(std::integral_constant<std::size_t, K>{}) for K = count, 1 to 4 (more is taken as 4).
template <typename F>
decltype(auto) WithCount(std::size_t count, F&& f) {
    switch (count) {
        case 1:
            return f(std::integral_constant<std::size_t, 1>{});
        case 2:
            return f(std::integral_constant<std::size_t, 2>{});
        case 3:
            return f(std::integral_constant<std::size_t, 3>{});
        default:
            return f(std::integral_constant<std::size_t, 4>{});
    }
}

}  // namespace vantello::engine
