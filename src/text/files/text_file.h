#pragma once
// The one module that touches files. Paths are byte strings as the system takes them.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "text/bytes/bytes.h"
#include "text/bytes/capacity.h"
#include "text/files/descriptor.h"
#include "text/files/fast_hash.h"

namespace kelpo {

// Which step on a file failed. copy_kept: a write in place failed and its old bytes could
// not be put back, they stay in a copy beside the file; zero_byte: a text holds a zero byte.
enum class FileFailure { other, open, read, create, write, copy_kept, zero_byte };

// A file could not be read or written. what() names the file and the reason in English (the
// terminal's words); the fields let a front end say it in its own.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    FileError(FileFailure failure, std::string path, int error_number, const std::string& what)
        : std::runtime_error(what),
          m_failure(failure),
          m_path(std::move(path)),
          m_error_number(error_number) {}

    FileFailure failure() const { return m_failure; }
    // The path as given, or the name of a stream.
    const std::string& path() const { return m_path; }
    // errno of the failed call; 0 for zero_byte and other.
    int error_number() const { return m_error_number; }
    // zero_byte: the offset of the first zero byte.
    std::size_t offset() const { return m_offset; }
    // copy_kept: the copy holding the old bytes.
    const std::string& copy() const { return m_copy; }

    FileError& with_offset(std::size_t offset) {
        m_offset = offset;
        return *this;
    }
    FileError& with_copy(std::string copy) {
        m_copy = std::move(copy);
        return *this;
    }

private:
    FileFailure m_failure = FileFailure::other;
    std::string m_path;
    int m_error_number = 0;
    std::size_t m_offset = 0;
    std::string m_copy;
};

// What a load or a save saw of a file: another program's write changes one of these.
// hash, when known (a load or a save saw every byte), is the fast_hash of the file's bytes;
// stamps compare their hashes only when both have one, so a write that keeps the size and
// the modification time still shows once the file is hashed again (file_hash).
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::optional<std::uint64_t> hash;
    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.mtime_ns == b.mtime_ns && (!a.hash || !b.hash || *a.hash == *b.hash);
    }
};

// A file that is no regular file where only one is taken (the editor's open): a pipe, a
// socket or a device, which could block the reader or never end.
class NotRegularFileError : public FileError {
public:
    enum class Kind { fifo, socket, device, other };
    NotRegularFileError(const std::string& path, Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Which files a load takes: any that can be read, or regular files only.
enum class FileKinds { any, regular };

// The stamp of the file path names now (symbolic links followed); exists false when there is
// no such file.
FileStamp file_stamp(const std::string& path);
// file_stamp with the hash of the file's bytes, read through; no hash when they cannot be
// read (or the file is no regular file).
FileStamp hashed_file_stamp(const std::string& path);

// All bytes of a file. Throws FileError (missing, unreadable, a directory), CapacityError
// once more than max_bytes have come.
Bytes read_file_bytes(const std::string& path,
                      std::size_t max_bytes = std::numeric_limits<std::size_t>::max());
// All bytes from an open descriptor (standard input); name is used in messages.
Bytes read_descriptor(int fd, const std::string& name,
                      std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// The bytes of a file as they are, refused as load_text_file refuses them (at the first zero
// byte, past max_bytes), for texts that are not normalised (a search pattern).
Bytes read_text_bytes(const std::string& path,
                      std::size_t max_bytes = std::numeric_limits<std::size_t>::max());
// The same from an open descriptor (standard input); name is used in messages.
Bytes read_text_descriptor(int fd, const std::string& name,
                           std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// A text file as the editor takes it: refused with FileError when it holds a zero byte (the
// message gives the offset; reading stops there) unless it starts with a UTF-16 mark (then it
// is handed on as it is, for decode_text to convert or refuse), refused with CapacityError when the file
// or its normalised text is larger than max_bytes (a regular file before it is read, any
// other as soon as that much has come), otherwise its bytes with line breaks normalised.
// seen, when given, gets the file's stamp as the read began, with the hash of the bytes read
// (a regular file's). With FileKinds::regular
// anything but a regular file is refused with NotRegularFileError at once, never waiting
// for a pipe's writer.
Bytes load_text_file(const std::string& path, std::size_t max_bytes = std::numeric_limits<std::size_t>::max(),
                     FileStamp* seen = nullptr, FileKinds kinds = FileKinds::any);
// The same rules on an open descriptor (standard input, a pipe); name is used in messages.
Bytes load_text_descriptor(int fd, const std::string& name,
                           std::size_t max_bytes = std::numeric_limits<std::size_t>::max());
// The same rules on bytes already read; name is used in messages.
Bytes load_text_bytes(Bytes raw, const std::string& name,
                      std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// Writes bytes to path so that a crash at any moment leaves the file with either its old
// bytes or all the new ones, and returns the stamp of the written file. Throws FileError;
// a failure leaves the old bytes.
// - A file with one name: the new bytes go into an unnamed file in the target's folder,
//   flushed, given the target's permissions and owner, then named and renamed over the
//   target, so a crash leaves no trace. Where the file system cannot make unnamed files, a
//   hidden ".NAME.kelpo-PID-RAND" file is used instead; such files of processes that are
//   gone are removed at the next save in their folder.
// - A file with several names (hard links) is written in place so that every name shows the
//   new text: a copy of the old bytes ".NAME.kelpo-copy-PID-RAND" is made beside it first
//   and removed once the new bytes are flushed; a failed write puts the old bytes back.
//   So is a file a new inode would change: in a folder we may not write in (the copy then
//   goes to $XDG_STATE_HOME/kelpo/copies), owned by another user or a group not ours, or
//   with extended attributes the new file cannot take.
// - The new file is 0600 until it is whole, then gets the target's mode (a new file's:
//   0666 less the umask).
// - A symbolic link is followed: the file it names is written and the link stays.
// - A target that is not a regular file (a device, a pipe, /dev/stdout) is opened as given,
//   without following links, and written in place.
// An existing file without write permission is refused.
FileStamp save_file_atomic(const std::string& path, BytesView bytes);

// save_file_atomic for bytes that come in pieces, under the same rules: the constructor
// prepares the new file (throws FileError as a save would), write adds bytes, commit puts
// them in place and returns the stamp. Until commit the file keeps its old bytes (the one
// exception, a file with several names, is written in place behind its copy); a write
// failure, or destruction without commit, leaves the old bytes and removes what was made.
class FileWriter {
public:
    explicit FileWriter(const std::string& path);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    void write(BytesView bytes);
    FileStamp commit();

private:
    enum class Kind { in_place, linked, replace };
    void open_linked();
    void open_replacement();
    [[noreturn]] void fail_linked(int err);
    [[noreturn]] void abandon(int err);

    std::string m_shown;   // the path as given, for messages
    std::string m_target;  // links followed
    Kind m_kind = Kind::in_place;
    file_detail::Descriptor m_fd;
    file_detail::Descriptor m_copy_fd;  // linked: the old bytes
    std::string m_copy;                 // linked: the copy's name
    std::string m_temp;                 // replace: the new file's name; empty while it has none
    bool m_had_old = false;
    unsigned m_old_mode = 0;
    unsigned m_old_uid = 0, m_old_gid = 0;
    std::uint64_t m_written = 0;
    FastHash m_hash;  // of the bytes written
    bool m_done = false;
};

// The copies of path's old bytes that in-place saves killed part-way left behind (their
// process is gone): beside the file, or in the state folder where its own folder takes no
// new file. The file may hold the old bytes, the new ones, or a part of the new ones.
std::vector<std::string> find_save_copies(const std::string& path);
// Writes copy's bytes back into path in place (every name of the file sees them), then
// removes the copy. Throws FileError; the copy stays on a failure.
void restore_save_copy(const std::string& copy, const std::string& path);

// Removes the hidden temporary files of earlier saves in folder dir whose process is gone;
// returns how many. Called by every save.
std::size_t remove_stale_temporaries(const std::string& dir);

// Writes all bytes to an open descriptor (standard output). Throws FileError.
void write_descriptor(int fd, BytesView bytes, const std::string& name);

}  // namespace kelpo
