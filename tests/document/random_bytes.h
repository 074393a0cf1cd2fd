#pragma once
// Random byte strings that stress rows and characters: CR and LF alone and in pairs, lead
// bytes in long runs, trail-only bytes, ASCII and bytes that never pair, digits, and runs of
// four-byte forms (characters, forms that are none, halves of forms).

#include <random>

#include "text/bytes/bytes.h"

namespace kelpo::testing {

class RandomBytes {
public:
    explicit RandomBytes(unsigned seed, std::size_t max_run = 40) : m_rng(seed), m_max_run(max_run) {}

    std::size_t below(std::size_t n) {
        return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng) : 0;
    }
    bool chance(unsigned percent) { return below(100) < percent; }

    unsigned char byte() {
        static constexpr unsigned char kBytes[] = {'\r', '\n', '\r', '\n', 0x81, 0xB0, 0xD6, 0xFE,
                                                   0xA1, 0xA3, 0x40, 0x7E, 0x80, 'a',  ' ',  0x7F,
                                                   0xFF, 0x3F, 0x01, 'Z',  '0',  '9'};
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
            } else if (chance(5)) {  // four-byte forms back to back leave nothing to restart at
                for (std::size_t k = below(m_max_run / 4 + 1) + 1; k > 0; --k) out += four_byte_form();
            } else {
                out += static_cast<char>(byte());
            }
        }
        return out;
    }

    // A four-byte form: mostly characters (the first and last of the BMP forms, the first and
    // last past the BMP, an emoji, U+20000), else a form that is none (just past the BMP forms,
    // before those past the BMP, past U+10FFFF, the last one), or a lead and a digit alone.
    Bytes four_byte_form() {
        static constexpr const char* kForms[] = {"\x81\x30\x81\x30", "\x84\x31\xA4\x39", "\x90\x30\x81\x30",
                                                 "\xE3\x32\x9A\x35", "\x94\x39\xDA\x33", "\x95\x32\x82\x36",
                                                 "\x84\x31\xA5\x30", "\x85\x30\x81\x30", "\xE3\x32\x9A\x36",
                                                 "\xFE\x39\xFE\x39", "\x95\x33",         "\xC4\x30"};
        const std::size_t k = below(std::size(kForms));
        return Bytes(kForms[k], k < 10 ? 4 : 2);
    }

private:
    std::mt19937 m_rng;
    std::size_t m_max_run;
};

}  // namespace kelpo::testing
