#pragma once
// How one change of a document goes into its journal.

#include <cstddef>
#include <cstdint>

namespace kelpo {

struct RecordRule {
    // The least a whole-text change inserts to be written as a snapshot.
    std::size_t min_snapshot = 4096;
    // Beyond the text's own size, what a journal may grow by before it starts again from one
    // snapshot.
    std::uint64_t slack = std::uint64_t{1} << 20;
};

enum class RecordChoice { edit, snapshot };

// A change that left text_size bytes, inserted of them new, in a journal of journal_size
// bytes: a snapshot when it replaced most of the text (a whole-text command) or when the
// journal has outgrown the text, else an edit record.
inline RecordChoice choose_record(std::size_t inserted, std::size_t text_size, std::uint64_t journal_size,
                                  const RecordRule& rule = {}) {
    if (inserted > 0 && inserted * 2 > text_size && inserted >= rule.min_snapshot)
        return RecordChoice::snapshot;
    if (journal_size > text_size + rule.slack) return RecordChoice::snapshot;
    return RecordChoice::edit;
}

}  // namespace kelpo
