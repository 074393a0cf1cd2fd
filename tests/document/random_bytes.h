#pragma once
// Random byte strings that stress rows and characters: CR and LF alone and in pairs, lead
// bytes in long runs, trail-only bytes, ASCII and bytes that never pair.

#include <random>

#include "text/bytes.h"

namespace kelpo::testing {

class RandomBytes {
public:
    explicit RandomBytes(unsigned seed, std::size_t max_run = 40) : m_rng(seed), m_max_run(max_run) {}

    std::size_t below(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng) : 0; }
    bool chance(unsigned percent) { return below(100) < percent; }

    unsigned char byte() {
        static constexpr unsigned char kBytes[] = {'\r', '\n', '\r', '\n', 0x81, 0xB0, 0xD6, 0xFE,
                                                   0xA1, 0xA3, 0x40, 0x7E, 0x80, 'a', ' ', 0x7F,
                                                   0xFF, 0x3F, 0x01, 'Z'};
        return kBytes[below(std::size(kBytes))];
    }

    Bytes bytes(std::size_t max_length) {
        Bytes out;
        const std::size_t n = below(max_length + 1);
        while (out.size() < n) {
            if (chance(10)) {
                out += "\r\n";
            } else if (chance(5)) {  // a run of lead bytes, so parity decides
                out.append(below(m_max_run) + 1, static_cast<char>(0xB0 + below(0x20)));
            } else {
                out += static_cast<char>(byte());
            }
        }
        return out;
    }

private:
    std::mt19937 m_rng;
    std::size_t m_max_run;
};

}  // namespace kelpo::testing
