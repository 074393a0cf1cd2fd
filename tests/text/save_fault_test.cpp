// Saves where a new inode would lose something: a folder we may not write in, a file of
// another owner, extended attributes; the new bytes private until whole; and the copy of the
// old bytes a killed in-place save leaves, found and put back. The cases that need an
// ordinary user run in a child that becomes one (nobody) when the tests run as root.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "text/files/text_file.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

class SaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelpo-fault-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::chmod(m_dir.c_str(), 0755);
        fs::create_directory(path("state"));
        ::chmod(path("state").c_str(), 0777);
        ::setenv("XDG_STATE_HOME", path("state").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& e : fs::recursive_directory_iterator(m_dir))
            if (e.is_directory()) ::chmod(e.path().c_str(), 0755);
        fs::remove_all(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static void write(const std::string& p, const Bytes& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static Bytes read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static struct stat stat_of(const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st;
    }
    // Runs f as an ordinary user in a child; its exit status 0 means every check held.
    static bool as_user(const std::function<bool()>& f) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
            ::_exit(f() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // A folder only root may write in, holding a file the user may write.
    std::string locked_folder_file() {
        fs::create_directory(path("locked"));
        const std::string file = path("locked/a.txt");
        write(file, "old bytes");
        ::chmod(file.c_str(), 0666);
        ::chmod(path("locked").c_str(), 0755);
        return file;
    }
    fs::path m_dir;
};

// Modes of the files this process holds open in folder dir.
std::vector<unsigned> open_file_modes(const std::string& dir) {
    std::vector<unsigned> modes;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (ec || target.rfind(dir + "/", 0) != 0) continue;
        struct stat st {};
        if (::fstat(std::stoi(e.path().filename().string()), &st) == 0 && S_ISREG(st.st_mode))
            modes.push_back(st.st_mode & 07777);
    }
    return modes;
}

TEST_F(SaveFaultTest, TheNewBytesArePrivateUntilWholeThenTakeTheModeTheyShould) {
    const mode_t mask = ::umask(022);
    write(path("shared.txt"), "old");
    ::chmod(path("shared.txt").c_str(), 0664);
    for (const char* name : {"shared.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        FileWriter w(path(name));
        w.write("new bytes");
        const auto modes = open_file_modes(m_dir.string());
        ASSERT_EQ(modes.size(), 1u);
        EXPECT_EQ(modes[0], 0600u);
        w.commit();
    }
    EXPECT_EQ(stat_of(path("shared.txt")).st_mode & 07777, 0664u);
    EXPECT_EQ(stat_of(path("new.txt")).st_mode & 07777, 0644u);
    ::umask(mask);
}

TEST_F(SaveFaultTest, AWritableFileInAFolderWeMayNotWriteInIsSavedInPlace) {
    const std::string file = locked_folder_file();
    const ino_t inode = stat_of(file).st_ino;
    EXPECT_TRUE(as_user([&] {
        try {
            save_file_atomic(file, "new bytes");
        } catch (const FileError&) {
            return false;
        }
        return true;
    }));
    EXPECT_EQ(read(file), "new bytes");
    EXPECT_EQ(stat_of(file).st_ino, inode);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("locked")), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(path("state/kelpo/copies")));
}

TEST_F(SaveFaultTest, AnotherOwnersFileKeepsItsOwnerAndInode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    fs::create_directory(path("shared"));
    ::chmod(path("shared").c_str(), 0777);
    const std::string file = path("shared/theirs.txt");
    write(file, "old");
    ::chmod(file.c_str(), 0646);
    const struct stat before = stat_of(file);
    EXPECT_TRUE(as_user([&] {
        save_file_atomic(file, "written by nobody");
        return true;
    }));
    const struct stat after = stat_of(file);
    EXPECT_EQ(read(file), "written by nobody");
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0646u);
}

TEST_F(SaveFaultTest, ExtendedAttributesSurviveTheSave) {
    const std::string file = path("tagged.txt");
    write(file, "old");
    if (::setxattr(file.c_str(), "user.kelpo.tag", "blue", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    save_file_atomic(file, "new");
    char value[16] = {};
    ASSERT_EQ(::getxattr(file.c_str(), "user.kelpo.tag", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "blue");
    EXPECT_EQ(read(file), "new");
}

// An in-place save killed between its copy and its commit: the copy is found (its process is
// gone) and puts the old bytes back; a live save's copy is not offered.
TEST_F(SaveFaultTest, TheCopyOfAKilledInPlaceSaveIsFoundAndPutsTheOldBytesBack) {
    struct Case {
        const char* name;
        bool locked_folder;
    } cases[] = {{"hard link, copy beside", false}, {"locked folder, copy in the state folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        if (c.locked_folder) {
            file = locked_folder_file();
        } else {
            fs::create_directory(path("open"));
            ::chmod(path("open").c_str(), 0777);
            file = path("open/linked.txt");
            write(file, "old bytes");
            ::chmod(file.c_str(), 0666);
            fs::create_hard_link(file, path("open/other-name.txt"));
        }
        EXPECT_TRUE(find_save_copies(file).empty());
        EXPECT_TRUE(as_user([&] {
            auto* w = new FileWriter(file);  // never destroyed: the process dies mid-save
            w->write("half of the new");
            ::_exit(0);
            return true;
        }));
        EXPECT_EQ(read(file), "half of the new") << "the write went in place";
        const auto copies = find_save_copies(file);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(read(copies[0]), "old bytes");
        restore_save_copy(copies[0], file);
        EXPECT_EQ(read(file), "old bytes");
        EXPECT_FALSE(fs::exists(copies[0]));
        EXPECT_TRUE(find_save_copies(file).empty());
        fs::remove_all(path("locked"));
        fs::remove_all(path("open"));
    }
}

// Stamps carry the hash of the bytes a load read or a save wrote; a stamp without one (a
// plain stat) still compares by identity, size and time.
TEST_F(SaveFaultTest, StampsCompareHashesOnlyWhenBothHaveOne) {
    const std::string file = path("h.txt");
    write(file, "one\ntwo");
    FileStamp loaded;
    load_text_file(file, 100, &loaded);
    ASSERT_TRUE(loaded.hash);
    EXPECT_EQ(*loaded.hash, fast_hash("one\ntwo")) << "the file's bytes, not the normalised text";
    EXPECT_EQ(loaded, file_stamp(file));
    EXPECT_EQ(loaded, hashed_file_stamp(file));
    const FileStamp saved = save_file_atomic(file, "three");
    ASSERT_TRUE(saved.hash);
    EXPECT_EQ(*saved.hash, fast_hash("three"));
    EXPECT_EQ(saved, hashed_file_stamp(file));
    FileStamp other = saved;
    other.hash = *saved.hash + 1;
    EXPECT_NE(saved, other);
    other.hash.reset();
    EXPECT_EQ(saved, other);
}

}  // namespace
}  // namespace kelpo
