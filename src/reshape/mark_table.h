#pragma once
// A cell-for-cell substitution table, looked up entry by entry as written.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "text/bytes/bytes.h"

namespace kelpo {

// One row of a table: any of the cells (two bytes each; unused slots empty) becomes
// `becomes` (two bytes).
struct MarkEntry {
    std::array<BytesView, 4> cells;
    BytesView becomes;
};

// The entries as a direct lookup over all two-byte cells, so a cell costs O(1); the first
// entry that lists a cell wins.
class MarkTable {
public:
    explicit MarkTable(std::span<const MarkEntry> entries);
    // The replacement of the cell, or the cell itself when no entry lists it (a one-byte
    // cell is listed nowhere). The view points into the table or into cell.
    BytesView operator()(BytesView cell) const {
        if (cell.size() != 2) return cell;
        const char* r = find(byte_at(cell, 0), byte_at(cell, 1));
        return r ? BytesView(r, 2) : cell;
    }
    // The two replacement bytes of the cell (a, b), or nullptr when no entry lists it.
    const char* find(unsigned char a, unsigned char b) const {
        const std::size_t e = (*m_entry_of)[std::size_t{a} << 8 | b];
        return e == kNone ? nullptr : m_entries[e].becomes.data();
    }
    // Replaces every whole cell of the bytes [p, p + size) in place; a last odd byte stays.
    void apply(char* p, std::size_t size) const;

private:
    static constexpr std::size_t kNone = 0xFF;
    std::span<const MarkEntry> m_entries;
    std::unique_ptr<std::array<std::uint8_t, 65536>> m_entry_of;  // entry index, or kNone
};

}  // namespace kelpo
