#include "text/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/bytes/line_breaks.h"
#include "text/encodings/encoding.h"
#include "text/files/file_descriptor.h"

namespace kelpo {

using file_detail::Descriptor;
using file_detail::fail;
using file_detail::refuse_zero_byte;
using file_detail::stamp_of;

void file_detail::refuse_zero_byte(const std::string& name, std::size_t offset, BytesView head) {
    refuse_wide_encoding(head, name);
    throw FileError(FileFailure::zero_byte, name, 0,
                    "Cannot open file \"" + name + "\". It holds a zero byte at offset " +
                        std::to_string(offset) + ", so it is not a text file.")
        .with_offset(offset);
}

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

// Reads fd to its end into out, at most max_bytes; with stop_at_zero the first zero byte ends
// the read with the refusal. A regular file's size reserves the room at once.
Bytes read_bounded(int fd, const std::string& name, std::size_t max_bytes, bool stop_at_zero,
                   FastHash* hash = nullptr) {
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
            fail(FileFailure::read, name, errno);
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (stop_at_zero) {
            if (const auto* z = static_cast<const char*>(std::memchr(buf, 0, got))) {
                Bytes head = out.substr(0, 4);
                head.append(buf, std::min(got, 4 - head.size()));
                // UTF-16 is full of zero bytes: decode_text decides.
                if (!starts_with_utf16_mark(head))
                    refuse_zero_byte(name, out.size() + static_cast<std::size_t>(z - buf), head);
                stop_at_zero = false;
            }
        }
        if (got > room) throw CapacityError();
        out.append(buf, got);
        if (hash) hash->add(BytesView(buf, got));
    }
    return out;
}

NotRegularFileError::Kind kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return NotRegularFileError::Kind::fifo;
    if (S_ISSOCK(mode)) return NotRegularFileError::Kind::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return NotRegularFileError::Kind::device;
    return NotRegularFileError::Kind::other;
}

void refuse_unless_regular(const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) fail(FileFailure::open, path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw NotRegularFileError(path, kind_of(st.st_mode));
}

Descriptor open_for_reading(const std::string& path, struct stat& st, FileKinds kinds = FileKinds::any) {
    if (kinds == FileKinds::regular) {
        // Told before opening: opening a socket fails, a FIFO without a writer blocks.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0) refuse_unless_regular(path, named);
    }
    // Non-blocking, so a FIFO swapped in after the check cannot hold the open either.
    const int flags = O_RDONLY | O_CLOEXEC | (kinds == FileKinds::regular ? O_NONBLOCK : 0);
    Descriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0) fail(FileFailure::open, path, errno);
    if (::fstat(fd.get(), &st) != 0) fail(FileFailure::open, path, errno);
    if (S_ISDIR(st.st_mode)) fail(FileFailure::open, path, EISDIR);
    if (kinds == FileKinds::regular) refuse_unless_regular(path, st);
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

NotRegularFileError::NotRegularFileError(const std::string& path, Kind kind)
    : FileError(FileFailure::open, path, 0, "Cannot open file \"" + path + "\". It is not a regular file."),
      m_kind(kind) {}

FileStamp file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return stamp_of(st);
}

FileStamp hashed_file_stamp(const std::string& path) {
    FileStamp stamp = file_stamp(path);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!stamp.exists || fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    FastHash hash;
    char buf[kChunk];
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return stamp;
        if (n == 0) break;
        hash.add(BytesView(buf, static_cast<std::size_t>(n)));
    }
    stamp.hash = hash.value();
    return stamp;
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

Bytes load_text_file(const std::string& path, std::size_t max_bytes, FileStamp* seen, FileKinds kinds) {
    struct stat st {};
    Descriptor fd = open_for_reading(path, st, kinds);
    FastHash hash;
    Bytes raw = read_bounded(fd.get(), path, max_bytes, true, S_ISREG(st.st_mode) ? &hash : nullptr);
    if (seen) {
        *seen = stamp_of(st);
        if (S_ISREG(st.st_mode)) seen->hash = hash.value();
    }
    return normalised_within(std::move(raw), max_bytes);
}

void write_descriptor(int fd, BytesView bytes, const std::string& name) {
    if (!file_detail::write_all(fd, bytes)) fail(FileFailure::write, name, errno);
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
