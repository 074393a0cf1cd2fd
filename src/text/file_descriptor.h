#pragma once
// Shared by the load and save halves of text_file: an owned descriptor and the error text.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "text/bytes.h"
#include "text/text_file.h"

namespace kelpo::file_detail {

[[noreturn]] inline void fail(const char* what, const std::string& path, int err) {
    throw FileError(std::string(what) + " \"" + path + "\". " + std::strerror(err));
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// false with errno set when a write fails part-way.
bool write_all(int fd, BytesView bytes);

FileStamp stamp_of(const struct stat& st);

}  // namespace kelpo::file_detail
