#pragma once
// Writes a journal file from a thread of its own, so an edit costs the editor only an append
// to a buffer in memory.
//
// Records wait in memory until typing pauses (timing.pause) or the oldest has waited
// timing.longest_wait (a snapshot does not wait), then go to the file and are flushed to the disk
// (fdatasync); an edit is on the disk at the latest longest_wait plus one write after it was made. A snapshot
// starts the file again: the header and the snapshot go into a new file that is renamed over
// the journal once flushed, so the journal never holds less than before.
//
// The file is created 0600 on the first write and locked (flock) while the writer lives, so a
// journal that can be locked was left by a process that is gone.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "recovery/journal_format.h"
#include "text/bytes/bytes.h"

namespace kelpo {

struct JournalTiming {
    std::chrono::milliseconds pause{300};
    std::chrono::milliseconds longest_wait{1000};
};

class JournalWriter {
public:
    // path: the journal file to create (its folder exists). Nothing is written yet.
    JournalWriter(std::string path, JournalHeader header, JournalTiming timing = {});
    // What is pending is written and flushed; the file stays.
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Bytes [offset, offset + removed) of the text became inserted.
    void add_edit(std::uint64_t offset, std::uint64_t removed, BytesView inserted);
    // The whole text is now text; the edits before it are no longer needed.
    void add_snapshot(Bytes text);
    // Returns once everything added is on the disk (or the journal failed).
    void flush();
    // Stops writing and deletes the file.
    void remove();

    const std::string& path() const { return m_path; }
    // The journal's length once what is pending is written.
    std::uint64_t size() const { return m_size.load(); }
    // A write failed (the disk is full, the folder went away): nothing more is written.
    bool failed() const { return m_failed.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Batch {
        std::optional<Bytes> snapshot;  // written into a fresh file before edits
        Bytes edits;                    // records, framed
        std::uint64_t sequence = 0;
    };
    void run();
    bool write_batch(Batch& batch);
    bool start_file(const Batch& batch);
    void stop_thread();

    const std::string m_path;
    const JournalHeader m_header;
    const JournalTiming m_timing;
    int m_fd = -1;  // the worker's

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    Batch m_pending;
    bool m_has_pending = false;
    Clock::time_point m_first_pending;
    Clock::time_point m_last_added;
    std::uint64_t m_added = 0;    // sequence of the last addition
    std::uint64_t m_durable = 0;  // sequence of the last addition on the disk
    bool m_flush_now = false;
    bool m_stop = false;
    std::atomic<std::uint64_t> m_size{0};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

}  // namespace kelpo
