/*
 * Names new journals, makes their folder and finds those whose writer no longer holds a lock.
 * find_left_journals filters directory entries by suffix, file type, lock, identity and header, in
 * that order, so a file's content is parsed only after its lock was obtained. Read failures
 * shorten or empty the result instead of being reported.
 */
#include "recovery/journal_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "text/files/descriptor.h"

namespace kelpo {

using file_detail::Descriptor;

namespace {

constexpr const char* kSuffix = ".journal";
// A header is small; what is read of a journal to find its owner and path.
constexpr std::size_t kHeaderRead = 1 << 16;

bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Reads from the descriptor's current position until most bytes, end of file or an error. An
// interrupted read is retried; after any other error the bytes already read are still returned.
Bytes read_some(int fd, std::size_t most) {
    Bytes out;
    char buf[1 << 16];
    while (out.size() < most) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, most - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Parsing only the start of the file is enough: a later record cut off by kHeaderRead marks damage
// in the result but leaves the header set.
std::optional<JournalHeader> header_of(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    const Bytes head = read_some(fd, kHeaderRead);
    return read_journal(head).header;
}

}  // namespace

std::string recovery_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "/tmp") + "/.local/state";
    }
    return base + "/kelpo/recovery";
}

bool make_private_folder(const std::string& folder) {
    // Starting at 1 skips the leading slash: "/a/b" makes "/a", then "/a/b". Parents must come
    // first, since mkdir makes one level.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the last part is checked
    // to be a directory.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string new_journal_path(const std::string& folder) {
    static std::random_device rd;
    return folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 100000000) + kSuffix;
}

std::vector<LeftJournal> find_left_journals(const std::string& folder) {
    std::vector<LeftJournal> found;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!ends_with(name, kSuffix)) continue;
        const std::string file = folder + "/" + name;
        // O_NONBLOCK keeps the open from waiting on a FIFO with a matching name, and O_NOFOLLOW
        // refuses a symbolic link. The fstat below then drops whatever is not a regular file.
        Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.get() < 0) continue;
        struct stat st {
        }, now{};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Locked: its writer lives. Renamed over meanwhile: the name holds another file.
        if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) continue;
        if (::stat(file.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) continue;
        const auto header = header_of(fd.get());
        if (!header || header->pid == static_cast<std::uint32_t>(::getpid())) continue;
        // Whole milliseconds: 12 s and 345678901 ns give 12345.
        const std::int64_t ms = std::int64_t{st.st_mtim.tv_sec} * 1000 + st.st_mtim.tv_nsec / 1000000;
        found.push_back({file, *header, ms});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(),
              [](const LeftJournal& a, const LeftJournal& b) { return a.modified_ms > b.modified_ms; });
    return found;
}

Bytes read_journal_file(const std::string& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) return {};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // The size taken here is the limit, so bytes appended after the fstat are left out.
    return read_some(fd.get(), static_cast<std::size_t>(st.st_size));
}

}  // namespace kelpo
