/*
 * Keeps at most one background read in a single slot: starting fills it and taking empties it,
 * whether or not the request matches. The slot has no lock, so both calls belong on one thread.
 */
#include "app/early_read.h"

#include <future>
#include <utility>

namespace kelpo {

namespace {

struct Pending {
    std::string path;
    std::size_t max_bytes = 0;
    std::future<EarlyFile> file;
};

std::optional<Pending>& pending() {
    static std::optional<Pending> p;
    return p;
}

}  // namespace

void start_early_read(const std::string& path, std::size_t max_bytes) {
    pending().reset();  // waits for a read still running
    pending() = Pending{path, max_bytes, std::async(std::launch::async, [path, max_bytes] {
                            EarlyFile f;
                            f.bytes = load_text_file(path, max_bytes, &f.seen, FileKinds::regular);
                            return f;
                        })};
}

std::optional<EarlyFile> take_early_read(const std::string& path, std::size_t max_bytes) {
    std::optional<Pending> p = std::exchange(pending(), std::nullopt);
    // On a mismatch the future's destructor still waits for the read to end, and its error is
    // lost.
    if (!p || p->path != path || p->max_bytes != max_bytes) return std::nullopt;  // dropped
    return p->file.get();
}

}  // namespace kelpo
