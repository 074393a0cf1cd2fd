/*
 * Exercises loading, saving and stamping of text files against real files, links, pipes and
 * devices. The fixture gives a test its own folder, and its helpers write raw bytes, read them
 * back and list unexpected names, so a save is judged both by the target's bytes and by what else
 * lies in the folder. Failures a process can't stage for itself are run in forked children: a
 * file-size limit cuts a write short, and an endless writer feeds a pipe. The parent then reads
 * the child's wait status and inspects the same folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "text/files/text_file.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Owns one folder for the length of a test: SetUp creates it, the helpers build paths inside it,
// and TearDown deletes it whatever permissions the test left behind.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/kelpo-file-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        // The folder's own rights come first, since the walk below has to read it and remove_all
        // has to unlink names in it.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        // The iterator enters a folder only when it is advanced, after the loop body has run, so a
        // folder that a test set to 0555 has its rights back before its contents are visited and
        // removed.
        for (const auto& e : fs::recursive_directory_iterator(m_dir))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    // Truncates an existing file and writes into it, so its inode, hard links and mode stay. The
    // stream is a temporary that closes at the end of the statement, so the bytes are in the file
    // on return.
    static void write(const std::string& p, const Bytes& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static Bytes read(const std::string& p) { return read_file_bytes(p); }
    // Names in the folder other than the given ones: a leftover temporary file shows here.
    std::vector<std::string> others(std::initializer_list<std::string> known) const {
        std::vector<std::string> out;
        // Looks at this folder only, not below it, and lists subfolders by name as well as files.
        for (const auto& e : fs::directory_iterator(m_dir)) {
            const auto n = e.path().filename().string();
            if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
        }
        return out;
    }
    // Passes only if f throws a FileError whose message contains p. An exception of an unrelated
    // type is not caught here and fails the test through the framework.
    static void expect_error_naming(const std::function<void()>& f, const std::string& p) {
        try {
            f();
            ADD_FAILURE() << "no error for " << p;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        }
    }
    // Saves bytes to target in a child whose files may not grow past 4 KiB, as on a full
    // disk: with `killed` the limit's signal ends the child mid-write, otherwise the write
    // fails. The wait status: exit 0 when a FileError named the target, 1 when the save
    // reported nothing, 2 when its message did not name the target.
    static int save_past_a_size_limit(const std::string& target, const Bytes& bytes, bool killed) {
        // The signal disposition and the size limit belong to a process and can't simply be
        // undone, as the hard limit is lowered too. Setting them in a child keeps them out of the
        // tests that follow.
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            // Soft and hard limit are both 4096 bytes. With SIGXFSZ ignored, a write that starts
            // at the limit fails with EFBIG; with the default action the signal ends the process.
            struct rlimit lim {
                4096, 4096
            };
            ::setrlimit(RLIMIT_FSIZE, &lim);
            try {
                save_file_atomic(target, bytes);
            } catch (const FileError& e) {
                ::_exit(std::string(e.what()).find(target) != std::string::npos ? 0 : 2);
            }
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // This is the raw status: callers check WIFEXITED or WIFSIGNALED before they take an exit
        // code from it.
        return status;
    }
    fs::path m_dir;
};

TEST_F(TextFileTest, LoadNormalisesLineBreaks) {
    // Covers a lone LF, a lone CR, a CR LF pair that must not be doubled, and an LF right after
    // the byte D6, which must still count as a break.
    write(path("a.txt"), "one\ntwo\rthree\r\n\xD6\n");
    EXPECT_EQ(load_text_file(path("a.txt")), "one\r\ntwo\r\nthree\r\n\xD6\r\n");
}

TEST_F(TextFileTest, LoadRefusesAZeroByteAndGivesItsOffset) {
    // The s suffix keeps the length of the literal; as a plain C string it would end after "abc".
    // The zero byte follows three bytes, hence offset 3.
    write(path("z.txt"), "abc\0def"s);
    try {
        load_text_file(path("z.txt"));
        FAIL();
    } catch (const FileError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(path("z.txt")), std::string::npos) << m;
        EXPECT_NE(m.find("offset 3"), std::string::npos) << m;
    }
}

TEST_F(TextFileTest, LoadErrorsNameTheFile) {
    expect_error_naming([&] { load_text_file(path("missing.txt")); }, path("missing.txt"));
    // A folder does exist, so this takes another way to fail than the missing name above, and the
    // message must name the path all the same.
    fs::create_directory(path("d"));
    expect_error_naming([&] { load_text_file(path("d")); }, path("d"));
}

TEST_F(TextFileTest, LoadRefusesWhatExceedsTheCapacity) {
    write(path("big.txt"), Bytes(100, 'x'));
    // The limit is inclusive: 100 bytes are refused at 99 and accepted at 100.
    EXPECT_THROW(load_text_file(path("big.txt"), 99), CapacityError);
    EXPECT_EQ(load_text_file(path("big.txt"), 100).size(), 100u);
    // Normalising can grow a text past the limit too.
    write(path("lf.txt"), Bytes(60, '\n'));
    // The 60 raw bytes fit into 100, but each LF becomes CR LF, which makes 120.
    EXPECT_THROW(load_text_file(path("lf.txt"), 100), CapacityError);
}

TEST_F(TextFileTest, SaveWritesBytesExactlyAndLeavesNoTemporaryFile) {
    // 80 and FF can't stand in UTF-8 like this, so any re-encoding on the way to the disk would
    // show in the comparison.
    const Bytes bytes = "\xD6\xD0\r\n\x80\xFF\r\nend"s;
    save_file_atomic(path("new.txt"), bytes);
    EXPECT_EQ(read(path("new.txt")), bytes);
    // The second save goes over an existing, longer file, so a leftover tail of the first text
    // would show.
    save_file_atomic(path("new.txt"), "second");
    EXPECT_EQ(read(path("new.txt")), "second");
    EXPECT_TRUE(others({"new.txt"}).empty());
}

TEST_F(TextFileTest, SaveKeepsTheTargetsPermissions) {
    write(path("p.txt"), "old");
    ::chmod(path("p.txt").c_str(), 0640);
    save_file_atomic(path("p.txt"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path("p.txt").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFileTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    fs::create_directory(path("real"));
    write(path("real/t.txt"), "old");
    // The link's text is relative and is resolved from the folder of the link, not from the
    // working directory.
    fs::create_symlink("real/t.txt", path("link.txt"));
    save_file_atomic(path("link.txt"), "new");
    // A rename onto the given path would put a regular file in place of the link and leave
    // real/t.txt old; this and the next check rule that out.
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(read(path("real/t.txt")), "new");
}

TEST_F(TextFileTest, SaveToAReadOnlyFileFailsAndKeepsIt) {
    write(path("ro.txt"), "old");
    ::chmod(path("ro.txt").c_str(), 0444);
    // Renaming over a file needs write access to its folder only, which is granted here, so the
    // refusal has to come from the target's own mode.
    expect_error_naming([&] { save_file_atomic(path("ro.txt"), "new"); }, path("ro.txt"));
    EXPECT_EQ(read(path("ro.txt")), "old");
    EXPECT_TRUE(others({"ro.txt"}).empty());
}

TEST_F(TextFileTest, SaveThroughAMissingFolderFails) {
    expect_error_naming([&] { save_file_atomic(path("no/such/a.txt"), "x"); }, path("no/such/a.txt"));
}

// For an ordinary user the comma expression creates the folder, takes its write permission away
// and then yields the path inside it; TearDown restores the permission.
TEST_F(TextFileTest, SaveIntoAFolderWithoutWriteAccessFails) {
    // root may write anywhere on a normal file system; /proc refuses everyone.
    const std::string target = ::geteuid() == 0 ? "/proc/kelpo-test.txt"
                                                : (fs::create_directory(path("ro")),
                                                   ::chmod(path("ro").c_str(), 0555), path("ro/a.txt"));
    expect_error_naming([&] { save_file_atomic(target, "x"); }, target);
}

// /dev/full can be opened, but writes to it fail with ENOSPC, so the error has to come from the
// write and not from the open.
TEST_F(TextFileTest, SaveToAFullDeviceReportsTheError) {
    expect_error_naming([&] { save_file_atomic("/dev/full", "x"); }, "/dev/full");
}

// A write cut short part-way (here by a file-size limit, as a full disk would) leaves the old
// file whole and no temporary file behind.
TEST_F(TextFileTest, APartialWriteKeepsTheOldFileWhole) {
    const Bytes old = "the old text\r\n";
    write(path("keep.txt"), old);
    // 1 MiB against a limit of 4096 bytes: the write gets started and then fails, and because the
    // signal is ignored the child lives on to report it.
    const int status = save_past_a_size_limit(path("keep.txt"), Bytes(1 << 20, 'n'), false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report the failed write";
    EXPECT_EQ(read(path("keep.txt")), old);
    EXPECT_TRUE(others({"keep.txt"}).empty());
}

TEST_F(TextFileTest, SaveOverADirectoryFails) {
    fs::create_directory(path("d"));
    expect_error_naming([&] { save_file_atomic(path("d"), "x"); }, path("d"));
    EXPECT_TRUE(fs::is_directory(path("d")));
}

// A pipe whose write end a child fills with `chunk` over and over (or once with `once`), for
// the stream cases; the child dies of SIGPIPE when the reader stops.
class Writer {
public:
    // The parent closes its copy of the write end after the fork. Otherwise a reader would never
    // see the end of the stream once a child that writes a single time has exited.
    Writer(const Bytes& chunk, bool forever) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        m_child = ::fork();
        if (m_child == 0) {
            ::close(fds[0]);
            // The chunk is written at least once. A chunk larger than the pipe's buffer blocks the
            // child until the reader has drained enough of it.
            do {
                if (::write(fds[1], chunk.data(), chunk.size()) < 0) ::_exit(0);
            } while (forever);
            ::_exit(0);
        }
        ::close(fds[1]);
        m_fd = fds[0];
    }
    // The kill ends a child that is still writing. One that has already exited keeps its pid until
    // the waitpid, so the signal can't reach another process.
    ~Writer() {
        ::close(m_fd);
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    int fd() const { return m_fd; }

private:
    pid_t m_child;
    int m_fd;
};

TEST_F(TextFileTest, AnEndlessZeroDeviceIsRefusedAtItsFirstByte) {
    fs::create_symlink("/dev/zero", path("zero-link.txt"));
    // A device named directly and one reached through a link must behave alike. The device has no
    // end, so only a check made while reading can stop the load.
    for (const std::string& p : {"/dev/zero"s, path("zero-link.txt")}) {
        try {
            load_text_file(p, kMemoCapacity);
            ADD_FAILURE() << p << " was read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("zero byte at offset 0"), std::string::npos) << e.what();
        }
    }
}

TEST_F(TextFileTest, AStreamStopsAtItsFirstZeroByteWhereverItComes) {
    struct Case {
        Bytes chunk;
        std::size_t offset;
    };
    const Case cases[] = {
        {"\0"s, 0},
        {Bytes(70000, 'a') + "\0"s, 70000},  // past the first read
        {Bytes(65535, 'a') + "\0"s, 65535},  // the last byte of a read
    };
    for (const Case& c : cases) {
        // The writer repeats its chunk without end, so the refusal must come from the bytes read
        // so far and not after an end of file.
        Writer w(c.chunk, true);
        try {
            load_text_descriptor(w.fd(), "standard input", kMemoCapacity);
            ADD_FAILURE() << "no refusal for a zero at " << c.offset;
        } catch (const FileError& e) {
            // The trailing comma ends the number, so a wanted offset of 7000 would not match a
            // message that says 70000.
            const std::string want = "zero byte at offset " + std::to_string(c.offset) + ",";
            EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
        }
    }
}

TEST_F(TextFileTest, AStreamLargerThanTheCapacityIsRefusedOnceItIsOver) {
    struct Case {
        std::size_t capacity;
        Bytes chunk;
        bool forever;
        bool refused;
    };
    // The sizes sit at the edge: 100 bytes pass at 100 and fail at 99, and 200001 fail at 200000.
    // The accepted chunk holds no line break, so normalising leaves it equal to what was sent.
    const Case cases[] = {
        {1000, "yes\n", true, true},           // endless: refused, not read to the end
        {100, Bytes(100, 'y'), false, false},  // exactly the capacity
        {99, Bytes(100, 'y'), false, true},
        {200000, Bytes(200001, 'y'), false, true},
    };
    for (const Case& c : cases) {
        Writer w(c.chunk, c.forever);
        if (c.refused)
            EXPECT_THROW(load_text_descriptor(w.fd(), "standard input", c.capacity), CapacityError);
        else EXPECT_EQ(load_text_descriptor(w.fd(), "standard input", c.capacity), c.chunk);
    }
}

TEST_F(TextFileTest, LoadGivesTheStampThatTheFileHasAndAnOutsideWriteChangesIt) {
    write(path("s.txt"), "one");
    FileStamp seen;
    load_text_file(path("s.txt"), kMemoCapacity, &seen);
    EXPECT_TRUE(seen.exists);
    EXPECT_EQ(seen, file_stamp(path("s.txt")));

    // Same size, only the time differs.
    write(path("s.txt"), "two");
    // The first entry, the access time, is left alone; the second sets the modification time to
    // 12345 s and 678 ns after the epoch. Both texts have 3 bytes and the file was rewritten in
    // place, so the time is what tells the stamps apart.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ::utimensat(AT_FDCWD, path("s.txt").c_str(), times, 0);
    EXPECT_NE(seen, file_stamp(path("s.txt")));
    // A missing file is not an error here: it gives a stamp whose exists is false.
    EXPECT_FALSE(file_stamp(path("missing.txt")).exists);
}

TEST_F(TextFileTest, SaveGivesTheStampOfTheWrittenFile) {
    // The first round creates the file, the second saves over one that holds "old".
    for (const bool existing : {false, true}) {
        if (existing) write(path("w.txt"), "old");
        const FileStamp s = save_file_atomic(path("w.txt"), "new bytes");
        EXPECT_EQ(s, file_stamp(path("w.txt")));
        EXPECT_EQ(s.size, 9u);
    }
}

// A save killed part-way through its write (here by the file-size limit's signal) leaves the
// old file whole and no name behind: the new bytes had none yet.
TEST_F(TextFileTest, ASaveKilledWhileWritingLeavesNoTemporaryFile) {
    const Bytes old = "the old text\r\n";
    write(path("keep.txt"), old);
    // A killed child gets no chance to clean up, so an empty folder listing can't be the work of
    // an error path.
    const int status = save_past_a_size_limit(path("keep.txt"), Bytes(1 << 20, 'n'), true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not cut short by the signal";
    EXPECT_EQ(read(path("keep.txt")), old);
    EXPECT_TRUE(others({"keep.txt"}).empty());
}

// A pid that no process has: a child that has been waited for.
pid_t gone_pid() {
    // Until it is waited for, an exited child remains a zombie that still holds its pid; the wait
    // is what makes the pid count as gone.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(TextFileTest, ASaveRemovesTheTemporaryFilesOfProcessesThatAreGone) {
    const std::string dead = std::to_string(gone_pid());
    // The parent of the test process serves as a running process other than the one that saves.
    const std::string alive = std::to_string(::getppid());
    // The second name belongs to another target: saving a.txt clears the leftovers of the whole
    // folder, not just its own.
    const std::vector<std::string> stale = {".a.txt.kelpo-" + dead + "-123",
                                            ".other.txt.kelpo-" + dead + "-9"};
    const std::vector<std::string> kept = {
        ".a.txt.kelpo-" + alive + "-123",    // its process still runs
        ".a.txt.kelpo-copy-" + dead + "-5",  // the old bytes of a linked file: the user's
        "a.txt.kelpo-" + dead + "-1",        // not hidden: not ours
        ".a.txt.kelpo-" + dead + "-1x",      // not the pattern
        ".a.txt.kelpo-" + dead,
        ".a.txt.kelpo--1",
    };
    for (const auto& n : stale) write(path(n), "stale");
    for (const auto& n : kept) write(path(n), "keep");
    fs::create_directory(path(".d.kelpo-" + dead + "-1"));  // a folder stays
    save_file_atomic(path("a.txt"), "text");
    for (const auto& n : stale) EXPECT_FALSE(fs::exists(path(n))) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(path(n))) << n;
    EXPECT_TRUE(fs::is_directory(path(".d.kelpo-" + dead + "-1")));
    // The save has already removed both stale files, so a direct call finds nothing more to
    // remove.
    EXPECT_EQ(remove_stale_temporaries(m_dir.string()), 0u);
}

TEST_F(TextFileTest, SaveOfAHardLinkedFileChangesEveryName) {
    write(path("a.txt"), "old text");
    fs::create_hard_link(path("a.txt"), path("b.txt"));
    // Hard links are names of one inode. A save by rename would give a.txt a new inode and leave
    // b.txt with the old text, so the inode must stay the same.
    const auto inode = file_stamp(path("a.txt")).inode;
    // The texts go from 8 bytes to 19 and then to 5: the last save has to cut the file, or the
    // tail of the longer text would remain.
    for (const Bytes& next : {"a longer new text\r\n"s, "short"s}) {
        save_file_atomic(path("a.txt"), next);
        EXPECT_EQ(read(path("a.txt")), next);
        EXPECT_EQ(read(path("b.txt")), next);
        EXPECT_EQ(file_stamp(path("b.txt")).inode, inode);
        EXPECT_TRUE(others({"a.txt", "b.txt"}).empty());
    }
}

// The in-place write of a linked file fails part-way: both names get the old bytes back, the
// failure is reported and the copy is gone.
TEST_F(TextFileTest, AFailedSaveOfAHardLinkedFilePutsTheOldBytesBack) {
    const Bytes old = "the old text\r\n";
    write(path("a.txt"), old);
    fs::create_hard_link(path("a.txt"), path("b.txt"));
    // Saves through the second name. The limit still holds while the old bytes are put back, but
    // at 14 bytes they fit well below it.
    const int status = save_past_a_size_limit(path("b.txt"), Bytes(1 << 20, 'n'), false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported";
    EXPECT_EQ(read(path("a.txt")), old);
    EXPECT_EQ(read(path("b.txt")), old);
    EXPECT_TRUE(others({"a.txt", "b.txt"}).empty());
}

// /dev/stdout into a pipe names "pipe:[...]" through /proc: the target is written as given.
TEST_F(TextFileTest, SaveToStandardOutputThatIsAPipeWritesIntoThePipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const Bytes bytes = "\xD6\xD0\r\nthrough the pipe";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        try {
            // /dev/stdout means descriptor 1 of the process that opens it, so the child first has
            // to put the pipe's write end there.
            save_file_atomic("/dev/stdout", bytes);
        } catch (const FileError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The read ends only when no write end is open, so the parent has closed its own. It comes
    // before the waitpid because a child blocked on a full pipe would never exit.
    Bytes got = read_descriptor(fds[0], "pipe");
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, bytes);
}

TEST_F(TextFileTest, SaveToANamedPipeWritesIntoIt) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", path("fifo-link"));
    for (const std::string& target : {path("fifo"), path("fifo-link")}) {
        Bytes got;
        // Opening a named pipe blocks until the other end is opened too, so reader and save need
        // separate threads. The join also makes it right to look at got afterwards.
        std::thread reader([&] { got = read_file_bytes(path("fifo")); });
        save_file_atomic(target, "into the fifo");
        reader.join();
        EXPECT_EQ(got, "into the fifo");
        // A save by rename would have left a regular file under this name.
        EXPECT_TRUE(fs::is_fifo(path("fifo")));
        EXPECT_TRUE(others({"fifo", "fifo-link"}).empty());
    }
}

}  // namespace
}  // namespace kelpo

namespace kelpo {
namespace {

// A save in pieces gives the bytes of the pieces joined, for every kind of target; a writer
// dropped before commit leaves the old bytes and nothing beside them.
TEST_F(TextFileTest, AWriterInPiecesSavesTheirBytesOrLeavesTheOldOnes) {
    const Bytes old = "old text\r\n";
    // An empty piece must change nothing, and the 3 MiB piece makes one call carry far more than
    // its neighbours of a few bytes.
    const std::vector<Bytes> pieces = {"new ", "", Bytes(3 << 20, 'x'), "\r\nend"};
    Bytes joined;
    for (const auto& p : pieces) joined += p;
    struct Case {
        const char* name;
        bool linked;
    } cases[] = {{"single name", false}, {"hard linked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(path("a.txt"), old);
        if (c.linked) fs::create_hard_link(path("a.txt"), path("b.txt"));
        const auto nothing_else = [&] {
            return c.linked ? others({"a.txt", "b.txt"}).empty() : others({"a.txt"}).empty();
        };
        {
            // The inner scope destroys this writer without a commit before the checks below look
            // at the file.
            FileWriter dropped(path("a.txt"));
            dropped.write(pieces[0]);
            dropped.write(pieces[2]);
        }
        EXPECT_EQ(read(path("a.txt")), old);
        EXPECT_TRUE(nothing_else());
        FileWriter writer(path("a.txt"));
        for (const auto& p : pieces) writer.write(p);
        const FileStamp stamp = writer.commit();
        EXPECT_EQ(read(path("a.txt")), joined);
        if (c.linked) {
            EXPECT_EQ(read(path("b.txt")), joined);
        }
        EXPECT_EQ(stamp, file_stamp(path("a.txt")));
        // The writer is still alive here, so commit itself must have left the folder tidy, not the
        // destructor.
        EXPECT_TRUE(nothing_else());
        fs::remove(path("a.txt"));
        // Without a link b.txt does not exist; remove then returns false and does not throw.
        fs::remove(path("b.txt"));
    }
}

TEST_F(TextFileTest, ReadTextDescriptorStopsAtAZeroByteAndTheCapacity) {
    const struct {
        Bytes bytes;
        std::size_t max;
        const char* error;  // nullptr: read whole
    } cases[] = {
        {"ab\ncd", 100, nullptr},
        {"ab\0cd"s, 100, "zero byte at offset 2"},
        {Bytes(101, 'x'), 100, "Text exceeds memo capacity"},
    };
    for (const auto& c : cases) {
        write(path("in.txt"), c.bytes);
        file_detail::Descriptor fd(::open(path("in.txt").c_str(), O_RDONLY));
        try {
            // The bytes come back as they are in the file: the lone LF of the first case is not
            // turned into CR LF as a load would do.
            EXPECT_EQ(read_text_descriptor(fd.get(), "in", c.max), c.bytes);
            EXPECT_EQ(c.error, nullptr);
        } catch (const std::exception& e) {
            // ASSERT leaves the test when no error was expected, so the null pointer never reaches
            // the find below.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kelpo
