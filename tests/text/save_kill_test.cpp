// kill -9 at random moments of a large save: the target is always the old or the new bytes,
// whole, and no temporary file outlives the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "text/files/text_file.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSaveBytes = std::size_t{50} << 20;
// 24 kills in three parts, one test each, so that no single test runs long under the
// sanitizers.
constexpr int kKills = 8;
constexpr int kKillParts = 3;
constexpr int kMostAttempts = 70;  // a save that ends before its kill counts as no kill

// Two texts of the same size that differ in every 4 KiB page, so a mix of both shows.
Bytes text_of(char fill) {
    Bytes t(kSaveBytes, fill);
    for (std::size_t i = 0; i < t.size(); i += 4096) t[i] = '\n';
    return t;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

class SaveKillParts : public ::testing::TestWithParam<int> {};

TEST_P(SaveKillParts, AKilledSaveLeavesTheOldOrTheNewBytesWholeAndNoTemporaryFile) {
    char tmpl[] = "/tmp/kelpo-kill-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string target = (dir / "big.txt").string();
    const Bytes texts[2] = {text_of('a'), text_of('b')};
    save_file_atomic(target, texts[0]);

    // How long one save takes here, so the kills land across the whole of one.
    const auto t0 = std::chrono::steady_clock::now();
    save_file_atomic(target, texts[0]);
    const auto save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> moment(0, save_us / 2);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", one save " + std::to_string(save_us) + " us");

    int killed = 0, old_bytes = 0, new_bytes = 0, left_behind = 0, i = 0;
    for (; killed < kKills && i < kMostAttempts; ++i) {
        const int next = (i + 1) % 2;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            save_file_atomic(target, texts[next]);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool was_killed = WIFSIGNALED(status);
        killed += was_killed;

        const Bytes now = read_file_bytes(target);
        const bool is_old = now == texts[1 - next], is_new = now == texts[next];
        ASSERT_TRUE(is_old || is_new)
            << "kill " << i << ": the file holds " << now.size() << " bytes of neither text";
        if (was_killed) (is_new ? new_bytes : old_bytes)++;
        // The save after a crash clears what the crash left; then the target is renewed.
        if (names_in(dir).size() > 1) ++left_behind;
        save_file_atomic(target, texts[next]);
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"big.txt"}) << "after kill " << i;
    }
    std::cout << "[ kills ] " << killed << " killed in " << i << " saves, leaving " << old_bytes
              << " old and " << new_bytes << " new texts; " << left_behind << " left a name behind\n";
    EXPECT_GE(killed, kKills);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Parts, SaveKillParts, ::testing::Range(0, kKillParts));

}  // namespace
}  // namespace kelpo
