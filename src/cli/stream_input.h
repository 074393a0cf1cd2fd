#pragma once
// The input of a verb that streams: read in chunks, decoded from its encoding as it comes,
// handed out as the rows (or the bytes) of the normalised text.

#include <memory>
#include <optional>
#include <string>

#include "text/encodings/encoding.h"
#include "text/files/text_stream.h"

namespace kelpo::cli {

// The chunk size streamed runs read with: 1 MiB, or KELPO_TEXT_CHUNK bytes (a test knob that
// cuts rows, breaks and characters at every place).
std::size_t stream_chunk_size();

// UTF-8 from another source as the document's GB18030 bytes, as decode_text turns them (for
// a text holding no U+F780-U+F7FF, whose reading depends on the whole text): a character cut
// at a chunk's end waits for the next. Throws EncodingError as decode_text does with utf8.
class Utf8Source final : public ByteSource {
public:
    Utf8Source(ByteSource& raw, std::string name, std::size_t chunk);
    std::size_t read(char* buf, std::size_t n) override;
    // The text so far held a byte of 0x80 or more (after the mark), or a character of
    // U+F780-U+F7FF.
    bool non_ascii() const { return m_non_ascii; }
    bool escapes() const { return m_escapes; }
    TextEncoding encoding() const { return m_bom ? TextEncoding::utf8_bom : TextEncoding::utf8; }

private:
    bool decode_more();

    ByteSource& m_raw;
    std::string m_name;
    std::size_t m_chunk;
    Bytes m_in;   // raw bytes not yet decoded: a cut character, or the first few
    Bytes m_out;  // decoded, not yet handed out
    std::size_t m_out_at = 0;
    bool m_first = true;
    bool m_eof = false;
    bool m_bom = false;
    bool m_non_ascii = false;
    bool m_escapes = false;
};

// The input named on the command line ("-": standard input), its encoding found as
// decode_text finds it. A text whose reading needs the whole of it (UTF-8 from a pipe, or
// holding U+F780-U+F7FF, UTF-16 or Big5, any text after a UTF-16 mark) is read whole
// instead: then whole() holds its bytes as read.
class StreamInput {
public:
    // Throws FileError, EncodingError, CapacityError.
    StreamInput(const std::string& input, EncodingChoice choice);
    ~StreamInput();
    TextEncoding encoding() const { return m_encoding; }
    std::optional<Bytes>& whole() { return m_whole; }
    // The rows of the normalised text, from the start.
    RowReader& reader() { return *m_reader; }
    // Starts reading again from the start; false when the input cannot be read twice.
    bool again();

private:
    void decide(EncodingChoice choice);
    void open_reader();

    std::string m_name;
    int m_fd = 0;
    bool m_own_fd = false;
    std::size_t m_chunk;
    std::unique_ptr<DescriptorSource> m_raw;
    std::unique_ptr<ByteSource> m_prefixed;
    std::unique_ptr<Utf8Source> m_utf8;
    std::unique_ptr<RowReader> m_reader;
    std::unique_ptr<PrefixedSource> m_peeked;  // a pipe's first bytes, read to find a mark
    Bytes m_head;                              // a pipe's bytes read while its encoding was decided
    TextEncoding m_encoding = TextEncoding::gbk;
    std::optional<Bytes> m_whole;
};

}  // namespace kelpo::cli
