// The save half of text_file: replacing a file so that no crash can leave it half-written.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
        if (n < 0) fail(FileFailure::create, path, errno);
        target.resize(static_cast<std::size_t>(n));
        p = (!target.empty() && target[0] == '/') ? target : parent_of(p) + "/" + target;
    }
    fail(FileFailure::create, path, ELOOP);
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

FileStamp stamp_of_descriptor(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stamp_of(st) : FileStamp{};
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

FileWriter::FileWriter(const std::string& path) : m_shown(path) {
    struct stat given {};
    if (::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode)) {
        if (S_ISDIR(given.st_mode)) fail(FileFailure::create, path, EISDIR);
        // A device or a pipe is written in place as given.
        m_fd.reset(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (m_fd.get() < 0) fail(FileFailure::create, path, errno);
        m_kind = Kind::in_place;
        return;
    }
    m_target = resolve_links(path);
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists) {
        if (!may_write(old, m_target)) fail(FileFailure::create, path, EACCES);
        if (old.st_nlink > 1) {
            open_linked();
            return;
        }
        m_old_mode = old.st_mode & 07777;
        m_old_uid = old.st_uid;
        m_old_gid = old.st_gid;
        m_had_old = true;
    }
    remove_stale_temporaries(parent_of(m_target));
    open_replacement();
}

// A file with several names keeps its inode: every name shows the new bytes. The old bytes
// wait in a flushed copy beside it until the new ones are on disk.
void FileWriter::open_linked() {
    m_kind = Kind::linked;
    m_fd.reset(::open(m_target.c_str(), O_RDWR | O_CLOEXEC));
    if (m_fd.get() < 0) fail(FileFailure::create, m_shown, errno);
    const std::string dir = parent_of(m_target);
    for (int attempt = 0; attempt < 100 && m_copy_fd.get() < 0; ++attempt) {
        m_copy = hidden_name(dir, name_of(m_target), kCopyMark);
        m_copy_fd.reset(::open(m_copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (m_copy_fd.get() < 0 && errno != EEXIST) fail(FileFailure::create, m_shown, errno);
    }
    if (m_copy_fd.get() < 0) {
        m_copy.clear();
        fail(FileFailure::create, m_shown, EEXIST);
    }
    if (!copy_contents(m_fd.get(), m_copy_fd.get())) {
        const int err = errno;
        ::unlink(m_copy.c_str());
        m_copy.clear();
        fail(FileFailure::write, m_shown, err);
    }
    sync_folder(dir);
    if (::lseek(m_fd.get(), 0, SEEK_SET) != 0) fail_linked(errno);
}

// The new bytes in a file of their own, named only when whole, renamed over the target.
void FileWriter::open_replacement() {
    m_kind = Kind::replace;
    const std::string dir = parent_of(m_target);
    m_fd.reset(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (m_fd.get() >= 0) return;
    // Refused by the file system, not for the folder: a named file instead.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        fail(FileFailure::create, m_shown, errno);
    for (int attempt = 0; attempt < 100 && m_fd.get() < 0; ++attempt) {
        m_temp = hidden_name(dir, name_of(m_target), kTempMark);
        m_fd.reset(::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (m_fd.get() < 0 && errno != EEXIST) {
            const int err = errno;
            m_temp.clear();
            fail(FileFailure::create, m_shown, err);
        }
    }
    if (m_fd.get() < 0) {
        m_temp.clear();
        fail(FileFailure::create, m_shown, EEXIST);
    }
}

// The old bytes go back from the copy beside the file; the copy stays only when that fails.
void FileWriter::fail_linked(int err) {
    m_done = true;
    if (!copy_contents(m_copy_fd.get(), m_fd.get()))
        throw FileError(FileFailure::copy_kept, m_shown, err,
                        "Cannot write file \"" + m_shown + "\". " + std::strerror(err) +
                            " Its old text is kept in \"" + m_copy + "\".")
            .with_copy(m_copy);
    ::unlink(m_copy.c_str());
    fail(FileFailure::write, m_shown, err);
}

void FileWriter::abandon(int err) {
    m_done = true;
    if (m_kind == Kind::linked) fail_linked(err);
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    fail(FileFailure::write, m_shown, err);
}

FileWriter::~FileWriter() {
    if (m_done) return;
    try {
        abandon(ECANCELED);
    } catch (const FileError&) {
        // Unfinished on purpose: the old bytes are back, nothing to tell.
    }
}

void FileWriter::write(BytesView bytes) {
    if (!write_all(m_fd.get(), bytes)) abandon(errno);
    m_written += bytes.size();
}

FileStamp FileWriter::commit() {
    if (m_kind == Kind::in_place) {
        m_done = true;
        const FileStamp stamp = stamp_of_descriptor(m_fd.get());
        if (::close(m_fd.release()) != 0) fail(FileFailure::write, m_shown, errno);
        return stamp;
    }
    if (m_kind == Kind::linked) {
        if (::ftruncate(m_fd.get(), static_cast<off_t>(m_written)) != 0 || ::fsync(m_fd.get()) != 0)
            fail_linked(errno);
        m_done = true;
        const FileStamp stamp = stamp_of_descriptor(m_fd.get());
        ::unlink(m_copy.c_str());
        sync_folder(parent_of(m_target));
        return stamp;
    }
    const int fd = m_fd.get();
    if (m_had_old) {
        if (::fchown(fd, m_old_uid, m_old_gid) != 0) {
            // Not the owner's to give away: the copy keeps ours, as any editor's would.
        }
        if (::fchmod(fd, m_old_mode) != 0) abandon(errno);
    }
    if (::fsync(fd) != 0) abandon(errno);
    const std::string dir = parent_of(m_target);
    if (m_temp.empty()) {
        // Whole and on disk: now it may have a name, for the moment the rename takes.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100 && m_temp.empty(); ++attempt) {
            m_temp = hidden_name(dir, name_of(m_target), kTempMark);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const int err = errno;
            m_temp.clear();
            if (err != EEXIST) abandon(err);
        }
        if (m_temp.empty()) abandon(EEXIST);
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) abandon(errno);
    m_done = true;
    const FileStamp stamp = stamp_of_descriptor(fd);
    if (::close(m_fd.release()) != 0) fail(FileFailure::write, m_shown, errno);
    sync_folder(dir);
    return stamp;
}

FileStamp save_file_atomic(const std::string& path, BytesView bytes) {
    FileWriter writer(path);
    writer.write(bytes);
    return writer.commit();
}

}  // namespace kelpo
