/*
 * Spreads a short list of substitutions over 65536 one-byte slots, indexed by a cell's two bytes,
 * that hold entry numbers; the replacement bytes stay in the caller's entries, which must outlive
 * the table.
 */
#include "reshape/mark_table.h"

#include <stdexcept>

namespace kelpo {

namespace {

// The cell A1 B7 gets slot 0xA1B7, the same index find computes.
std::size_t key(BytesView cell) { return std::size_t{byte_at(cell, 0)} << 8 | byte_at(cell, 1); }

}  // namespace

MarkTable::MarkTable(std::span<const MarkEntry> entries)
    : m_entries(entries), m_entry_of(std::make_unique<std::array<std::uint8_t, 65536>>()) {
    // Slot value 255 means unlisted, so at most 254 entries fit.
    if (entries.size() >= kNone) throw std::length_error("MarkTable: too many entries");
    for (const MarkEntry& e : entries)
        if (e.becomes.size() != 2) throw std::invalid_argument("MarkTable: replacement not a cell");
    m_entry_of->fill(static_cast<std::uint8_t>(kNone));
    for (std::size_t e = entries.size(); e-- > 0;)  // earlier entries overwrite later ones
        for (const BytesView cell : entries[e].cells)
            if (cell.size() == 2) (*m_entry_of)[key(cell)] = static_cast<std::uint8_t>(e);
}

void MarkTable::apply(char* p, std::size_t size) const {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char* r = find(static_cast<unsigned char>(p[i]), static_cast<unsigned char>(p[i + 1]));
        if (r) {
            p[i] = r[0];
            p[i + 1] = r[1];
        }
    }
}

}  // namespace kelpo
