#pragma once
// A text read a chunk at a time, for commands that work one row after the other: the rules of
// load_text_file (no zero byte, at most the capacity) applied as the bytes come, the rows of
// the normalised text handed out whole, however long.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "text/bytes/bytes.h"

namespace kelpo {

// Where the bytes of a text come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into buf; 0 only at the end.
    virtual std::size_t read(char* buf, std::size_t n) = 0;
};

// The bytes of an open descriptor, refused as read_text_descriptor refuses them: FileError
// naming the offset at the first zero byte, CapacityError once more than max_bytes have come
// (a regular file larger than that before any byte is read).
class DescriptorSource final : public ByteSource {
public:
    DescriptorSource(int fd, std::string name, std::size_t max_bytes);
    std::size_t read(char* buf, std::size_t n) override;
    // Reads again from where the source began in a regular file; false for any other.
    bool rewind();

private:
    int m_fd;
    std::string m_name;
    std::size_t m_max;
    std::size_t m_offset = 0;  // bytes handed out since the start
    off_t m_start = -1;        // where a regular file was when the source began
    Bytes m_head;              // the first four bytes: a wide encoding explains a zero byte
};

// Bytes held in memory, then those of another source.
class PrefixedSource final : public ByteSource {
public:
    PrefixedSource(Bytes prefix, ByteSource* rest) : m_prefix(std::move(prefix)), m_rest(rest) {}
    std::size_t read(char* buf, std::size_t n) override;

private:
    Bytes m_prefix;
    std::size_t m_at = 0;
    ByteSource* m_rest;  // none: the prefix is all
};

// The rows of normalize_line_breaks(text) for the text source gives: each row whole, and
// whether a break (CR LF in the normalised text) ends it. The last row has none, and is empty
// when the text ends with a break, so the rows are those of a ByteLines of the text. Rows are
// found in chunks of `chunk` bytes; the one row that runs past a chunk is carried over, and
// the buffer grows for a row longer than a chunk. A normalised text of more than max_bytes
// throws CapacityError as soon as its rows pass that size.
class RowReader {
public:
    RowReader(ByteSource& source, std::size_t chunk, std::size_t max_bytes);
    // The next row, valid until the next call; false after the last one.
    bool next(BytesView& row, bool& broken);
    // Instead of rows: the next bytes of the normalised text, valid until the next call (as
    // read, up to a lone break; then its CR LF); false at the end.
    bool next_piece(BytesView& piece);

private:
    // More bytes after the current row: false at the end of the text.
    bool fill();
    BytesView take(std::size_t end, std::size_t break_length);
    // Whether the CR or LF at i of the bytes read is a lone break, which the next bytes may
    // still decide (then nullopt).
    std::optional<bool> lone_break(std::size_t i) const;
    void count(std::size_t bytes);
    // The first CR or LF at or after i that is a lone break or not decided yet; m_end when
    // there is none.
    std::size_t next_lone_break(std::size_t i) const;

    ByteSource& m_source;
    std::size_t m_chunk;
    std::size_t m_max;
    std::size_t m_text_size = 0;  // bytes of the normalised text handed out
    Bytes m_buf;
    std::size_t m_pos = 0;   // the current row starts here
    std::size_t m_end = 0;   // bytes read into m_buf
    std::size_t m_scan = 0;  // no break starts in [m_pos, m_scan)
    bool m_eof = false;
    bool m_done = false;
    bool m_lone_next = false;  // next_piece: a lone break at m_pos comes next
};

}  // namespace kelpo
