#include "scramble/pick_order.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace kelpo {

namespace {

std::uint32_t popcount64(std::uint64_t x) {  // no popcnt instruction on the baseline target
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::uint32_t>((x * 0x0101010101010101u) >> 56);
}

// Place of the set bit of x that has rank set bits below it (rank < popcount(x)).
// Broadword: the bytes' running bit counts pick the byte, a short loop the bit.
std::uint32_t select_bit(std::uint64_t x, std::uint32_t rank) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::uint64_t s = x - ((x >> 1) & 0x5555555555555555u);
    s = (s & 0x3333333333333333u) + ((s >> 2) & 0x3333333333333333u);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    const std::uint64_t sums = s * ones;  // byte i: bits set in bytes 0..i
    // High bit of byte i where sums[i] <= rank: a prefix of the bytes, skipped whole.
    const std::uint64_t skipped = ((rank * ones | highs) - sums) & highs;
    const auto byte = static_cast<std::uint32_t>(((skipped >> 7) * ones) >> 56);
    rank -= static_cast<std::uint32_t>(((sums << 8) >> (8 * byte)) & 0xFF);
    auto bits = static_cast<std::uint32_t>((x >> (8 * byte)) & 0xFF);
    for (; rank != 0; --rank) bits &= bits - 1;
    return 8 * byte + static_cast<std::uint32_t>(std::countr_zero(bits));
}

// The elements 0..n-1 not yet taken: one bit each, in blocks of 512 (one cache line), and a
// Fenwick tree of the blocks' counts, padded to a power of two so the descent needs no
// bounds test. The tree has n/512 counts, small enough to stay in cache; taking the k-th
// remaining element is one descent, a scan of at most 8 words and a select in one.
class RemainingSet {
public:
    explicit RemainingSet(std::uint32_t n)
        : m_blocks((std::size_t{n} + 511) / 512),
          m_size(std::bit_ceil(static_cast<std::uint32_t>(m_blocks.size()))),
          m_tree(std::size_t{m_size} + 1, 0) {
        for (std::uint32_t i = 0; i < n / 64; ++i) m_blocks[i / 8].words[i % 8] = ~std::uint64_t{0};
        if (n % 64 != 0) m_blocks[n / 512].words[n / 64 % 8] = (std::uint64_t{1} << (n % 64)) - 1;
        for (std::size_t b = 0; b < m_blocks.size(); ++b)
            m_tree[b + 1] = std::min<std::uint32_t>(512, n - static_cast<std::uint32_t>(b) * 512);
        for (std::uint32_t i = 1; i <= m_size; ++i) {  // linear build
            const std::uint32_t parent = i + (i & (~i + 1));
            if (parent <= m_size) m_tree[parent] += m_tree[i];
        }
    }

    // Removes and returns the element at 0-based place k among those remaining. Every node
    // the descent does not pass over holds that element, so it loses one on the way.
    std::uint32_t take(std::uint32_t k) {
        std::uint32_t pos = 0;
        std::uint32_t rank = k;  // remaining elements still to skip
        // Branch-free: the direction is a mask, so a random walk costs no mispredictions.
        for (std::uint32_t step = m_size; step != 0; step >>= 1) {
            std::uint32_t& node = m_tree[pos + step];
            const std::uint32_t count = node;
            const std::uint32_t right = 0u - static_cast<std::uint32_t>(count <= rank);
            rank -= count & right;
            pos += step & right;
            node = count - (1u & ~right);
        }
        Block& block = m_blocks[pos];
        std::uint32_t w = 0;
        for (std::uint32_t c; rank >= (c = popcount64(block.words[w])); ++w) rank -= c;
        const std::uint32_t bit = select_bit(block.words[w], rank);
        block.words[w] &= ~(std::uint64_t{1} << bit);
        return pos * 512 + w * 64 + bit;
    }

private:
    struct alignas(64) Block {
        std::uint64_t words[8] = {};
    };
    std::vector<Block> m_blocks;
    std::uint32_t m_size;               // Fenwick leaves: blocks rounded up to a power of two
    std::vector<std::uint32_t> m_tree;  // 1-based; padding leaves count 0
};

// a mod m for 0 <= a < 2^33, 1 <= m < 2^32: a 32-bit division whenever a fits, which it
// does for every count below 2^31, at a fraction of the cost of a 64-bit one.
std::uint32_t remainder(std::uint64_t a, std::uint32_t m) {
    if (a <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(a) % m;
    return static_cast<std::uint32_t>(a % m);
}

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
    // k + 1 kept unsigned: k is -1 right after the first remaining element was taken.
    std::uint64_t k_plus_1 = 1;
    for (std::uint32_t m = count; m >= 1; --m) {
        const std::uint32_t k = remainder(k_plus_1 - 1 + static_cast<std::uint64_t>(p), m);
        order.push_back(remaining.take(k));
        k_plus_1 = k;
    }
    return order;
}

PickOrder row_pick_order(std::size_t n, std::int32_t p) {
    const std::uint32_t count = checked_count(n, p);
    PickOrder order;
    order.reserve(count);
    RemainingSet remaining(count);
    std::uint64_t a = static_cast<std::uint64_t>(p);
    for (std::uint32_t m = count; m >= 1; --m) {
        const std::uint32_t r = remainder(a, m);
        order.push_back(remaining.take(r == 0 ? m - 1 : r - 1));
        a = std::uint64_t{r} + static_cast<std::uint64_t>(p) - 1;
    }
    return order;
}

const PickOrder& ColumnPickOrders::get(std::size_t n) {
    if (const auto it = m_kept.find(n); it != m_kept.end()) return it->second;
    if (n <= kMaxKept && m_kept_elements + n <= kBudget) {
        m_kept_elements += n;
        return m_kept.emplace(n, column_pick_order(n, m_p)).first->second;
    }
    m_fresh = column_pick_order(n, m_p);
    return m_fresh;
}

}  // namespace kelpo
