#pragma once

#include <cstdint>
#include <stdexcept>

namespace kelpo {

// numerator / denominator rounded to the nearest integer, halves to the even neighbour
// (1/2 -> 0, 5/2 -> 2, 7/2 -> 4, -5/2 -> -2). Exact: every quotient the rules round is a
// ratio of integers (W/8 - 4 is (W - 32)/8, dpi * 0.16 is dpi * 16/100).
constexpr std::int64_t round_half_even(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) throw std::domain_error("round_half_even: zero denominator");
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    std::int64_t q = numerator / denominator;
    std::int64_t r = numerator % denominator;  // same sign as numerator
    if (r < 0) {                               // floor division
        q -= 1;
        r += denominator;
    }
    const std::int64_t twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q % 2 != 0))) q += 1;
    return q;
}

}  // namespace kelpo
