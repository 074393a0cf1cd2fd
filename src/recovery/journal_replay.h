#pragma once
// Rebuilding a text from a journal's records.

#include <cstddef>
#include <vector>

#include "recovery/journal_format.h"
#include "text/bytes/bytes.h"

namespace kelpo {

// Where the records are applied: a plain string, or the editor's document.
class ReplayTarget {
public:
    virtual ~ReplayTarget() = default;
    virtual std::size_t size() const = 0;
    // [offset, offset + removed) becomes inserted; always within the text.
    virtual void replace(std::size_t offset, std::size_t removed, BytesView inserted) = 0;
};

// Whether the records need the text the header describes: true unless they start with a
// snapshot (or there are none to apply).
bool needs_base(const std::vector<JournalRecord>& records);

// Applies records in order to target, which holds the base text; stops before the first one
// that does not fit the text (reaches past its end) or holds a zero byte, which a document
// never holds. Returns how many were applied.
std::size_t replay(const std::vector<JournalRecord>& records, ReplayTarget& target);

// replay on a string.
Bytes replay_text(Bytes base, const std::vector<JournalRecord>& records, std::size_t* applied = nullptr);

}  // namespace kelpo
