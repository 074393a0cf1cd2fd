#pragma once
// The one module that touches files. Paths are byte strings as the system takes them.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "text/bytes.h"
#include "text/capacity.h"
#include "text/descriptor.h"

namespace kelpo {

// A file could not be read or written; the message names the file and the reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a load or a save saw of a file: another program's write changes one of these.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file path names now (symbolic links followed); exists false when there is
// no such file.
FileStamp file_stamp(const std::string& path);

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
// seen, when given, gets the file's stamp as the read began.
Bytes load_text_file(const std::string& path,
                     std::size_t max_bytes = std::numeric_limits<std::size_t>::max(),
                     FileStamp* seen = nullptr);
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
    bool m_done = false;
};

// Removes the hidden temporary files of earlier saves in folder dir whose process is gone;
// returns how many. Called by every save.
std::size_t remove_stale_temporaries(const std::string& dir);

// Writes all bytes to an open descriptor (standard output). Throws FileError.
void write_descriptor(int fd, BytesView bytes, const std::string& name);

}  // namespace kelpo
