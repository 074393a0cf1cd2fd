/*
 * Holds -1 when it owns nothing, so the result of a failed open can be stored as it is and no
 * close follows.
 */
#pragma once
// An owned file descriptor, closed with its owner.

#include <unistd.h>

#include <utility>

namespace kelpo::file_detail {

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
    // Gives the descriptor up unclosed: closing it passes to the caller.
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

}  // namespace kelpo::file_detail
