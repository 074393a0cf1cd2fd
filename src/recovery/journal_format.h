#pragma once
// The bytes of a recovery journal: the unsaved edits of one document, appended as they are
// made, so that the text can be rebuilt after the program died.
//
// A journal is the magic "KELPOJ01", then records. A record is a type byte, the length of its
// payload (8 bytes, little-endian), the payload and the CRC-32 of the type, length and payload
// (4 bytes). The first record is the header ('H'); then edits ('E': offset, removed length,
// the inserted bytes) and snapshots ('S': the whole text). A reader stops at the first record
// that is cut short, fails its checksum or makes no sense, so a damaged journal gives back a
// prefix of the edits, never a text that was not there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo {

inline constexpr BytesView kJournalMagic = "KELPOJ01";

// What the edits apply to: the document as it was loaded or last saved.
struct JournalHeader {
    std::uint32_t pid = 0;        // the process that writes the journal
    std::int64_t started_ms = 0;  // when it began, in ms since 1970
    Bytes path;                   // the document's file, absolute; empty for a new document
    std::uint8_t encoding = 0;    // the TextEncoding a save writes, as a number
    bool new_document = true;     // no file: the edits apply to the empty text
    // The file's identity as it was read (new_document false).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t file_size = 0;
    std::int64_t mtime_ns = 0;
    // The document's bytes the first edit applies to: their length and fast_hash.
    std::uint64_t base_size = 0;
    std::uint64_t base_hash = 0;
    friend bool operator==(const JournalHeader&, const JournalHeader&) = default;
};

enum class RecordKind : char { header = 'H', edit = 'E', snapshot = 'S' };

// An edit (bytes [offset, offset + removed) became inserted) or a snapshot (the whole text
// became inserted). inserted views the journal's bytes.
struct JournalRecord {
    RecordKind kind = RecordKind::edit;
    std::uint64_t offset = 0;
    std::uint64_t removed = 0;
    BytesView inserted;
};

// Appends the magic and the header record.
void append_journal_start(Bytes& out, const JournalHeader& header);
// Appends one edit record.
void append_edit(Bytes& out, std::uint64_t offset, std::uint64_t removed, BytesView inserted);
// The framing of a snapshot of text: what goes before the text, and after it. Written around
// the text itself, so a large text is never copied into the journal's buffer.
Bytes snapshot_head(BytesView text);
Bytes snapshot_tail(BytesView text);

enum class JournalDamage {
    none,       // every byte belongs to a whole record
    cut,        // the last record is cut short (a write that never finished)
    checksum,   // a record's checksum fails
    malformed,  // a record of an unknown type or with fields that cannot be
};

struct JournalContents {
    // nullopt when the magic or the header is missing or damaged: nothing can be replayed.
    std::optional<JournalHeader> header;
    std::vector<JournalRecord> records;  // the whole records after the header, in order
    std::size_t whole_bytes = 0;         // the length of the journal up to the last whole record
    std::size_t total_bytes = 0;
    JournalDamage damage = JournalDamage::none;
};

// Reads a journal's bytes; the records view data, which must outlive them. Never throws on
// any input.
JournalContents read_journal(BytesView data);

// CRC-32 (the polynomial of zlib and PNG), continued from crc.
std::uint32_t crc32(BytesView bytes, std::uint32_t crc = 0);

}  // namespace kelpo
