#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "text/text_file.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelpo-file-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(m_dir))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static void write(const std::string& p, const Bytes& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static Bytes read(const std::string& p) { return read_file_bytes(p); }
    // Names in the folder other than the given ones: a leftover temporary file shows here.
    std::vector<std::string> others(std::initializer_list<std::string> known) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            const auto n = e.path().filename().string();
            if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
        }
        return out;
    }
    static void expect_error_naming(const std::function<void()>& f, const std::string& p) {
        try {
            f();
            ADD_FAILURE() << "no error for " << p;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        }
    }
    fs::path m_dir;
};

TEST_F(TextFileTest, LoadNormalisesLineBreaks) {
    write(path("a.txt"), "one\ntwo\rthree\r\n\xD6\n");
    EXPECT_EQ(load_text_file(path("a.txt")), "one\r\ntwo\r\nthree\r\n\xD6\r\n");
}

TEST_F(TextFileTest, LoadRefusesAZeroByteAndGivesItsOffset) {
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
    fs::create_directory(path("d"));
    expect_error_naming([&] { load_text_file(path("d")); }, path("d"));
}

TEST_F(TextFileTest, LoadRefusesWhatExceedsTheCapacity) {
    write(path("big.txt"), Bytes(100, 'x'));
    EXPECT_THROW(load_text_file(path("big.txt"), 99), CapacityError);
    EXPECT_EQ(load_text_file(path("big.txt"), 100).size(), 100u);
    // Normalising can grow a text past the limit too.
    write(path("lf.txt"), Bytes(60, '\n'));
    EXPECT_THROW(load_text_file(path("lf.txt"), 100), CapacityError);
}

TEST_F(TextFileTest, SaveWritesBytesExactlyAndLeavesNoTemporaryFile) {
    const Bytes bytes = "\xD6\xD0\r\n\x80\xFF\r\nend"s;
    save_file_atomic(path("new.txt"), bytes);
    EXPECT_EQ(read(path("new.txt")), bytes);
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
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFileTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    fs::create_directory(path("real"));
    write(path("real/t.txt"), "old");
    fs::create_symlink("real/t.txt", path("link.txt"));
    save_file_atomic(path("link.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(read(path("real/t.txt")), "new");
}

TEST_F(TextFileTest, SaveToAReadOnlyFileFailsAndKeepsIt) {
    write(path("ro.txt"), "old");
    ::chmod(path("ro.txt").c_str(), 0444);
    expect_error_naming([&] { save_file_atomic(path("ro.txt"), "new"); }, path("ro.txt"));
    EXPECT_EQ(read(path("ro.txt")), "old");
    EXPECT_TRUE(others({"ro.txt"}).empty());
}

TEST_F(TextFileTest, SaveThroughAMissingFolderFails) {
    expect_error_naming([&] { save_file_atomic(path("no/such/a.txt"), "x"); }, path("no/such/a.txt"));
}

TEST_F(TextFileTest, SaveIntoAFolderWithoutWriteAccessFails) {
    // root may write anywhere on a normal file system; /proc refuses everyone.
    const std::string target =
        ::geteuid() == 0 ? "/proc/kelpo-test.txt" : (fs::create_directory(path("ro")),
                                                     ::chmod(path("ro").c_str(), 0555),
                                                     path("ro/a.txt"));
    expect_error_naming([&] { save_file_atomic(target, "x"); }, target);
}

TEST_F(TextFileTest, SaveToAFullDeviceReportsTheError) {
    expect_error_naming([&] { save_file_atomic("/dev/full", "x"); }, "/dev/full");
}

// A write cut short part-way (here by a file-size limit, as a full disk would) leaves the old
// file whole and no temporary file behind.
TEST_F(TextFileTest, APartialWriteKeepsTheOldFileWhole) {
    const Bytes old = "the old text\r\n";
    write(path("keep.txt"), old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        try {
            save_file_atomic(path("keep.txt"), Bytes(1 << 20, 'n'));
        } catch (const FileError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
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

}  // namespace
}  // namespace kelpo
