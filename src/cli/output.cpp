/*
 * Gathers result bytes in two layers: OutputRows joins neighbouring rows into spans, and Output
 * collects those into a buffer for standard output or a file. GBK bytes go directly to that
 * buffer, while other encodings wait in m_whole until they are converted. OutputRows must be
 * flushed before Output finishes, since its destructor passes nothing on.
 */
#include "cli/output.h"

#include <unistd.h>

namespace kelpo::cli {

namespace {

constexpr std::size_t kBuffer = std::size_t{1} << 20;

}  // namespace

Output::Output(std::optional<std::string> path, TextEncoding encoding, bool as_written)
    : m_path(std::move(path)), m_encoding(encoding) {
    if (as_written && encoding != TextEncoding::gbk) m_encoder = std::make_unique<TextEncoder>(encoding);
}

void Output::convert_held() {
    m_converted.clear();
    m_encoder->put(m_whole, m_converted);
    m_whole.clear();
    pass_on(m_converted);
}

void Output::send(BytesView bytes) {
    if (!m_path) {
        m_shown = m_shown || !bytes.empty();
        write_descriptor(STDOUT_FILENO, bytes, "standard output");
        return;
    }
    if (!m_file) m_file.emplace(*m_path);
    m_file->write(bytes);
}

void Output::write(BytesView bytes) {
    if (m_encoding != TextEncoding::gbk) {
        m_whole += bytes;
        if (m_encoder && m_whole.size() >= kBuffer) convert_held();
        return;
    }
    pass_on(bytes);
}

// What is held goes out before a piece that does not fit, to keep the order. With 900 KiB held, a
// 200 KiB piece sends the 900 and is then held itself; a 600 KiB piece follows them straight out,
// uncopied.
void Output::pass_on(BytesView bytes) {
    if (m_buffer.size() + bytes.size() <= kBuffer) {
        if (m_buffer.capacity() < kBuffer) m_buffer.reserve(kBuffer);
        m_buffer += bytes;
        return;
    }
    if (!m_buffer.empty()) {
        send(m_buffer);
        m_buffer.clear();
    }
    if (bytes.size() >= kBuffer / 2) send(bytes);
    else m_buffer += bytes;
}

void Output::finish() {
    if (m_encoder) {
        convert_held();
        m_converted.clear();
        m_encoder->finish(m_converted);
        pass_on(m_converted);
    } else if (m_encoding != TextEncoding::gbk) {
        const Bytes converted = encode_text(m_whole, m_encoding);
        m_whole = Bytes();
        pass_on(converted);
    }
    // A path without a file yet means an empty result: sending no bytes still creates the file, so
    // that commit replaces the old one with an empty one.
    if (!m_buffer.empty() || (m_path && !m_file)) send(m_buffer);
    m_buffer.clear();
    if (m_file) m_file->commit();
}

// Either the pending source bytes or the staged row bytes are empty: each kind passes the
// other on before it is added to.
void OutputRows::flush() {
    if (!m_pending.empty()) m_out.write(m_pending);
    m_pending = {};
    if (!m_row.empty()) m_out.write(m_row);
    m_row.clear();
}

// Source bytes are only viewed, so the source must live until the flush; other bytes are copied,
// and the caller may reuse them.
void OutputRows::append(BytesView bytes) {
    if (bytes.empty()) return;
    if (!in_source(bytes)) {
        stage();
        m_row += bytes;
        return;
    }
    if (!m_pending.empty() && bytes.data() == m_pending.data() + m_pending.size()) {
        m_pending = BytesView(m_pending.data(), m_pending.size() + bytes.size());
        return;
    }
    flush();
    m_pending = bytes;
}

void OutputRows::stage() {
    if (!m_pending.empty() || m_row.size() >= kBuffer) flush();
    if (m_row.capacity() < kBuffer) m_row.reserve(kBuffer);
}

// The caller fills the n bytes before its next call here, which may move or clear the row.
char* OutputRows::extend(std::size_t n) {
    stage();
    m_row.resize(m_row.size() + n);
    return m_row.data() + m_row.size() - n;
}

void OutputRows::end_row(bool) {
    if (!m_pending.empty()) {
        const char* end = m_pending.data() + m_pending.size();
        // A row at the end of the source, or one followed by a lone LF, fails this test and gets a
        // staged CR LF instead.
        if (end + 2 <= m_source.data() + m_source.size() && end[0] == '\r' && end[1] == '\n') {
            m_pending = BytesView(m_pending.data(), m_pending.size() + 2);
            return;
        }
    }
    stage();
    m_row += kCrLf;
}

}  // namespace kelpo::cli
