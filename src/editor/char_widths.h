#pragma once
// The advance widths of one font for every GBK character and four-byte form (no Qt): each
// character is measured once, on first use, through the font's own measure; afterwards a width
// is a table look-up (the forms, few in any text, in a map beside the table).

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "text/bytes/bytes.h"
#include "text/gbk/gbk.h"

namespace kelpo {

class CharWidths {
public:
    // Width of a character that is no tab: one byte, a pair of a lead and a trail byte, or a
    // four-byte form.
    using Measure = std::function<double(BytesView ch)>;

    CharWidths(Measure measure, double tab_stop)
        : m_measure(std::move(measure)), m_tab_stop(tab_stop), m_pair(65536, -1.0f) {
        m_single.fill(-1.0f);
    }

    // The width of ch drawn x pixels from its row's start: a tab reaches the next stop.
    double operator()(BytesView ch, double x) const {
        const auto b = static_cast<unsigned char>(ch[0]);
        if (ch.size() == 1) {
            if (b == '\t') return tab_width(x);
            float& w = m_single[b];
            if (w < 0) w = static_cast<float>(m_measure(ch));
            return w;
        }
        if (ch.size() == 4) {
            const auto [it, fresh] = m_four.try_emplace(four_bytes_at(ch.data()), 0.0f);
            if (fresh) it->second = static_cast<float>(m_measure(ch));
            return it->second;
        }
        float& w = m_pair[static_cast<std::size_t>(b << 8 | static_cast<unsigned char>(ch[1]))];
        if (w < 0) w = static_cast<float>(m_measure(ch));
        return w;
    }
    double tab_stop() const { return m_tab_stop; }
    // operator() for a character measured already, nothing for one not yet: reads the table
    // only, so threads may ask at once while nobody measures. (operator() keeps its own
    // look-ups: going through this one makes the wrap a tenth slower.)
    std::optional<double> measured(BytesView ch, double x) const {
        const auto b = static_cast<unsigned char>(ch[0]);
        float w;
        if (ch.size() == 1) {
            if (b == '\t') return tab_width(x);
            w = m_single[b];
        } else if (ch.size() == 4) {
            const auto it = m_four.find(four_bytes_at(ch.data()));
            if (it == m_four.end()) return std::nullopt;
            w = it->second;
        } else {
            w = m_pair[static_cast<std::size_t>(b << 8 | static_cast<unsigned char>(ch[1]))];
        }
        if (w < 0) return std::nullopt;
        return w;
    }

private:
    double tab_width(double x) const { return (std::floor(x / m_tab_stop) + 1) * m_tab_stop - x; }

    Measure m_measure;
    double m_tab_stop;
    mutable std::array<float, 256> m_single;
    mutable std::vector<float> m_pair;                        // by lead << 8 | trail; negative until measured
    mutable std::unordered_map<std::uint32_t, float> m_four;  // by four_bytes_at
};

}  // namespace kelpo
