#include "text/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/encoding.h"
#include "text/file_descriptor.h"
#include "text/line_breaks.h"

namespace kelpo {

using file_detail::Descriptor;
using file_detail::fail;
using file_detail::stamp_of;

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

// head: the text's first bytes, which name a wide encoding that explains the zero.
[[noreturn]] void refuse_zero_byte(const std::string& name, std::size_t offset, BytesView head) {
    refuse_wide_encoding(head, name);
    throw FileError("Cannot open file \"" + name + "\". It holds a zero byte at offset " +
                    std::to_string(offset) + ", so it is not a text file.");
}

// Reads fd to its end into out, at most max_bytes; with stop_at_zero the first zero byte ends
// the read with the refusal. A regular file's size reserves the room at once.
Bytes read_bounded(int fd, const std::string& name, std::size_t max_bytes, bool stop_at_zero) {
    Bytes out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        if (size > max_bytes) throw CapacityError();
        // Room for the CR that normalising adds to each LF of a text with rows of 8 bytes
        // or more; pages never written cost nothing. No huge-page advice: where the kernel
        // compacts memory for it, the read stalls (up to 350 ms for 100 MB, against 90 ms).
        const std::size_t reserved = size + size / 8 + 64;
        out.reserve(reserved);
    }
    char buf[kChunk];
    while (true) {
        // Never more than one byte past the limit, so a stream is refused as soon as it is over.
        const std::size_t room = max_bytes - out.size();
        const std::size_t want = room < kChunk ? room + 1 : kChunk;
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot read file", name, errno);
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (stop_at_zero) {
            if (const auto* z = static_cast<const char*>(std::memchr(buf, 0, got))) {
                Bytes head = out.substr(0, 4);
                head.append(buf, std::min(got, 4 - head.size()));
                // UTF-16 is full of zero bytes: decode_text decides.
                if (!starts_with_utf16_mark(head)) refuse_zero_byte(name, out.size() + static_cast<std::size_t>(z - buf), head);
                stop_at_zero = false;
            }
        }
        if (got > room) throw CapacityError();
        out.append(buf, got);
    }
    return out;
}

Descriptor open_for_reading(const std::string& path, struct stat& st) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("Cannot open file", path, errno);
    if (::fstat(fd.get(), &st) != 0) fail("Cannot open file", path, errno);
    if (S_ISDIR(st.st_mode)) fail("Cannot open file", path, EISDIR);
    return fd;
}

Bytes normalised_within(Bytes raw, std::size_t max_bytes) {
    // Line breaks of UTF-16 are no bytes of their own: decode_text normalises after converting.
    if (starts_with_utf16_mark(raw)) return raw;
    Bytes text = normalize_line_breaks(std::move(raw));
    check_capacity(text.size(), max_bytes);
    return text;
}

}  // namespace

FileStamp file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return stamp_of(st);
}

Bytes read_descriptor(int fd, const std::string& name, std::size_t max_bytes) {
    return read_bounded(fd, name, max_bytes, false);
}

Bytes read_file_bytes(const std::string& path, std::size_t max_bytes) {
    struct stat st {};
    Descriptor fd = open_for_reading(path, st);
    return read_bounded(fd.get(), path, max_bytes, false);
}

Bytes read_text_bytes(const std::string& path, std::size_t max_bytes) {
    struct stat st {};
    Descriptor fd = open_for_reading(path, st);
    return read_bounded(fd.get(), path, max_bytes, true);
}

Bytes read_text_descriptor(int fd, const std::string& name, std::size_t max_bytes) {
    return read_bounded(fd, name, max_bytes, true);
}

Bytes load_text_bytes(Bytes raw, const std::string& name, std::size_t max_bytes) {
    check_capacity(raw.size(), max_bytes);
    if (starts_with_utf16_mark(raw)) return raw;
    if (const auto zero = find_zero_byte(raw)) refuse_zero_byte(name, *zero, raw);
    return normalised_within(std::move(raw), max_bytes);
}

Bytes load_text_descriptor(int fd, const std::string& name, std::size_t max_bytes) {
    return normalised_within(read_bounded(fd, name, max_bytes, true), max_bytes);
}

Bytes load_text_file(const std::string& path, std::size_t max_bytes, FileStamp* seen) {
    struct stat st {};
    Descriptor fd = open_for_reading(path, st);
    if (seen) *seen = stamp_of(st);
    return normalised_within(read_bounded(fd.get(), path, max_bytes, true), max_bytes);
}

void write_descriptor(int fd, BytesView bytes, const std::string& name) {
    if (!file_detail::write_all(fd, bytes)) fail("Cannot write file", name, errno);
}

namespace file_detail {

bool write_all(int fd, BytesView bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

FileStamp stamp_of(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.mtime_ns = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

}  // namespace file_detail

}  // namespace kelpo
