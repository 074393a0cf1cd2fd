#include "text/files/text_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/bytes/capacity.h"
#include "text/bytes/line_breaks.h"
#include "text/encodings/encoding.h"
#include "text/files/file_descriptor.h"
#include "text/files/text_file.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpo {

namespace {

// Bit k set when byte k of the 64 from p + i is a CR or LF that normalising turns into CR LF,
// given where the CR and LF bytes are; reads p[i - 1] and p[i + 64, i + 66).
inline std::uint64_t lone_of(const char* p, std::size_t i, std::uint64_t cr, std::uint64_t lf) {
    const auto is = [p](std::size_t k, char c) { return static_cast<std::uint64_t>(p[k] == c); };
    const std::uint64_t cr_next = cr >> 1 | is(i + 64, '\r') << 63;
    const std::uint64_t lf_next = lf >> 1 | is(i + 64, '\n') << 63;
    const std::uint64_t lf_after_next = lf >> 2 | is(i + 64, '\n') << 62 | is(i + 65, '\n') << 63;
    const std::uint64_t cr_before = cr << 1 | is(i - 1, '\r');
    return (cr & ~lf_next) | (lf & ~cr_before & ~(cr_next & lf_after_next));
}

// The first lone break in 64-byte blocks from i while i + 66 <= end (reading p[i - 1] too), or
// where the blocks stop.
std::size_t first_lone_plain(const char* p, std::size_t i, std::size_t end) {
    for (; i + 66 <= end; i += 64) {
        std::uint64_t cr = 0, lf = 0;
#if defined(__SSE2__)
        const __m128i vcr = _mm_set1_epi8('\r'), vlf = _mm_set1_epi8('\n');
        for (int k = 0; k < 4; ++k) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
            cr |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, vcr)))} << (16 * k);
            lf |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, vlf)))} << (16 * k);
        }
#else
        for (std::size_t k = 0; k < 64; ++k) {
            cr |= std::uint64_t{p[i + k] == '\r'} << k;
            lf |= std::uint64_t{p[i + k] == '\n'} << k;
        }
#endif
        if (!(cr | lf)) continue;
        if (const std::uint64_t lone = lone_of(p, i, cr, lf))
            return i + static_cast<std::size_t>(__builtin_ctzll(lone));
    }
    return i;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t first_lone_avx2(const char* p, std::size_t i, std::size_t end) {
    const __m256i vcr = _mm256_set1_epi8('\r'), vlf = _mm256_set1_epi8('\n');
    for (; i + 66 <= end; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const auto cr_a = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, vcr)));
        const auto cr_b = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, vcr)));
        const auto lf_a = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, vlf)));
        const auto lf_b = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, vlf)));
        const std::uint64_t cr = cr_a | std::uint64_t{cr_b} << 32, lf = lf_a | std::uint64_t{lf_b} << 32;
        if (!(cr | lf)) continue;
        if (const std::uint64_t lone = lone_of(p, i, cr, lf))
            return i + static_cast<std::size_t>(__builtin_ctzll(lone));
    }
    return i;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

std::size_t first_lone_in_blocks(const char* p, std::size_t i, std::size_t end) {
#if defined(__x86_64__)
    if (kHasAvx2) return first_lone_avx2(p, i, end);
#endif
    return first_lone_plain(p, i, end);
}

}  // namespace

DescriptorSource::DescriptorSource(int fd, std::string name, std::size_t max_bytes)
    : m_fd(fd), m_name(std::move(name)), m_max(max_bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    m_start = ::lseek(fd, 0, SEEK_CUR);
    if (st.st_size - std::max<off_t>(m_start, 0) > static_cast<off_t>(max_bytes)) throw CapacityError();
}

std::size_t DescriptorSource::read(char* buf, std::size_t n) {
    // Never more than one byte past the limit, so a stream is refused as soon as it is over.
    const std::size_t room = m_max - std::min(m_max, m_offset);
    const std::size_t want = std::min(n, room + 1);
    ssize_t got;
    do {
        got = ::read(m_fd, buf, want);
    } while (got < 0 && errno == EINTR);
    if (got < 0) file_detail::fail(FileFailure::read, m_name, errno);
    const auto size = static_cast<std::size_t>(got);
    if (m_head.size() < 4) m_head.append(buf, std::min(size, 4 - m_head.size()));
    // UTF-16 is full of zero bytes: decode_text decides.
    if (const auto* z = static_cast<const char*>(std::memchr(buf, 0, size));
        z && !starts_with_utf16_mark(m_head))
        file_detail::refuse_zero_byte(m_name, m_offset + static_cast<std::size_t>(z - buf), m_head);
    if (size > room) throw CapacityError();
    m_offset += size;
    return size;
}

bool DescriptorSource::rewind() {
    if (m_start < 0 || ::lseek(m_fd, m_start, SEEK_SET) != m_start) return false;
    m_offset = 0;
    return true;
}

std::size_t PrefixedSource::read(char* buf, std::size_t n) {
    if (m_at < m_prefix.size()) {
        const std::size_t k = std::min(n, m_prefix.size() - m_at);
        std::memcpy(buf, m_prefix.data() + m_at, k);
        m_at += k;
        if (m_at == m_prefix.size()) m_prefix = Bytes();
        return k;
    }
    return m_rest ? m_rest->read(buf, n) : 0;
}

RowReader::RowReader(ByteSource& source, std::size_t chunk, std::size_t max_bytes)
    : m_source(source), m_chunk(std::max<std::size_t>(chunk, 1)), m_max(max_bytes) {
    m_buf.resize(m_chunk);
}

bool RowReader::fill() {
    if (m_eof) return false;
    if (m_pos > 0) {  // the current row moves to the front
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_scan -= m_pos;
        m_pos = 0;
    }
    if (m_buf.size() - m_end < m_chunk) m_buf.resize(std::max(m_buf.size() * 2, m_end + m_chunk));
    const std::size_t got = m_source.read(m_buf.data() + m_end, m_chunk);
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += got;
    return true;
}

void RowReader::count(std::size_t bytes) {
    m_text_size += bytes;
    if (m_text_size > m_max) throw CapacityError();
}

BytesView RowReader::take(std::size_t end, std::size_t break_length) {
    const BytesView row(m_buf.data() + m_pos, end - m_pos);
    count(row.size() + (break_length ? 2 : 0));
    m_pos = m_scan = end + break_length;
    return row;
}

std::optional<bool> RowReader::lone_break(std::size_t i) const {
    const char* t = m_buf.data();
    const std::size_t ahead = m_end - i - 1;
    if (t[i] == '\r') {
        if (ahead >= 1) return t[i + 1] != '\n';
        return m_eof ? std::optional<bool>(true) : std::nullopt;
    }
    // An LF right before CR LF is a byte of its row: the column scramble's length marker. An
    // LF after a CR was taken with it.
    if (i > m_pos && t[i - 1] == '\r') return false;
    if (ahead >= 2) return !(t[i + 1] == '\r' && t[i + 2] == '\n');
    if (ahead == 1 && t[i + 1] != '\r') return true;
    return m_eof ? std::optional<bool>(true) : std::nullopt;
}

std::size_t RowReader::next_lone_break(std::size_t i) const {
    const char* p = m_buf.data();
    // A byte before m_pos is a CR only when it stood alone, so no LF after it is its pair.
    if (i == m_pos && i < m_end && (p[i] == '\r' || p[i] == '\n')) {
        const std::optional<bool> lone = lone_break(i);
        if (!lone || *lone) return i;
        i += p[i] == '\r' ? 2 : 1;
    }
    // Up to the last 66 bytes, 64 at a time; a break found there is lone, the rest decides
    // below.
    i = std::max(i, m_pos + 1);
    if (i + 66 <= m_end) {
        i = first_lone_in_blocks(p, i, m_end);
        if (i + 66 <= m_end) return i;
    }
    for (i = find_cr_or_lf(BytesView(p, m_end), i); i < m_end; i = find_cr_or_lf(BytesView(p, m_end), i)) {
        const std::optional<bool> lone = lone_break(i);
        if (!lone || *lone) return i;
        i += p[i] == '\r' ? 2 : 1;  // CR LF, or an LF kept in its row
    }
    return m_end;
}

bool RowReader::next_piece(BytesView& piece) {
    if (m_done) return false;
    if (m_lone_next) {
        m_lone_next = false;
        count(2);
        ++m_pos;
        m_scan = m_pos;
        piece = kCrLf;
        return true;
    }
    for (;;) {
        const BytesView t(m_buf.data(), m_end);
        const std::size_t i = next_lone_break(std::max(m_pos, m_scan));
        const std::optional<bool> lone = i < m_end ? lone_break(i) : std::nullopt;
        m_scan = i;
        const bool undecided = i < m_end && !lone;
        if (i < m_end && lone && *lone) m_lone_next = true;
        if (i > m_pos) {
            piece = BytesView(m_buf.data() + m_pos, i - m_pos);
            count(piece.size());
            m_pos = i;
            return true;
        }
        if (m_lone_next) return next_piece(piece);
        if (!fill()) {
            if (undecided) continue;  // the end decides it
            m_done = true;
            return false;
        }
    }
}

bool RowReader::next(BytesView& row, bool& broken) {
    if (m_done) return false;
    for (;;) {
        const BytesView t(m_buf.data(), m_end);
        const std::size_t i = find_cr_or_lf(t, std::max(m_pos, m_scan));
        if (i == m_end) {
            m_scan = m_end;
            if (fill()) continue;
            row = take(m_end, 0);
            broken = false;
            m_done = true;
            return true;
        }
        // Which break this is depends on up to two bytes after it.
        const std::size_t ahead = m_end - i - 1;
        if (ahead < 2 && !m_eof) {
            const bool decided = t[i] == '\r' ? ahead >= 1 : ahead >= 1 && t[i + 1] != '\r';
            if (!decided) {
                m_scan = i;
                fill();
                continue;
            }
        }
        if (t[i] == '\r') {
            row = take(i, ahead >= 1 && t[i + 1] == '\n' ? 2 : 1);
            broken = true;
            return true;
        }
        // An LF right before CR LF is a byte of its row: the column scramble's length marker.
        if (ahead >= 2 && t[i + 1] == '\r' && t[i + 2] == '\n') {
            m_scan = i + 1;
            continue;
        }
        row = take(i, 1);
        broken = true;
        return true;
    }
}

}  // namespace kelpo
