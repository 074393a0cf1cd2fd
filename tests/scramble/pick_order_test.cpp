/*
 * Checks column_pick_order and row_pick_order against fixed tables, then against the slow
 * list-erasing rule, and last by properties such as being a permutation. The library counts places
 * from 0 while the tables and the reference count from 1, so library orders pass through one_based
 * before either comparison. ColumnPickOrders, which hands out column orders for one password, is
 * compared with the plain function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "reference_orders.h"
#include "scramble/password_text.h"
#include "scramble/pick_order.h"

namespace kelpo {
namespace {

using test::reference_column_order;
using test::reference_row_order;

std::vector<std::uint32_t> one_based(const PickOrder& order) {
    std::vector<std::uint32_t> out;
    for (const auto place : order) out.push_back(place + 1);
    return out;
}

// Reads until the stream fails, at the end of the text or at something that is no number. A slip
// of that kind in a table gives a shorter list and so a failed comparison.
std::vector<std::uint32_t> parse_numbers(const char* text) {
    std::istringstream in(text);
    std::vector<std::uint32_t> out;
    for (std::uint32_t v; in >> v;) out.push_back(v);
    return out;
}

struct OrderCase {
    std::uint32_t n;
    std::int32_t p;
    const char* order;  // 1-based
};

// Example n = 4, p = 2, with k as the index from 0: (0 + 2) % 4 = 2 picks 3. Then k steps back to
// 1 because the list closed up, and (1 + 2) % 3 = 0 picks 1. From -1, (-1 + 2) % 2 = 1 picks 4,
// and 2 is left, which gives "3 1 4 2".
const OrderCase kColumnOrders[] = {
    {1, 1, "1"},
    {2, 1, "2 1"},
    {3, 1, "2 3 1"},
    {4, 1, "2 3 4 1"},
    {5, 1, "2 3 4 5 1"},
    {6, 1, "2 3 4 5 6 1"},
    {7, 1, "2 3 4 5 6 7 1"},
    {8, 1, "2 3 4 5 6 7 8 1"},
    {9, 1, "2 3 4 5 6 7 8 9 1"},
    {10, 1, "2 3 4 5 6 7 8 9 10 1"},
    {11, 1, "2 3 4 5 6 7 8 9 10 11 1"},
    {12, 1, "2 3 4 5 6 7 8 9 10 11 12 1"},
    {1, 2, "1"},
    {2, 2, "1 2"},
    {3, 2, "3 2 1"},
    {4, 2, "3 1 4 2"},
    {5, 2, "3 5 2 1 4"},
    {6, 2, "3 5 1 4 2 6"},
    {7, 2, "3 5 7 2 6 4 1"},
    {8, 2, "3 5 7 1 4 8 6 2"},
    {9, 2, "3 5 7 9 2 6 1 8 4"},
    {10, 2, "3 5 7 9 1 4 8 2 10 6"},
    {11, 2, "3 5 7 9 11 2 6 10 4 1 8"},
    {12, 2, "3 5 7 9 11 1 4 8 12 6 2 10"},
    {1, 3, "1"},
    {2, 3, "2 1"},
    {3, 3, "1 2 3"},
    {4, 3, "4 3 1 2"},
    {5, 3, "4 2 1 3 5"},
    {6, 3, "4 1 5 3 6 2"},
    {7, 3, "4 7 3 1 6 2 5"},
    {8, 3, "4 7 2 6 3 1 5 8"},
    {9, 3, "4 7 1 5 9 6 3 8 2"},
    {10, 3, "4 7 10 3 8 2 9 6 1 5"},
    {11, 3, "4 7 10 2 6 11 5 1 9 3 8"},
    {12, 3, "4 7 10 1 5 9 2 8 3 12 6 11"},
    {1, 7, "1"},
    {2, 7, "2 1"},
    {3, 7, "2 3 1"},
    {4, 7, "4 1 2 3"},
    {5, 7, "3 1 2 4 5"},
    {6, 7, "2 4 1 3 5 6"},
    {7, 7, "1 2 4 7 3 5 6"},
    {8, 7, "8 7 1 3 6 2 4 5"},
    {9, 7, "8 6 5 7 1 4 9 2 3"},
    {10, 7, "8 5 3 2 4 7 1 6 9 10"},
    {11, 7, "8 4 1 10 9 11 3 7 2 5 6"},
    {12, 7, "8 3 11 7 5 4 6 10 2 9 12 1"},
    {1, 999999999, "1"},
    {2, 999999999, "2 1"},
    {3, 999999999, "1 2 3"},
    {4, 999999999, "4 3 1 2"},
    {5, 999999999, "5 3 2 4 1"},
    {6, 999999999, "4 2 6 5 1 3"},
    {7, 999999999, "6 2 7 4 3 5 1"},
    {8, 999999999, "8 5 1 6 3 2 4 7"},
    {9, 999999999, "1 8 5 9 6 3 2 4 7"},
    {10, 999999999, "10 9 7 4 8 5 2 1 3 6"},
    {11, 999999999, "10 8 7 5 2 6 3 11 9 1 4"},
    {12, 999999999, "4 1 11 10 8 5 9 6 2 12 3 7"},
};
// Example n = 4, p = 2, with places from 1: 2 % 4 = 2 picks 2. The next sum is 2 + 2 - 1 = 3, and
// 3 % 3 = 0 stands for the last place, so 4 goes. The sum restarts from the remainder 0, not from
// place 3: 0 + 2 - 1 = 1 picks 1, and 3 is left, which gives "2 4 1 3".
const OrderCase kRowOrders[] = {
    {1, 1, "1"},
    {2, 1, "1 2"},
    {3, 1, "1 2 3"},
    {4, 1, "1 2 3 4"},
    {5, 1, "1 2 3 4 5"},
    {6, 1, "1 2 3 4 5 6"},
    {7, 1, "1 2 3 4 5 6 7"},
    {8, 1, "1 2 3 4 5 6 7 8"},
    {9, 1, "1 2 3 4 5 6 7 8 9"},
    {10, 1, "1 2 3 4 5 6 7 8 9 10"},
    {11, 1, "1 2 3 4 5 6 7 8 9 10 11"},
    {12, 1, "1 2 3 4 5 6 7 8 9 10 11 12"},
    {1, 2, "1"},
    {2, 2, "2 1"},
    {3, 2, "2 1 3"},
    {4, 2, "2 4 1 3"},
    {5, 2, "2 4 1 5 3"},
    {6, 2, "2 4 6 1 5 3"},
    {7, 2, "2 4 6 1 5 3 7"},
    {8, 2, "2 4 6 8 1 5 3 7"},
    {9, 2, "2 4 6 8 1 5 9 3 7"},
    {10, 2, "2 4 6 8 10 1 5 9 3 7"},
    {11, 2, "2 4 6 8 10 1 5 9 3 11 7"},
    {12, 2, "2 4 6 8 10 12 1 5 9 3 11 7"},
    {1, 3, "1"},
    {2, 3, "1 2"},
    {3, 3, "3 2 1"},
    {4, 3, "3 2 4 1"},
    {5, 3, "3 1 5 4 2"},
    {6, 3, "3 6 2 1 4 5"},
    {7, 3, "3 6 2 7 4 5 1"},
    {8, 3, "3 6 1 5 2 8 7 4"},
    {9, 3, "3 6 9 2 7 4 1 5 8"},
    {10, 3, "3 6 9 2 7 1 8 5 10 4"},
    {11, 3, "3 6 9 1 5 10 4 11 7 8 2"},
    {12, 3, "3 6 9 12 2 7 11 4 10 5 8 1"},
    {1, 7, "1"},
    {2, 7, "1 2"},
    {3, 7, "1 2 3"},
    {4, 7, "3 4 2 1"},
    {5, 7, "2 5 4 3 1"},
    {6, 7, "1 3 6 5 4 2"},
    {7, 7, "7 6 1 4 5 3 2"},
    {8, 7, "7 6 8 1 4 5 3 2"},
    {9, 7, "7 5 4 6 9 2 3 8 1"},
    {10, 7, "7 4 2 1 3 6 10 9 8 5"},
    {11, 7, "7 3 11 8 6 9 1 5 10 4 2"},
    {12, 7, "7 2 10 6 4 3 5 9 1 8 11 12"},
    {1, 999999999, "1"},
    {2, 999999999, "1 2"},
    {3, 999999999, "3 2 1"},
    {4, 999999999, "3 2 4 1"},
    {5, 999999999, "4 2 1 3 5"},
    {6, 999999999, "3 1 5 4 6 2"},
    {7, 999999999, "5 1 6 3 2 4 7"},
    {8, 999999999, "7 4 8 3 1 6 5 2"},
    {9, 999999999, "9 6 3 7 4 1 8 5 2"},
    {10, 999999999, "9 8 6 3 7 4 1 10 5 2"},
    {11, 999999999, "9 7 6 4 1 5 2 10 8 11 3"},
    {12, 999999999, "3 12 9 8 6 2 7 4 11 5 10 1"},
};

TEST(PickOrder, FixedVectorsForSmallCounts) {
    for (const auto& c : kColumnOrders) {
        EXPECT_EQ(one_based(column_pick_order(c.n, c.p)), parse_numbers(c.order)) << c.n << " " << c.p;
        // Holds the reference to the same table, because the tests on larger counts rely on it as
        // the expected value.
        EXPECT_EQ(reference_column_order(c.n, c.p), parse_numbers(c.order)) << c.n << " " << c.p;
    }
    for (const auto& c : kRowOrders) {
        EXPECT_EQ(one_based(row_pick_order(c.n, c.p)), parse_numbers(c.order)) << c.n << " " << c.p;
        EXPECT_EQ(reference_row_order(c.n, c.p), parse_numbers(c.order)) << c.n << " " << c.p;
    }
}

// Every count up to 300 against the list-erasing rule, with passwords around the count,
// powers of two, random ones and the largest.
TEST(PickOrder, MatchesTheListRuleForEveryCountUpTo300) {
    std::mt19937 rng(20261220);
    std::uniform_int_distribution<std::int32_t> any(1, kMaxPassword);
    for (std::uint32_t n = 0; n <= 300; ++n) {
        std::vector<std::int32_t> passwords = {
            1, 2, 3, 7, 64, 255, 256, 4096, kMaxPassword, kMaxPassword - 1};
        // Widened to 64 bits before the subtraction: for n = 0 the first value is then -1 and is
        // dropped below, where an unsigned 0 - 1 would wrap to a huge number. The drop matters
        // because both functions throw for a password below one.
        for (const std::int64_t near : {std::int64_t{n} - 1, std::int64_t{n}, std::int64_t{n} + 1,
                                        2 * std::int64_t{n}, 3 * std::int64_t{n} + 1})
            if (near >= 1) passwords.push_back(static_cast<std::int32_t>(near));
        for (int i = 0; i < 12; ++i) passwords.push_back(any(rng));
        for (const std::int32_t p : passwords) {
            ASSERT_EQ(one_based(column_pick_order(n, p)), reference_column_order(n, p))
                << "n " << n << " p " << p;
            ASSERT_EQ(one_based(row_pick_order(n, p)), reference_row_order(n, p)) << "n " << n << " p " << p;
        }
    }
}

// Counts on both sides of the 64- and 512-element blocks of the fast version.
TEST(PickOrder, MatchesTheListRuleAcrossBlockBoundaries) {
    for (const std::uint32_t n :
         {511u, 512u, 513u, 575u, 576u, 577u, 1023u, 1024u, 1025u, 1536u, 4097u, 6000u}) {
        for (const std::int32_t p : {1, 2, 511, 512, 513, 100003, kMaxPassword}) {
            ASSERT_EQ(one_based(column_pick_order(n, p)), reference_column_order(n, p))
                << "n " << n << " p " << p;
            ASSERT_EQ(one_based(row_pick_order(n, p)), reference_row_order(n, p)) << "n " << n << " p " << p;
        }
    }
}

// Kept orders, orders too long to keep, and asking again all give the plain order.
TEST(ColumnPickOrders, GivesTheSameOrdersAsBuildingThemAfresh) {
    // One object answers the whole sequence: 40 comes back after 41, and 41 after an order longer
    // than kMaxKept, so an order mixed up by a later request would show.
    ColumnPickOrders orders(7777);
    EXPECT_EQ(orders.password(), 7777);
    for (const std::size_t n :
         {std::size_t{0}, std::size_t{40}, std::size_t{41}, std::size_t{40}, ColumnPickOrders::kMaxKept + 1,
          std::size_t{41}, ColumnPickOrders::kMaxKept + 1})
        EXPECT_EQ(orders.get(n), column_pick_order(n, 7777)) << n;
}

TEST(PickOrder, TheRulesDifferAndEdgePasswordsPickAsDocumented) {
    // A multiple of the count: the column rule starts at the first cell, the row rule at
    // the last row.
    EXPECT_EQ(column_pick_order(5, 10)[0], 0u);
    // 10 % 5 is 0 in both rules. The column rule uses it as an index from 0, while the row rule
    // reads it as the fifth place from 1, which is 4 here.
    EXPECT_EQ(row_pick_order(5, 10)[0], 4u);
    // The smallest password: rows keep their order.
    const PickOrder rows = row_pick_order(100, 1);
    // With p = 1 the row rule's sum stays at 1, the first row still in the list, so the rows leave
    // in their own order.
    for (std::uint32_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], i);
    EXPECT_NE(column_pick_order(12, 3), row_pick_order(12, 3));
    EXPECT_TRUE(column_pick_order(0, 5).empty());
    EXPECT_TRUE(row_pick_order(0, 5).empty());
}

// The reference takes quadratic time, so these counts are checked by property instead: n places,
// each below n and none twice, can only be a permutation. The password 2147483647 is the largest
// signed 32-bit value, so adding a position above zero to it would overflow in 32-bit arithmetic.
TEST(PickOrder, LargeCountsGiveAPermutation) {
    for (const std::size_t n : {std::size_t{2048}, std::size_t{100001}}) {
        for (const auto& order : {column_pick_order(n, kMaxPassword), row_pick_order(n, kMaxPassword),
                                  column_pick_order(n, 2147483647)}) {
            ASSERT_EQ(order.size(), n);
            std::vector<bool> seen(n);
            for (const auto place : order) {
                // This check has to come before seen is indexed: a failed ASSERT leaves the test
                // at once, so a place out of range never reaches the vector.
                ASSERT_LT(place, n);
                ASSERT_FALSE(seen[place]);
                seen[place] = true;
            }
        }
    }
}

// Callers that may hold a password of 0 or less have to test it before asking for an order.
TEST(PickOrder, RejectsAPasswordBelowOne) {
    EXPECT_THROW(column_pick_order(3, 0), std::invalid_argument);
    EXPECT_THROW(row_pick_order(3, -1), std::invalid_argument);
}

}  // namespace
}  // namespace kelpo
