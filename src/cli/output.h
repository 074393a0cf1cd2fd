#pragma once
// Where the result of kelpo-text goes: every byte of it passes through one Output.

#include <memory>
#include <optional>
#include <string>

#include "text/bytes/row_writer.h"
#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

namespace kelpo::cli {

// Standard output, or FILE replaced whole as a save replaces it. The file is prepared at the
// first byte (or at finish for an empty result), so a run that stops before its output
// leaves it as it was. Small writes are gathered into large ones; large ones pass straight on.
// An encoding other than GBK converts the whole text at finish, so a text that encoding
// cannot hold is refused before any byte is written; or, as_written, a megabyte at a time
// (the chunked converter, which refuses a character U+F780-U+F7FF when it meets it; a file
// is then left as it was).
class Output {
public:
    explicit Output(std::optional<std::string> path, TextEncoding encoding = TextEncoding::gbk,
                    bool as_written = false);
    void write(BytesView bytes);
    // Whether any byte has reached standard output (a file's are not in place before finish).
    bool shown() const { return m_shown; }
    // All is written: flushed, and the file takes its place. Throws FileError, or
    // EncodingError with nothing written.
    void finish();

private:
    void send(BytesView bytes);
    void pass_on(BytesView bytes);
    void convert_held();

    std::optional<std::string> m_path;
    TextEncoding m_encoding;
    Bytes m_whole;                           // the text to convert, for an encoding other than GBK
    std::unique_ptr<TextEncoder> m_encoder;  // as written
    Bytes m_converted;
    std::optional<FileWriter> m_file;
    Bytes m_buffer;
    bool m_shown = false;
};

// Rows written as text to an Output. Row bytes that are spans of source, one right after the
// other (with the CR LF between them in source), go out as one piece without a copy, so the
// rows of a text that needs no change leave as the text itself.
class OutputRows final : public RowOutput {
public:
    OutputRows(Output& out, BytesView source) : m_out(out), m_source(source) {}
    ~OutputRows() override = default;
    void append(BytesView bytes) override;
    char* extend(std::size_t n) override;
    void end_row(bool soft = false) override;
    // Everything appended so far goes to the Output.
    void flush();

private:
    // Before bytes are staged: pending source bytes go first, a full stage too.
    void stage();
    bool in_source(BytesView bytes) const {
        return bytes.data() >= m_source.data() &&
               bytes.data() + bytes.size() <= m_source.data() + m_source.size();
    }

    Output& m_out;
    BytesView m_source;
    BytesView m_pending;  // source bytes not yet passed on
    Bytes m_row;          // bytes handed out by extend, not yet passed on
};

}  // namespace kelpo::cli
