#pragma once
// Shared by the load and save halves of text_file: an owned descriptor and the error text.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "text/bytes.h"
#include "text/descriptor.h"
#include "text/text_file.h"

namespace kelpo::file_detail {

[[noreturn]] inline void fail(const char* what, const std::string& path, int err) {
    throw FileError(std::string(what) + " \"" + path + "\". " + std::strerror(err));
}

// false with errno set when a write fails part-way.
bool write_all(int fd, BytesView bytes);

FileStamp stamp_of(const struct stat& st);

}  // namespace kelpo::file_detail
