#pragma once
// The pick rules transcribed literally, erasing from a list: O(n^2), for checking the
// library's orders against.

#include <cstdint>
#include <vector>

namespace kelpo::test {

// 1-based element numbers in pick order.
inline std::vector<std::uint32_t> reference_column_order(std::uint32_t n, std::int64_t p) {
    std::vector<std::uint32_t> list, order;
    for (std::uint32_t i = 1; i <= n; ++i) list.push_back(i);
    std::int64_t k = 0;
    while (!list.empty()) {
        const auto m = static_cast<std::int64_t>(list.size());
        k = (k + p) % m;
        order.push_back(list[static_cast<std::size_t>(k)]);
        list.erase(list.begin() + k);
        k = k - 1;
    }
    return order;
}

inline std::vector<std::uint32_t> reference_row_order(std::uint32_t n, std::int64_t p) {
    std::vector<std::uint32_t> list, order;
    for (std::uint32_t i = 1; i <= n; ++i) list.push_back(i);
    std::int64_t a = p;
    while (!list.empty()) {
        const auto m = static_cast<std::int64_t>(list.size());
        const std::int64_t r = a % m;
        const std::int64_t place = r == 0 ? m : r;  // 1-based
        order.push_back(list[static_cast<std::size_t>(place - 1)]);
        list.erase(list.begin() + (place - 1));
        a = r + p - 1;
    }
    return order;
}

}  // namespace kelpo::test
