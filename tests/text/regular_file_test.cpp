// The editor's load takes regular files only, and says at once what else a path names,
// without waiting for a pipe's writer; the stream readers still read pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "text/files/text_file.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;
using Kind = NotRegularFileError::Kind;

// Gives each test its own new folder under /tmp and removes it with its contents afterwards.
class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the name it chose in place of the X's.
        char tmpl[] = "/tmp/kelpo-regular-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // The kind a regular-only load reports for p, on a thread so a block shows as a failure.
    static std::optional<Kind> refused_as(const std::string& p) {
        // The path is captured by value, so the thread has its own copy.
        auto load = std::async(std::launch::async, [p]() -> std::optional<Kind> {
            try {
                load_text_file(p, 1 << 20, nullptr, FileKinds::regular);
            } catch (const NotRegularFileError& e) {
                // The message must name the path that was refused.
                EXPECT_NE(std::string(e.what()).find(p), std::string::npos);
                return e.kind();
            }
            // Reached when the load went through, so an accepted path differs from any expected
            // kind.
            return std::nullopt;
        });
        if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the load of " << p << " blocks";
            // Let it go: open the FIFO for writing so the blocked open returns.
            const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
            // Closing the only writing end gives the reader an end of file, so the load can
            // finish.
            if (fd >= 0) ::close(fd);
        }
        // Waits for the thread and rethrows whatever the load threw besides NotRegularFileError.
        return load.get();
    }
    fs::path m_dir;
};

TEST_F(RegularFileTest, PipesSocketsAndDevicesAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // The target is relative and resolves in the link's own folder. A link is reported as the kind
    // it leads to.
    fs::create_symlink("fifo", path("fifo-link"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = path("sock");
    // Strictly less, so that a zero byte from the cleared struct still ends the copied path.
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
    // Binding is what creates the socket's file; nothing has to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    struct Case {
        std::string path;
        Kind kind;
    } cases[] = {{path("fifo"), Kind::fifo},
                 {path("fifo-link"), Kind::fifo},
                 {sock_path, Kind::socket},
                 {"/dev/null", Kind::device},
                 {"/dev/zero", Kind::device}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(refused_as(c.path), c.kind);
    }
    ::close(sock);
}

TEST_F(RegularFileTest, RegularFilesLoadAsBeforeAndFoldersStayFolderErrors) {
    std::ofstream(path("a.txt"), std::ios::binary) << "one\ntwo";
    FileStamp seen;
    // The lone LF comes back as CR LF, so the kind check leaves the usual normalising in place.
    EXPECT_EQ(load_text_file(path("a.txt"), 100, &seen, FileKinds::regular), "one\r\ntwo");
    EXPECT_TRUE(seen.exists);
    EXPECT_THROW(load_text_file(m_dir.string(), 100, nullptr, FileKinds::regular), FileError);
    // EXPECT_THROW would also accept a type derived from FileError, so the load runs again to rule
    // out NotRegularFileError.
    try {
        load_text_file(m_dir.string(), 100, nullptr, FileKinds::regular);
    } catch (const NotRegularFileError&) {
        ADD_FAILURE() << "a folder is its own error";
    } catch (const FileError&) {
    }
}

TEST_F(RegularFileTest, TheStreamLoadStillReadsAFifo) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // Opening a FIFO waits for the other end, so writer and reader need separate threads. The
    // temporary stream closes at the end of the statement, which ends the reader's input.
    std::thread writer([&] { std::ofstream(path("fifo"), std::ios::binary) << "from\na pipe"; });
    EXPECT_EQ(load_text_file(path("fifo"), 100), "from\r\na pipe");
    writer.join();
}

}  // namespace
}  // namespace kelpo
