#pragma once
// Shared by the load and save halves of text_file: an owned descriptor and the error text.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "text/bytes/bytes.h"
#include "text/files/descriptor.h"
#include "text/files/text_file.h"

namespace kelpo::file_detail {

[[noreturn]] inline void fail(FileFailure failure, const std::string& path, int err) {
    const char* what = failure == FileFailure::open     ? "Cannot open file"
                       : failure == FileFailure::read   ? "Cannot read file"
                       : failure == FileFailure::create ? "Cannot create file"
                                                        : "Cannot write file";
    throw FileError(failure, path, err, std::string(what) + " \"" + path + "\". " + std::strerror(err));
}

// The refusal of a text with a zero byte at offset; head, the text's first bytes, may name a
// wide encoding that explains the zero instead.
[[noreturn]] void refuse_zero_byte(const std::string& name, std::size_t offset, BytesView head);

// false with errno set when a write fails part-way.
bool write_all(int fd, BytesView bytes);

FileStamp stamp_of(const struct stat& st);

}  // namespace kelpo::file_detail
