#include "text/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "text/line_breaks.h"

namespace kelpo {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int err) {
    throw FileError(std::string(what) + " \"" + path + "\". " + std::strerror(err));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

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

std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path a save lands on: symbolic links followed to the file they name.
std::string resolve_links(const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0) fail("Cannot create file", path, errno);
        target.resize(static_cast<std::size_t>(n));
        p = (!target.empty() && target[0] == '/') ? target : parent_of(p) + "/" + target;
    }
    fail("Cannot create file", path, ELOOP);
}

bool may_write(const struct stat& st, const std::string& path) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(path.c_str(), W_OK) == 0;
}

void write_in_place(const std::string& shown, const std::string& path, BytesView bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) fail("Cannot create file", shown, errno);
    if (!write_all(fd.get(), bytes)) fail("Cannot write file", shown, errno);
    if (::close(fd.release()) != 0) fail("Cannot write file", shown, errno);
}

}  // namespace

Bytes read_descriptor(int fd, const std::string& name) {
    Bytes out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot read file", name, errno);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

Bytes read_file_bytes(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("Cannot open file", path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail("Cannot open file", path, errno);
    if (S_ISDIR(st.st_mode)) fail("Cannot open file", path, EISDIR);
    return read_descriptor(fd.get(), path);
}

Bytes load_text_bytes(Bytes raw, const std::string& name, std::size_t max_bytes) {
    if (raw.size() > max_bytes) throw CapacityError();
    if (const auto zero = find_zero_byte(raw))
        throw FileError("Cannot open file \"" + name + "\". It holds a zero byte at offset " +
                        std::to_string(*zero) + ", so it is not a text file.");
    Bytes text = normalize_line_breaks(std::move(raw));
    if (text.size() > max_bytes) throw CapacityError();
    return text;
}

Bytes load_text_file(const std::string& path, std::size_t max_bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) > max_bytes)
        throw CapacityError();
    return load_text_bytes(read_file_bytes(path), path, max_bytes);
}

void save_file_atomic(const std::string& path, BytesView bytes) {
    const std::string target = resolve_links(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) fail("Cannot create file", path, EISDIR);
        if (!S_ISREG(old.st_mode)) return write_in_place(path, target, bytes);
        if (!may_write(old, target)) fail("Cannot create file", path, EACCES);
    }

    const std::string dir = parent_of(target);
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device rd;
    std::string temp;
    int raw_fd = -1;
    for (int attempt = 0; attempt < 100 && raw_fd < 0; ++attempt) {
        temp = dir + "/." + name + ".kelpo-" + std::to_string(::getpid()) + "-" +
               std::to_string(rd() % 1000000);
        raw_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw_fd < 0 && errno != EEXIST) fail("Cannot create file", path, errno);
    }
    if (raw_fd < 0) fail("Cannot create file", path, EEXIST);
    Descriptor fd(raw_fd);

    auto abandon = [&](int err) {
        ::unlink(temp.c_str());
        fail("Cannot write file", path, err);
    };
    if (!write_all(fd.get(), bytes)) abandon(errno);
    if (exists) {
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            // Not the owner's to give away: the copy keeps ours, as any editor's would.
        }
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) abandon(errno);
    }
    if (::fsync(fd.get()) != 0) abandon(errno);
    if (::close(fd.release()) != 0) abandon(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) abandon(errno);

    Descriptor dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
}

void write_descriptor(int fd, BytesView bytes, const std::string& name) {
    if (!write_all(fd, bytes)) fail("Cannot write file", name, errno);
}

}  // namespace kelpo
