#pragma once
// The one module that touches files. Paths are byte strings as the system takes them.

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

#include "text/bytes.h"

namespace kelpo {

// A file could not be read or written; the message names the file and the reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text would not fit where it is going (the editor's capacity).
class CapacityError : public std::runtime_error {
public:
    CapacityError() : std::runtime_error("Text exceeds memo capacity") {}
};

// All bytes of a regular file. Throws FileError (missing, unreadable, a directory).
Bytes read_file_bytes(const std::string& path);
// All bytes from an open descriptor (standard input); name is used in messages.
Bytes read_descriptor(int fd, const std::string& name);

// A text file as the editor takes it: refused with FileError when it holds a zero byte (the
// message gives the offset), refused with CapacityError when the file or its normalised text
// is larger than max_bytes, otherwise its bytes with line breaks normalised.
Bytes load_text_file(const std::string& path,
                     std::size_t max_bytes = std::numeric_limits<std::size_t>::max());
// The same rules on bytes already read (from standard input); name is used in messages.
Bytes load_text_bytes(Bytes raw, const std::string& name,
                      std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// Writes bytes to path so that the file holds either its old bytes or all the new ones:
// a new file beside the target, flushed, given the target's permissions and owner, renamed
// over it. A symbolic link is followed, so the file it points to is replaced and the link
// stays. An existing file without write permission is refused. A target that exists and is
// not a regular file (a device, a pipe) is written in place. Throws FileError.
void save_file_atomic(const std::string& path, BytesView bytes);

// Writes all bytes to an open descriptor (standard output). Throws FileError.
void write_descriptor(int fd, BytesView bytes, const std::string& name);

}  // namespace kelpo
