#pragma once
// Random GBK-ish texts for differential tests: double-byte characters (some with ASCII-letter
// trail bytes), lone lead bytes, ASCII letters of both cases, digits, underscore, spaces,
// CR LF and a few bytes that are never part of a character.

#include <random>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo::testing {

class RandomText {
public:
    explicit RandomText(unsigned seed) : m_rng(seed) {}

    Bytes text(std::size_t max_pieces) {
        Bytes out;
        const std::size_t n = below(max_pieces + 1);
        for (std::size_t i = 0; i < n; ++i) out += piece();
        return out;
    }

    // Later texts use only a few kinds of piece, so patterns recur often; 0 lifts that.
    // With single bytes the kinds are bytes of distinct roles (lead, trail letter, neither,
    // word byte or not), so lone leads meet trail bytes in every way.
    void narrow(std::size_t kinds, bool single_bytes = false) {
        m_kinds.clear();
        m_single = single_bytes;
        const std::size_t n = single_bytes ? std::size(kBytes) - 1 : std::size(kPieces);
        for (std::size_t i = 0; i < kinds; ++i) m_kinds.push_back(below(n));
    }

    Bytes piece() {
        if (m_single)
            return Bytes(
                1, kBytes[m_kinds.empty() ? below(std::size(kBytes) - 1) : m_kinds[below(m_kinds.size())]]);
        if (!m_kinds.empty()) return kPieces[m_kinds[below(m_kinds.size())]];
        return kPieces[below(std::size(kPieces))];
    }

    // Mostly a piece of text (at any byte offsets), else a few random pieces.
    Bytes pattern(const Bytes& text) {
        if (!text.empty() && below(4) != 0) {
            const std::size_t a = below(text.size());
            const std::size_t len = 1 + below(std::min<std::size_t>(6, text.size() - a));
            return text.substr(a, len);
        }
        return this->text(3);
    }

    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
    }
    bool coin() { return below(2) == 0; }

private:
    static constexpr const char* kPieces[] = {
        "\xD6\xD0",
        "\xCE\xC4",
        "\xB0\xA1",
        "\x81"
        "a",
        "\x81"
        "A",
        "\xD6"
        "a",
        "\x81",
        "\xD6",
        "a",
        "A",
        "b",
        "B",
        " ",
        "\r\n",
        "_",
        "1",
        "\x80",
        "\xFF",
        "ab",
        "a a",
        "\xD6\xD0",
    };

    static constexpr char kBytes[] = "\xD6\x81"
                                     "aA_"
                                     "1 \r\n"
                                     "\x80\xFF@";

    std::mt19937 m_rng;
    std::vector<std::size_t> m_kinds;
    bool m_single = false;
};

}  // namespace kelpo::testing
