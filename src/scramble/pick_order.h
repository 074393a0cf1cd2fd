#pragma once
// The two Josephus-style pick orders of the scramble commands. Both walk the elements still
// remaining, cyclically, p places at a time; they differ only in where each count starts.
// Text that users scrambled must unscramble, so neither rule may ever change.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelpo {

// 0-based places of the original elements, in the order they are taken.
using PickOrder = std::vector<std::uint32_t>;

// Cells of a row: k = 0; for each of the n picks, with m elements remaining,
// k = (k + p) mod m, take the remaining element at 0-based k, then k = k - 1.
// n = 4, p = 1: 1 2 3 0. O(n log n). p must be at least 1.
PickOrder column_pick_order(std::size_t n, std::int32_t p);

// Rows of a text: a = p; for each of the n picks, with m elements remaining, r = a mod m,
// take the remaining element at 1-based place r (the last one when r = 0), then
// a = r + p - 1. n = 4, p = 1: 0 1 2 3. O(n log n). p must be at least 1.
PickOrder row_pick_order(std::size_t n, std::int32_t p);

// Column pick orders for one password, kept by count: the rows of a text come in few
// lengths, so a whole-text command builds each order once. Orders of up to kMaxKept elements
// are kept while they total at most kBudget elements; others are built on every call.
class ColumnPickOrders {
public:
    static constexpr std::size_t kMaxKept = std::size_t{1} << 16;
    static constexpr std::size_t kBudget = std::size_t{1} << 22;

    explicit ColumnPickOrders(std::int32_t p) : m_p(p) {}
    std::int32_t password() const { return m_p; }
    // column_pick_order(n, password()); valid until the next call.
    const PickOrder& get(std::size_t n);

private:
    std::int32_t m_p;
    std::unordered_map<std::size_t, PickOrder> m_kept;
    std::size_t m_kept_elements = 0;
    PickOrder m_fresh;
};

}  // namespace kelpo
