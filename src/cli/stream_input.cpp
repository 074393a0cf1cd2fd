#include "cli/stream_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/bytes/capacity.h"
#include "text/files/file_descriptor.h"
#include "text/files/text_file.h"

namespace kelpo::cli {

namespace {

// The bytes of s without a UTF-8 character cut at its end.
std::size_t complete_prefix(BytesView s) {
    const std::size_t n = s.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const unsigned char b = byte_at(s, n - k);
        if (b < 0x80) break;
        if (b >= 0xC0) {
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return length > k ? n - k : n;
        }
    }
    return n;
}

// Whether s holds a character of U+F780-U+F7FF (EF 9E or 9F, then a continuation byte).
bool holds_escape(BytesView s) {
    for (std::size_t i = s.find('\xEF'); i != BytesView::npos; i = s.find('\xEF', i + 1))
        if (i + 2 < s.size() && (byte_at(s, i + 1) == 0x9E || byte_at(s, i + 1) == 0x9F) &&
            (byte_at(s, i + 2) & 0xC0) == 0x80)
            return true;
    return false;
}

// Hands out another source's bytes, keeping a copy when given where.
class RecordingSource final : public ByteSource {
public:
    RecordingSource(ByteSource& from, Bytes* copy) : m_from(from), m_copy(copy) {}
    std::size_t read(char* buf, std::size_t n) override {
        const std::size_t got = m_from.read(buf, n);
        if (m_copy) m_copy->append(buf, got);
        return got;
    }

private:
    ByteSource& m_from;
    Bytes* m_copy;
};

// Every remaining byte of source appended to out.
void read_rest(ByteSource& source, Bytes& out) {
    constexpr std::size_t kRead = std::size_t{1} << 20;
    for (;;) {
        const std::size_t at = out.size();
        out.resize(at + kRead);
        const std::size_t got = source.read(out.data() + at, kRead);
        out.resize(at + got);
        if (got == 0) return;
    }
}

// Thrown past the decoder by the one refusal that decides nothing about UTF-8.
struct WideEncoding {
    EncodingError error;
};

}  // namespace

std::size_t stream_chunk_size() {
    if (const char* knob = std::getenv("KELPO_TEXT_CHUNK")) {
        const long n = std::strtol(knob, nullptr, 10);
        if (n > 0) return static_cast<std::size_t>(n);
    }
    return std::size_t{1} << 20;
}

Utf8Source::Utf8Source(ByteSource& raw, std::string name, std::size_t chunk)
    : m_raw(raw), m_name(std::move(name)), m_chunk(chunk) {}

bool Utf8Source::decode_more() {
    for (;;) {
        if (!m_eof) {
            const std::size_t at = m_in.size();
            m_in.resize(at + m_chunk);
            const std::size_t got = m_raw.read(m_in.data() + at, m_chunk);
            m_in.resize(at + got);
            m_eof = got == 0;
        }
        // The first bytes tell a wide encoding and the mark.
        if (m_first && m_in.size() < 4 && !m_eof) continue;
        if (m_in.empty()) {
            if (m_eof) return false;
            continue;
        }
        const std::size_t cut = m_eof ? m_in.size() : complete_prefix(m_in);
        if (cut == 0) continue;
        const BytesView piece = BytesView(m_in).substr(0, cut);
        std::size_t body = 0;
        if (m_first) {
            try {
                refuse_wide_encoding(m_in, m_name);
            } catch (const EncodingError& e) {
                throw WideEncoding{e};
            }
            m_bom = piece.starts_with(kUtf8Bom);
            if (m_bom) body = kUtf8Bom.size();
        }
        for (std::size_t i = body; i < piece.size() && !m_non_ascii; ++i)
            m_non_ascii = byte_at(piece, i) >= 0x80;
        m_escapes = m_escapes || holds_escape(piece);
        // Past the start a U+FEFF is a character, not a mark to drop: it follows a byte here.
        const bool guard = !m_first && piece.starts_with(kUtf8Bom);
        Bytes in;
        in.reserve(piece.size() + 1);
        if (guard) in += 'a';
        in += piece;
        DecodedText decoded = decode_text(std::move(in), EncodingChoice::utf8, m_name);
        m_out = std::move(decoded.text);
        if (guard) m_out.erase(0, 1);
        m_out_at = 0;
        m_first = false;
        m_in.erase(0, cut);
        if (!m_out.empty()) return true;
    }
}

std::size_t Utf8Source::read(char* buf, std::size_t n) {
    while (m_out_at == m_out.size())
        if (!decode_more()) return 0;
    const std::size_t k = std::min(n, m_out.size() - m_out_at);
    std::memcpy(buf, m_out.data() + m_out_at, k);
    m_out_at += k;
    return k;
}

StreamInput::StreamInput(const std::string& input, EncodingChoice choice)
    : m_name(input == "-" ? "standard input" : input), m_chunk(stream_chunk_size()) {
    if (input == "-") {
        m_fd = STDIN_FILENO;
    } else {
        m_fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) file_detail::fail(FileFailure::open, input, errno);
        m_own_fd = true;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) file_detail::fail(FileFailure::open, input, errno);
        if (S_ISDIR(st.st_mode)) file_detail::fail(FileFailure::open, input, EISDIR);
    }
    m_raw = std::make_unique<DescriptorSource>(m_fd, m_name, kMemoCapacity);
    decide(choice);
}

StreamInput::~StreamInput() {
    if (m_own_fd) ::close(m_fd);
}

// As decode_text decides, from one pass over the text that stops once a byte rules out
// UTF-8: a file is then read again from its start, a pipe goes on after the bytes kept.
void StreamInput::decide(EncodingChoice choice) {
    // UTF-16 and Big5 go through iconv whole, and so does any text after a UTF-16 mark:
    // decode_text alone tells UTF-16 from a GBK text that starts FF FE.
    Bytes peek(4, '\0');
    std::size_t peeked = 0;
    for (std::size_t got = 1; peeked < peek.size() && got > 0; peeked += got)
        got = m_raw->read(peek.data() + peeked, peek.size() - peeked);
    peek.resize(peeked);
    if (choice == EncodingChoice::utf16 || choice == EncodingChoice::big5 || starts_with_utf16_mark(peek)) {
        m_whole = std::move(peek);
        read_rest(*m_raw, *m_whole);
        return;
    }
    struct stat st {};
    const bool seekable = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (seekable && !m_raw->rewind()) file_detail::fail(FileFailure::read, m_name, errno);
    if (!seekable) m_peeked = std::make_unique<PrefixedSource>(std::move(peek), m_raw.get());
    ByteSource& first = m_peeked ? *m_peeked : static_cast<ByteSource&>(*m_raw);
    if (choice == EncodingChoice::gbk) {
        if (m_peeked) m_prefixed = std::move(m_peeked);
        open_reader();
        return;
    }
    RecordingSource recording(first, seekable ? nullptr : &m_head);
    Utf8Source probe(recording, m_name, m_chunk);
    bool utf8 = true;
    try {
        char buf[1 << 16];
        while (!probe.escapes() && probe.read(buf, sizeof buf) > 0) {
        }
    } catch (const WideEncoding& wide) {
        throw wide.error;
    } catch (const EncodingError&) {
        if (choice == EncodingChoice::utf8) throw;
        utf8 = false;
    }
    if (utf8 && choice == EncodingChoice::detect && !probe.non_ascii() &&
        probe.encoding() != TextEncoding::utf8_bom)
        utf8 = false;
    if (utf8) m_encoding = probe.encoding();
    if (utf8 && (probe.escapes() || !seekable)) {
        // Escapes are bytes only when every one of them may be; a pipe is not read twice.
        if (seekable && m_raw->rewind()) {
            m_whole.emplace();
        } else {
            m_whole = std::move(m_head);
            m_head = Bytes();
        }
        read_rest(*m_raw, *m_whole);
        return;
    }
    if (seekable) {
        if (!m_raw->rewind()) file_detail::fail(FileFailure::read, m_name, errno);
    } else {
        m_prefixed = std::make_unique<PrefixedSource>(std::move(m_head), m_raw.get());
    }
    open_reader();
}

void StreamInput::open_reader() {
    ByteSource* source = m_prefixed ? m_prefixed.get() : static_cast<ByteSource*>(m_raw.get());
    if (m_encoding != TextEncoding::gbk) {
        m_utf8 = std::make_unique<Utf8Source>(*source, m_name, m_chunk);
        source = m_utf8.get();
    }
    m_reader = std::make_unique<RowReader>(*source, m_chunk, kMemoCapacity);
}

bool StreamInput::again() {
    if (m_whole || m_prefixed || !m_raw->rewind()) return false;
    open_reader();
    return true;
}

}  // namespace kelpo::cli
