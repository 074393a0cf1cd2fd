/*
 * Carries edits from the calling thread to the disk through one shared batch. add_edit and
 * add_snapshot fill m_pending under m_mutex; run takes the whole batch, writes it unlocked and
 * then raises m_durable, which flush waits for. The first batch and those with a snapshot go
 * through start_file, the others are appended to m_fd. The worker owns m_fd until stop_thread has
 * joined it, so the destructor and remove touch it only afterwards.
 */
#include "recovery/journal_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelpo {

namespace {

bool write_all(int fd, BytesView bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop continues with the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a created or renamed name itself durable, which syncing the file's data does not promise;
// a failure here is ignored.
void sync_folder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A new file, 0600 from its first moment, locked for this writer.
int create_locked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

JournalWriter::JournalWriter(std::string path, JournalHeader header, JournalTiming timing)
    : m_path(std::move(path)), m_header(std::move(header)), m_timing(timing) {
    Bytes start;
    append_journal_start(start, m_header);
    m_size = start.size();
    // The file is made with the first record, by the thread.
    m_thread = std::thread([this] { run(); });
}

JournalWriter::~JournalWriter() {
    flush();
    stop_thread();
    if (m_fd >= 0) ::close(m_fd);
}

void JournalWriter::stop_thread() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void JournalWriter::add_edit(std::uint64_t offset, std::uint64_t removed, BytesView inserted) {
    std::size_t grown;
    bool first;
    {
        std::lock_guard lock(m_mutex);
        const std::size_t before = m_pending.edits.size();
        append_edit(m_pending.edits, offset, removed, inserted);
        grown = m_pending.edits.size() - before;
        const auto now = Clock::now();
        first = !m_has_pending;
        if (first) m_first_pending = now;
        m_has_pending = true;
        m_last_added = now;
        m_pending.sequence = ++m_added;
    }
    m_size += grown;
    // Only the first edit of a batch wakes the thread; it finds the later ones when its wait
    // for a pause ends, so a keystroke costs no switch to it.
    if (first) m_wake.notify_one();
}

void JournalWriter::add_snapshot(Bytes text) {
    Bytes start;
    append_journal_start(start, m_header);
    // Computed before text is moved from; the 4 is the record's closing CRC.
    const std::uint64_t size = start.size() + snapshot_head(text).size() + text.size() + 4;
    {
        std::lock_guard lock(m_mutex);
        // The new text already contains these edits. Edits added later in the same batch follow
        // the snapshot, the order start_file writes them in.
        m_pending.edits.clear();
        m_pending.snapshot = std::move(text);
        const auto now = Clock::now();
        if (!m_has_pending) m_first_pending = now;
        m_has_pending = true;
        m_last_added = now;
        m_pending.sequence = ++m_added;
    }
    m_size = size;
    m_wake.notify_one();
}

void JournalWriter::flush() {
    std::unique_lock lock(m_mutex);
    // After remove the thread has been joined, and nobody would signal m_written.
    if (!m_thread.joinable()) return;
    const std::uint64_t wanted = m_added;
    m_flush_now = true;
    m_wake.notify_one();
    m_written.wait(lock, [&] { return m_durable >= wanted || m_failed.load(); });
}

void JournalWriter::remove() {
    {
        // Dropped before the thread is stopped, because run writes what is pending before it obeys
        // m_stop.
        std::lock_guard lock(m_mutex);
        m_pending = Batch{};
        m_has_pending = false;
    }
    stop_thread();
    ::unlink(m_path.c_str());
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void JournalWriter::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        if (!m_has_pending) {
            if (m_stop) return;
            m_wake.wait(lock, [&] { return m_has_pending || m_stop || m_flush_now; });
            // Woken by a flush or a stop with nothing waiting: earlier passes have handled all
            // additions, so flush can return.
            if (!m_has_pending) {
                m_flush_now = false;
                m_durable = m_added;
                m_written.notify_all();
                continue;
            }
        }
        // Typing goes on: wait for a pause, but never past the longest wait. A snapshot (a
        // whole-text command) goes at once.
        while (!m_stop && !m_flush_now && !m_pending.snapshot) {
            // With the default timing and a first edit at 0 ms, a last edit at 200 gives min(500,
            // 1000) = 500, and one at 800 gives min(1100, 1000) = 1000.
            const auto due = std::min(m_last_added + m_timing.pause, m_first_pending + m_timing.longest_wait);
            if (Clock::now() >= due) break;
            m_wake.wait_until(lock, due);
        }
        if (!m_has_pending) continue;  // removed meanwhile
        Batch batch = std::move(m_pending);
        // A moved-from optional still counts as holding a value, so without this reset the next
        // batch would seem to have a snapshot.
        m_pending = Batch{};
        m_has_pending = false;
        m_flush_now = false;
        // Unlocked during the write, so add_edit does not wait for the disk.
        lock.unlock();
        // After one failure later batches are taken but dropped, so no edit is written after a
        // gap.
        const bool ok = !m_failed.load() && write_batch(batch);
        lock.lock();
        if (!ok) m_failed = true;
        m_durable = std::max(m_durable, batch.sequence);
        m_written.notify_all();
    }
}

bool JournalWriter::write_batch(Batch& batch) {
    if (batch.snapshot || m_fd < 0) return start_file(batch);
    return write_all(m_fd, batch.edits) && ::fdatasync(m_fd) == 0;
}

// A fresh file: header, the snapshot if any, the edits; renamed over the journal once on disk.
bool JournalWriter::start_file(const Batch& batch) {
    const bool replacing = m_fd >= 0;
    // The old journal keeps its name and content until the rename, so a failure before it costs
    // only the .new file.
    const std::string target = replacing ? m_path + ".new" : m_path;
    const int fd = create_locked(target);
    if (fd < 0) return false;
    Bytes start;
    append_journal_start(start, m_header);
    bool ok = write_all(fd, start);
    if (ok && batch.snapshot) {
        const BytesView text = *batch.snapshot;
        ok = write_all(fd, snapshot_head(text)) && write_all(fd, text) && write_all(fd, snapshot_tail(text));
    }
    ok = ok && write_all(fd, batch.edits) && ::fdatasync(fd) == 0;
    if (ok && replacing) ok = ::rename(target.c_str(), m_path.c_str()) == 0;
    if (!ok) {
        ::unlink(target.c_str());
        ::close(fd);
        return false;
    }
    sync_folder(folder_of(m_path));
    // The new file was locked before it took the name, and flock stays with the open file through
    // a rename; this close releases only the replaced file.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    return true;
}

}  // namespace kelpo
