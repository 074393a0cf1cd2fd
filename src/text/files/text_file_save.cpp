// The save half of text_file: replacing a file so that no crash can leave it half-written.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <algorithm>

#include "text/files/file_descriptor.h"
#include "text/files/text_file.h"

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
    return dir + "/." + name + mark + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000);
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

// The process's umask, read without changing it (umask() would, for every thread).
mode_t process_umask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    return 022;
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

// Where the old bytes of an in-place save wait when the file's own folder takes no new file.
std::string state_copies_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base = state && state[0] == '/'
                           ? std::string(state)
                           : std::string(home && home[0] ? home : "/tmp") + "/.local/state";
    return base + "/kelpo/copies";
}

std::string hex_of(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 15];
    return out;
}

// What the copy of target's old bytes is called before its pid and number, in folder dir:
// hidden beside the file, or after the hash of the file's path in the state folder.
std::string copy_prefix(const std::string& dir, const std::string& target) {
    if (dir == parent_of(target)) return "." + name_of(target) + kCopyMark;
    return hex_of(fast_hash(target)) + "." + name_of(target) + kCopyMark;
}

std::string copy_folder_for(const std::string& target) {
    std::string dir = parent_of(target);
    if (::access(dir.c_str(), W_OK) == 0) return dir;
    const std::string state = state_copies_folder();
    for (std::size_t at = 1; at <= state.size(); ++at)
        if (at == state.size() || state[at] == '/') ::mkdir(state.substr(0, at).c_str(), 0700);
    return ::access(state.c_str(), W_OK) == 0 ? state : std::string();
}

std::string copy_name(const std::string& dir, const std::string& target) {
    static std::random_device rd;
    return dir + "/" + copy_prefix(dir, target) + std::to_string(::getpid()) + "-" +
           std::to_string(rd() % 1000000);
}

bool in_groups(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether a new file renamed over old keeps what old has: a folder we may write in, and an
// owner and group we may give it.
bool replacement_keeps(const struct stat& old, const std::string& dir) {
    if (::access(dir.c_str(), W_OK) != 0) return false;
    if (::geteuid() == 0) return true;
    return old.st_uid == ::geteuid() && in_groups(old.st_gid);
}

// Copies the extended attributes (ACLs and labels among them) of the file at path onto fd;
// false when one of them cannot be set there.
bool copy_attributes(const std::string& path, int fd) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return size == 0 || errno == ENOTSUP;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    if (got < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        const ssize_t n = ::getxattr(path.c_str(), name, nullptr, 0);
        if (n < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(n));
        const ssize_t v = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (v < 0 || ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(v), 0) != 0) return false;
    }
    return true;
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

std::vector<std::string> find_save_copies(const std::string& path) {
    const std::string target = resolve_links(path);
    std::vector<std::string> found;
    for (const std::string& dir : {parent_of(target), state_copies_folder()}) {
        const std::string prefix = copy_prefix(dir, target);
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (entry.rfind(prefix, 0) != 0) continue;
            const std::string tail = entry.substr(prefix.size());
            const auto dash = tail.find('-');
            if (dash == 0 || dash == std::string::npos ||
                tail.find_first_not_of("0123456789-") != std::string::npos)
                continue;
            const auto pid = static_cast<pid_t>(std::stol(tail.substr(0, dash)));
            if (pid <= 0 || pid == ::getpid() || !process_gone(pid)) continue;
            struct stat st {};
            const std::string copy = dir + "/" + entry;
            if (::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (::geteuid() != 0 && st.st_uid != ::geteuid()) continue;
            found.push_back(copy);
        }
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void restore_save_copy(const std::string& copy, const std::string& path) {
    Descriptor from(::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (from.get() < 0) fail(FileFailure::open, copy, errno);
    Descriptor to(::open(resolve_links(path).c_str(), O_RDWR | O_CLOEXEC));
    if (to.get() < 0) fail(FileFailure::write, path, errno);
    // In place, like the save it undoes, so every name of the file sees the old bytes.
    if (!copy_contents(from.get(), to.get())) fail(FileFailure::write, path, errno);
    ::unlink(copy.c_str());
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
        // A new inode would lose a name, the owner or the folder's refusal: written in place.
        if (old.st_nlink > 1 || !replacement_keeps(old, parent_of(m_target))) {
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
    if (m_had_old && !copy_attributes(m_target, m_fd.get())) {
        // Attributes the new file cannot carry: the old inode keeps them, written in place.
        if (!m_temp.empty()) ::unlink(m_temp.c_str());
        m_temp.clear();
        m_fd.reset(-1);
        m_had_old = false;
        open_linked();
    }
}

// A file with several names keeps its inode: every name shows the new bytes. The old bytes
// wait in a flushed copy beside it until the new ones are on disk.
void FileWriter::open_linked() {
    m_kind = Kind::linked;
    m_fd.reset(::open(m_target.c_str(), O_RDWR | O_CLOEXEC));
    if (m_fd.get() < 0) fail(FileFailure::create, m_shown, errno);
    const std::string dir = copy_folder_for(m_target);
    if (dir.empty()) fail(FileFailure::create, m_shown, EACCES);
    for (int attempt = 0; attempt < 100 && m_copy_fd.get() < 0; ++attempt) {
        m_copy = copy_name(dir, m_target);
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
    // 0600 until it is whole: a crash must not leave a piece of a private file readable.
    m_fd.reset(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (m_fd.get() >= 0) return;
    // Refused by the file system, not for the folder: a named file instead.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(FileFailure::create, m_shown, errno);
    for (int attempt = 0; attempt < 100 && m_fd.get() < 0; ++attempt) {
        m_temp = hidden_name(dir, name_of(m_target), kTempMark);
        m_fd.reset(::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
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
    m_hash.add(bytes);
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
        FileStamp stamp = stamp_of_descriptor(m_fd.get());
        stamp.hash = m_hash.value();
        ::unlink(m_copy.c_str());
        sync_folder(parent_of(m_target));
        return stamp;
    }
    const int fd = m_fd.get();
    if (m_had_old) {
        if (::fchown(fd, m_old_uid, m_old_gid) != 0) {
            // Only the group can differ here (another owner is saved in place): ours stays.
        }
        if (::fchmod(fd, m_old_mode) != 0) abandon(errno);
    } else if (::fchmod(fd, 0666 & ~process_umask()) != 0) {
        abandon(errno);
    }
    if (::fsync(fd) != 0) abandon(errno);
    const std::string dir = parent_of(m_target);
    if (m_temp.empty()) {
        // Whole and on disk: now it may have a name, for the moment the rename takes.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100 && m_temp.empty(); ++attempt) {
            m_temp = hidden_name(dir, name_of(m_target), kTempMark);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            const int err = errno;
            m_temp.clear();
            if (err != EEXIST) abandon(err);
        }
        if (m_temp.empty()) abandon(EEXIST);
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) abandon(errno);
    m_done = true;
    FileStamp stamp = stamp_of_descriptor(fd);
    stamp.hash = m_hash.value();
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
