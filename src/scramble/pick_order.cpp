#include "scramble/pick_order.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace kelpo {

namespace {

// The elements 0..n-1 not yet taken, as a Fenwick tree of counts: taking the k-th remaining
// element is one descent of O(log n).
class RemainingSet {
public:
    explicit RemainingSet(std::uint32_t n) : m_tree(std::size_t{n} + 1), m_top(std::bit_floor(n)) {
        for (std::uint32_t i = 1; i <= n; ++i) m_tree[i] = i & (~i + 1);  // all present
    }

    // Removes and returns the element at 0-based place k among those remaining.
    // Every node the descent does not pass over holds that element, so it loses one on the way.
    std::uint32_t take(std::uint32_t k) {
        const std::uint32_t n = static_cast<std::uint32_t>(m_tree.size() - 1);
        std::uint32_t pos = 0;
        std::uint32_t rank = k + 1;
        for (std::uint32_t step = m_top; step != 0; step >>= 1) {
            const std::uint32_t next = pos + step;
            if (next > n) continue;
            if (m_tree[next] < rank) {
                pos = next;
                rank -= m_tree[next];
            } else {
                --m_tree[next];
            }
        }
        return pos;
    }

private:
    std::vector<std::uint32_t> m_tree;  // 1-based
    std::uint32_t m_top;
};

std::uint32_t checked_count(std::size_t n, std::int32_t p) {
    if (p < 1) throw std::invalid_argument("pick order: the password must be at least 1");
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("pick order: too many elements");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

PickOrder column_pick_order(std::size_t n, std::int32_t p) {
    const std::uint32_t count = checked_count(n, p);
    PickOrder order;
    order.reserve(count);
    RemainingSet remaining(count);
    std::int64_t k = 0;  // k + p >= 0 since k >= -1 and p >= 1
    for (std::int64_t m = count; m >= 1; --m) {
        k = (k + p) % m;
        order.push_back(remaining.take(static_cast<std::uint32_t>(k)));
        k -= 1;
    }
    return order;
}

PickOrder row_pick_order(std::size_t n, std::int32_t p) {
    const std::uint32_t count = checked_count(n, p);
    PickOrder order;
    order.reserve(count);
    RemainingSet remaining(count);
    std::int64_t a = p;
    for (std::int64_t m = count; m >= 1; --m) {
        const std::int64_t r = a % m;
        order.push_back(remaining.take(static_cast<std::uint32_t>(r == 0 ? m - 1 : r - 1)));
        a = r + p - 1;
    }
    return order;
}

}  // namespace kelpo
