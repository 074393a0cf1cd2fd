// What the recovery journal costs the editor: the time a keystroke takes with and without a
// journal kept beside the document (the writer thread does the writing), and a whole-text
// command on a large text: the command itself with and without the journal, and the time
// until its snapshot is on the disk. Journals go to a fresh folder under FOLDER.
// Usage: journal_cost FOLDER [MEGABYTES (100)] [KEYSTROKES (200000)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/recovery_keeper.h"
#include "document/document.h"
#include "gbk_corpus.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Types keys letters into a 1 MB text, a word and a pause now and then, as a person would.
double typing_ms(bool journaled, const std::string& folder, std::size_t keys) {
    kelpo::Document d;
    d.load(gbk_corpus(1 << 20));
    std::unique_ptr<kelpo::RecoveryKeeper> keeper;
    if (journaled) keeper = std::make_unique<kelpo::RecoveryKeeper>(d, folder);
    std::size_t at = d.size() / 2;
    std::int64_t now = 0;
    const auto start = Clock::now();
    for (std::size_t k = 0; k < keys; ++k) {
        now += (k % 7 == 6) ? 1500 : 120;
        d.type({at, at}, (k % 7 == 6) ? " " : "a", now);
        ++at;
    }
    const double ms = ms_since(start);
    if (keeper) keeper->discard();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: journal_cost FOLDER [MEGABYTES] [KEYSTROKES]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/recovery";
    std::filesystem::create_directories(folder);
    const std::size_t mb = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;
    const std::size_t keys = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200000;

    const double bare = typing_ms(false, folder, keys), kept = typing_ms(true, folder, keys);
    std::printf("keystroke: %.5f ms with the journal, %.5f ms without (%zu keys), journal's own %.5f ms\n",
                kept / keys, bare / keys, keys, (kept - bare) / keys);

    for (const bool journaled : {false, true}) {
        kelpo::Document d;
        d.load(gbk_corpus(mb << 20));
        std::unique_ptr<kelpo::RecoveryKeeper> keeper;
        if (journaled) {
            keeper = std::make_unique<kelpo::RecoveryKeeper>(d, folder);
            d.replace({0, 0}, "x");  // a journal already open, as after the first keystroke
            keeper->flush();
        }
        kelpo::Bytes result = d.text();
        std::reverse(result.begin(), result.end());  // a whole-text command's new text
        const auto start = Clock::now();
        d.replace_taking({0, d.size()}, std::move(result));
        const double command = ms_since(start);
        if (keeper) keeper->flush();
        const double on_disk = ms_since(start);
        if (journaled)
            std::printf("whole-text command on %zu MB: %.1f ms with the journal, on the disk after %.1f ms\n",
                        mb, command, on_disk);
        else std::printf("whole-text command on %zu MB: %.1f ms without a journal\n", mb, command);
        if (keeper) keeper->discard();
    }
    return 0;
}
