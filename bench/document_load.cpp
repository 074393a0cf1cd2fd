// Reads a file into memory and loads it into a Document, then reports the time of each step,
// the rows, the size of the row index and the peak memory of the process.
// Usage: document_load FILE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "document/document.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: document_load FILE\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 1;
    std::fseek(f, 0, SEEK_END);
    kelpo::Bytes bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::fseek(f, 0, SEEK_SET);
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) return 1;
    const auto t1 = Clock::now();
    kelpo::Document d;
    d.load(std::move(bytes));
    const auto t2 = Clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double mb = static_cast<double>(d.size()) / (1 << 20);
    const double index_mb = static_cast<double>(d.row_count() - 1) * sizeof(std::size_t) / (1 << 20);
    const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
    std::printf("read %.1f ms, load %.1f ms, %.1f MB, %zu rows, row index %.1f MB, peak %.1f MB "
                "= %.3f x size, %.3f x size after the row index\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count(), mb, d.row_count(), index_mb,
                peak_mb, peak_mb / mb, (peak_mb - index_mb) / mb);
    return 0;
}
