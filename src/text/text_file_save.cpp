// The save half of text_file: replacing a file so that no crash can leave it half-written.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "text/file_descriptor.h"
#include "text/text_file.h"

namespace kelpo {

using file_detail::Descriptor;
using file_detail::fail;
using file_detail::stamp_of;
using file_detail::write_all;

namespace {

constexpr const char* kTempMark = ".kelpo-";
constexpr const char* kCopyMark = ".kelpo-copy-";

std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

void sync_folder(const std::string& dir) {
    Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// "DIR/.NAME<mark>PID-RAND": hidden, and telling which process made it.
std::string hidden_name(const std::string& dir, const std::string& name, const char* mark) {
    static std::random_device rd;
    return dir + "/." + name + mark + std::to_string(::getpid()) + "-" +
           std::to_string(rd() % 1000000);
}

// The process id in a name of our temporary pattern ".NAME.kelpo-PID-RAND", or 0.
pid_t temporary_owner(const std::string& entry) {
    if (entry.size() < 2 || entry[0] != '.') return 0;
    const auto mark = entry.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string tail = entry.substr(mark + std::char_traits<char>::length(kTempMark));
    const auto dash = tail.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == tail.size()) return 0;
    if (tail.find_first_not_of("0123456789-") != std::string::npos) return 0;
    if (tail.find('-', dash + 1) != std::string::npos || dash > 9) return 0;
    return static_cast<pid_t>(std::stol(tail.substr(0, dash)));
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

FileStamp write_in_place(const std::string& path, BytesView bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) fail("Cannot create file", path, errno);
    if (!write_all(fd.get(), bytes)) fail("Cannot write file", path, errno);
    struct stat st {};
    const FileStamp stamp = ::fstat(fd.get(), &st) == 0 ? stamp_of(st) : FileStamp{};
    if (::close(fd.release()) != 0) fail("Cannot write file", path, errno);
    return stamp;
}

// Copies all of from (read from its start) to to (written from its start, cut to length).
bool copy_contents(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return false;
    char buf[1 << 16];
    off_t total = 0;
    while (true) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        if (!write_all(to, BytesView(buf, static_cast<std::size_t>(n)))) return false;
        total += n;
    }
    return ::ftruncate(to, total) == 0 && ::fsync(to) == 0;
}

// A file with several names keeps its inode: every name shows the new bytes. The old bytes
// wait in a flushed copy beside it until the new ones are on disk.
FileStamp rewrite_linked(const std::string& shown, const std::string& target, BytesView bytes) {
    Descriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) fail("Cannot create file", shown, errno);
    const std::string dir = parent_of(target);
    std::string copy;
    Descriptor copy_fd;
    for (int attempt = 0; attempt < 100 && copy_fd.get() < 0; ++attempt) {
        copy = hidden_name(dir, name_of(target), kCopyMark);
        copy_fd.reset(::open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (copy_fd.get() < 0 && errno != EEXIST) fail("Cannot create file", shown, errno);
    }
    if (copy_fd.get() < 0) fail("Cannot create file", shown, EEXIST);
    if (!copy_contents(fd.get(), copy_fd.get())) {
        const int err = errno;
        ::unlink(copy.c_str());
        fail("Cannot write file", shown, err);
    }
    sync_folder(dir);

    if (::lseek(fd.get(), 0, SEEK_SET) != 0 || !write_all(fd.get(), bytes) ||
        ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.get()) != 0) {
        const int err = errno;
        if (!copy_contents(copy_fd.get(), fd.get()))
            throw FileError("Cannot write file \"" + shown + "\". " + std::strerror(err) +
                            " Its old text is kept in \"" + copy + "\".");
        ::unlink(copy.c_str());
        fail("Cannot write file", shown, err);
    }
    struct stat st {};
    const FileStamp stamp = ::fstat(fd.get(), &st) == 0 ? stamp_of(st) : FileStamp{};
    ::unlink(copy.c_str());
    sync_folder(dir);
    return stamp;
}

// The new bytes in a file of their own, named only when whole, renamed over the target.
FileStamp replace_file(const std::string& shown, const std::string& target, const struct stat* old,
                       BytesView bytes) {
    const std::string dir = parent_of(target);
    const std::string name = name_of(target);
    std::string temp;  // the name the new file has; empty while it has none
    Descriptor fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        // Refused by the file system, not for the folder: a named file instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail("Cannot create file", shown, errno);
        for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
            temp = hidden_name(dir, name, kTempMark);
            fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd.get() < 0 && errno != EEXIST) fail("Cannot create file", shown, errno);
        }
        if (fd.get() < 0) fail("Cannot create file", shown, EEXIST);
    }
    auto abandon = [&](int err) {
        if (!temp.empty()) ::unlink(temp.c_str());
        fail("Cannot write file", shown, err);
    };
    if (!write_all(fd.get(), bytes)) abandon(errno);
    if (old) {
        if (::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
            // Not the owner's to give away: the copy keeps ours, as any editor's would.
        }
        if (::fchmod(fd.get(), old->st_mode & 07777) != 0) abandon(errno);
    }
    if (::fsync(fd.get()) != 0) abandon(errno);
    if (temp.empty()) {
        // Whole and on disk: now it may have a name, for the moment the rename takes.
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
            temp = hidden_name(dir, name, kTempMark);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const int err = errno;
            temp.clear();
            if (err != EEXIST) fail("Cannot create file", shown, err);
        }
        if (temp.empty()) fail("Cannot create file", shown, EEXIST);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) abandon(errno);
    struct stat st {};
    const FileStamp stamp = ::fstat(fd.get(), &st) == 0 ? stamp_of(st) : FileStamp{};
    if (::close(fd.release()) != 0) fail("Cannot write file", shown, errno);
    sync_folder(dir);
    return stamp;
}

}  // namespace

std::size_t remove_stale_temporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    std::size_t removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        const pid_t owner = temporary_owner(entry);
        if (owner <= 0 || owner == ::getpid() || !process_gone(owner)) continue;
        const std::string path = dir + "/" + entry;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::geteuid() != 0 && st.st_uid != ::geteuid()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

FileStamp save_file_atomic(const std::string& path, BytesView bytes) {
    struct stat given {};
    if (::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode)) {
        if (S_ISDIR(given.st_mode)) fail("Cannot create file", path, EISDIR);
        return write_in_place(path, bytes);
    }
    const std::string target = resolve_links(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!may_write(old, target)) fail("Cannot create file", path, EACCES);
        if (old.st_nlink > 1) return rewrite_linked(path, target, bytes);
    }
    remove_stale_temporaries(parent_of(target));
    return replace_file(path, target, exists ? &old : nullptr, bytes);
}

}  // namespace kelpo
