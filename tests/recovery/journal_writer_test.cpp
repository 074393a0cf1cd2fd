// The journal file: written by its thread at a pause, flushed on demand, private, locked while
// its writer lives, started again from a snapshot, removed on request; and the journals left
// by processes that are gone found among those of live ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "recovery/journal_files.h"
#include "recovery/journal_replay.h"
#include "recovery/journal_writer.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a folder of its own. TearDown runs after the test body, so writers local to a
// test are destroyed, and flush, while the folder still exists.
class JournalWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char name[] = "/tmp/journal-test-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_dir = name;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    JournalHeader header(std::uint32_t pid = static_cast<std::uint32_t>(::getpid())) const {
        JournalHeader h;
        h.pid = pid;
        h.path = m_dir + "/doc.txt";
        h.new_document = false;
        return h;
    }
    // Reads the file back from disk, so it shows what the writer has really written, not what it
    // still holds in memory.
    Bytes replayed(const std::string& file, BytesView base) const {
        return replay_text(Bytes(base), read_journal(read_journal_file(file)).records);
    }

    std::string m_dir;
};

TEST_F(JournalWriterTest, WritesAtAPauseAndFlushesOnDemand) {
    const std::string file = m_dir + "/a.journal";
    JournalWriter w(file, header(), {50ms, 200ms});
    EXPECT_FALSE(fs::exists(file)) << "nothing to write, no file";
    w.add_edit(0, 0, "ab");
    w.add_edit(2, 0, "c");
    // Longer than the pause and the longest wait together (250ms), which leaves slack for a slow
    // machine.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(replayed(file, ""), "abc") << "written after the pause without a flush";
    w.add_edit(0, 1, "");
    w.flush();
    EXPECT_EQ(replayed(file, ""), "bc");
    EXPECT_EQ(fs::file_size(file), w.size());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(JournalWriterTest, TypingWithoutPauseStillReachesTheDiskWithinTheLongestWait) {
    const std::string file = m_dir + "/a.journal";
    JournalWriter w(file, header(), {200ms, 300ms});
    const auto start = std::chrono::steady_clock::now();
    Bytes text;
    // Edits come 20ms apart, far below the 200ms pause, so the 300ms limit has to cause the
    // writes. 700ms leaves room for two of them.
    while (std::chrono::steady_clock::now() - start < 700ms) {
        w.add_edit(text.size(), 0, "x");
        text += "x";
        std::this_thread::sleep_for(20ms);  // never the pause
    }
    const std::size_t typed = text.size();
    // Each edit adds one byte, so the replayed size counts the edits on disk. There is no flush
    // before the read, and a third is a loose bound that tolerates late wake-ups.
    EXPECT_GT(replayed(file, "").size(), typed / 3);
}

TEST_F(JournalWriterTest, ASnapshotStartsTheFileAgain) {
    const std::string file = m_dir + "/a.journal";
    JournalWriter w(file, header(), {10ms, 20ms});
    for (int i = 0; i < 100; ++i) w.add_edit(0, 0, "0123456789");
    w.flush();
    const auto before = fs::file_size(file);
    w.add_snapshot("short");
    // Offset 5 is the end of "short": edits after a snapshot are counted in its text, not in the
    // 1000 bytes before it.
    w.add_edit(5, 0, "!");
    w.flush();
    EXPECT_LT(fs::file_size(file), before);
    EXPECT_EQ(fs::file_size(file), w.size());
    EXPECT_EQ(replayed(file, "base not needed"), "short!");
    EXPECT_FALSE(fs::exists(file + ".new"));
}

TEST_F(JournalWriterTest, RemoveDeletesAndTheDestructorKeeps) {
    const std::string kept = m_dir + "/kept.journal", gone = m_dir + "/gone.journal";
    {
        JournalWriter a(kept, header());
        JournalWriter b(gone, header());
        a.add_edit(0, 0, "x");
        b.add_edit(0, 0, "y");
        // Puts the file on disk first, so that remove has something to delete.
        b.flush();
        b.remove();
        EXPECT_FALSE(fs::exists(gone));
    }
    EXPECT_EQ(replayed(kept, ""), "x") << "the destructor flushes";
}

TEST_F(JournalWriterTest, LockedWhileItsWriterLives) {
    const std::string file = m_dir + "/a.journal";
    JournalWriter w(file, header());
    w.add_edit(0, 0, "x");
    w.flush();
    // A second open has its own open file description, so its flock conflicts with the writer's
    // even inside one process.
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A shared lock is refused only while an exclusive one is held; LOCK_NB makes the call fail at
    // once instead of waiting for the writer.
    EXPECT_NE(::flock(fd, LOCK_SH | LOCK_NB), 0);
    ::close(fd);
}

TEST_F(JournalWriterTest, AFailedFolderMarksTheJournalFailed) {
    JournalWriter w(m_dir + "/no/such/folder/a.journal", header());
    w.add_edit(0, 0, "x");
    // The failure is looked for after a flush, since adding an edit does not by itself mean that
    // the file was tried.
    w.flush();
    EXPECT_TRUE(w.failed());
}

// A pid that was a process a moment ago.
std::uint32_t dead_pid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice. The wait that follows reaps the child; until then its pid
    // would still exist.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return static_cast<std::uint32_t>(child);
}

TEST_F(JournalWriterTest, FindsOnlyJournalsWhoseWriterIsGone) {
    const std::uint32_t gone = dead_pid();
    {
        JournalWriter older(m_dir + "/older.journal", header(gone));
        older.add_edit(0, 0, "old");
    }
    // Sets the two modification times apart, as the result is expected newest first.
    std::this_thread::sleep_for(20ms);
    {
        JournalWriter newer(m_dir + "/newer.journal", header(gone));
        newer.add_edit(0, 0, "new");
    }
    {
        // Unlocked once the block ends, but its header names this running process, so it must not
        // be found.
        JournalWriter own(m_dir + "/own.journal", header());
        own.add_edit(0, 0, "mine");
    }
    // The opposite case: the pid is dead but the lock is held. Neither sign alone is enough to
    // call a journal left behind.
    JournalWriter live(m_dir + "/live.journal", header(gone));  // locked: its writer lives
    live.add_edit(0, 0, "live");
    live.flush();
    std::FILE* other = std::fopen((m_dir + "/garbage.journal").c_str(), "w");
    std::fputs("not a journal", other);
    std::fclose(other);

    const auto found = find_left_journals(m_dir);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].file, m_dir + "/newer.journal");
    EXPECT_EQ(found[1].file, m_dir + "/older.journal");
    EXPECT_EQ(found[0].header.pid, gone);
    EXPECT_GE(found[0].modified_ms, found[1].modified_ms);
}

TEST_F(JournalWriterTest, TheFolderFollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    // Copied because the setenv calls below may invalidate the pointer from getenv.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", m_dir.c_str(), 1);
    EXPECT_EQ(recovery_folder(), m_dir + "/kelpo/recovery");
    ::setenv("XDG_STATE_HOME", "relative/path", 1);
    // A relative value is ignored and the default under HOME is used.
    EXPECT_EQ(recovery_folder(), std::string(std::getenv("HOME")) + "/.local/state/kelpo/recovery");
    if (saved) ::setenv("XDG_STATE_HOME", keep.c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");

    const std::string folder = m_dir + "/x/y/recovery";
    // The parents x and y do not exist yet, so they have to be made too.
    ASSERT_TRUE(make_private_folder(folder));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(new_journal_path(folder).rfind(folder + "/" + std::to_string(::getpid()) + "-", 0), 0u);
}

}  // namespace
}  // namespace kelpo
