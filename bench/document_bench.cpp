// The document on a 100 MB GBK text, each figure beside a plain std::string doing the same
// in the same run: load, single-byte inserts at random places, row lookups, the whole text,
// a whole-text replace with its undo and redo, and char_start in the middle of a 20 MB row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "document/document.h"
#include "gbk_corpus.h"
#include "text/gbk/gbk.h"

namespace {

constexpr std::size_t kMb = 1 << 20;

const kelpo::Bytes& corpus() {
    static const kelpo::Bytes text = gbk_corpus(100 * kMb);
    return text;
}

std::vector<std::size_t> random_offsets(std::size_t n, std::size_t below, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::size_t> out(n);
    for (auto& o : out) o = rng() % below;
    return out;
}

// The corpus as a document fragmented by a million single-byte inserts at random places, for
// the benchmarks that want many pieces.
kelpo::Document& fragmented() {
    static kelpo::Document d;
    if (d.size() == 0) {
        d.load(kelpo::Bytes(corpus()));
        for (std::size_t at : random_offsets(1'000'000, corpus().size(), 1)) d.replace({at, at}, "x");
    }
    return d;
}

void BM_document_load(benchmark::State& state) {
    corpus();
    kelpo::Document d;
    for (auto _ : state) {
        state.PauseTiming();
        kelpo::Bytes copy = corpus();
        state.ResumeTiming();
        d.load(std::move(copy));
        benchmark::DoNotOptimize(d.row_count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().size()));
}

// The plain string's load: find its rows, as any editor must.
void BM_string_find_rows(benchmark::State& state) {
    const kelpo::Bytes& t = corpus();
    for (auto _ : state) {
        std::vector<std::size_t> starts{0};
        for (std::size_t i = t.find("\r\n"); i != kelpo::Bytes::npos; i = t.find("\r\n", i + 2))
            starts.push_back(i + 2);
        benchmark::DoNotOptimize(starts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().size()));
}

void BM_document_insert_1m(benchmark::State& state) {
    kelpo::Document d;
    d.load(kelpo::Bytes(corpus()));
    const auto offsets = random_offsets(1'000'000, corpus().size(), 1);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t at = offsets[i++] % (d.size() + 1);
        d.replace({at, at}, "x");
    }
    state.counters["pieces"] = static_cast<double>(d.piece_count());
}

void BM_string_insert(benchmark::State& state) {
    kelpo::Bytes t = corpus();
    const auto offsets = random_offsets(1'000'000, t.size(), 1);
    std::size_t i = 0;
    for (auto _ : state) t.insert(offsets[i++] % (t.size() + 1), 1, 'x');
}

// Arg 0: the loaded document (one piece); arg 1: the fragmented one.
void BM_document_row_of(benchmark::State& state) {
    kelpo::Document loaded;
    if (!state.range(0)) loaded.load(kelpo::Bytes(corpus()));
    const kelpo::Document& d = state.range(0) ? fragmented() : loaded;
    const auto offsets = random_offsets(1'000'000, d.size(), 2);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(d.row_of(offsets[i++ % offsets.size()]));
    state.counters["pieces"] = static_cast<double>(d.piece_count());
}

void BM_document_row_start(benchmark::State& state) {
    kelpo::Document loaded;
    if (!state.range(0)) loaded.load(kelpo::Bytes(corpus()));
    const kelpo::Document& d = state.range(0) ? fragmented() : loaded;
    const auto rows = random_offsets(1'000'000, d.row_count(), 3);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(d.row_start(rows[i++ % rows.size()]));
}

// The plain string with a table of row starts beside it (which every edit would have to
// shift): row_of by binary search.
void BM_string_row_table_row_of(benchmark::State& state) {
    const kelpo::Bytes& t = corpus();
    std::vector<std::size_t> starts{0};
    for (std::size_t i = t.find("\r\n"); i != kelpo::Bytes::npos; i = t.find("\r\n", i + 2))
        starts.push_back(i + 2);
    const auto offsets = random_offsets(1'000'000, t.size(), 2);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t o = offsets[i++ % offsets.size()];
        benchmark::DoNotOptimize(std::upper_bound(starts.begin(), starts.end(), o) - starts.begin());
    }
}

// The plain string without a table: count the breaks before the offset.
void BM_string_scan_row_of(benchmark::State& state) {
    const kelpo::Bytes& t = corpus();
    const auto offsets = random_offsets(1000, t.size(), 2);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t o = offsets[i++ % offsets.size()];
        std::size_t rows = 0;
        for (std::size_t p = t.find("\r\n"); p != kelpo::Bytes::npos && p + 2 <= o; p = t.find("\r\n", p + 2))
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}

void BM_document_text(benchmark::State& state) {
    const bool many = state.range(0);
    kelpo::Document loaded;
    if (!many) loaded.load(kelpo::Bytes(corpus()));
    const kelpo::Document& d = many ? fragmented() : loaded;
    for (auto _ : state) benchmark::DoNotOptimize(d.text());
    state.counters["pieces"] = static_cast<double>(d.piece_count());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

void BM_string_copy(benchmark::State& state) {
    corpus();
    for (auto _ : state) benchmark::DoNotOptimize(kelpo::Bytes(corpus()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().size()));
}

// One iteration: the whole text replaced (kept without a copy), undone, redone, each timed
// on its own; arg 1 runs it on the fragmented document.
void BM_document_whole_replace_undo_redo(benchmark::State& state) {
    const bool many = state.range(0);
    kelpo::Document loaded;
    if (!many) loaded.load(kelpo::Bytes(corpus()));
    kelpo::Document& d = many ? fragmented() : loaded;
    const std::size_t pieces = d.piece_count();
    double replace_s = 0, undo_s = 0, redo_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kelpo::Bytes other(corpus().rbegin(), corpus().rend());
        auto t0 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        d.replace_taking({0, d.size()}, std::move(other));
        auto t1 = std::chrono::steady_clock::now();
        d.undo();
        auto t2 = std::chrono::steady_clock::now();
        d.redo();
        auto t3 = std::chrono::steady_clock::now();
        d.undo();
        state.PauseTiming();
        replace_s += std::chrono::duration<double>(t1 - t0).count();
        undo_s += std::chrono::duration<double>(t2 - t1).count();
        redo_s += std::chrono::duration<double>(t3 - t2).count();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["replace_ms"] = replace_s / n * 1e3;
    state.counters["undo_ms"] = undo_s / n * 1e3;
    state.counters["redo_ms"] = redo_s / n * 1e3;
}

// Select All + Delete and its undo; arg 1 on the fragmented document.
void BM_document_delete_all_undo(benchmark::State& state) {
    const bool many = state.range(0);
    kelpo::Document loaded;
    if (!many) loaded.load(kelpo::Bytes(corpus()));
    kelpo::Document& d = many ? fragmented() : loaded;
    const std::size_t pieces = d.piece_count();
    for (auto _ : state) {
        d.replace({0, d.size()}, "");
        d.undo();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}

// The plain string's whole-text replace and undo: copy the new text in, the old one back.
void BM_string_whole_replace_undo(benchmark::State& state) {
    kelpo::Bytes t = corpus();
    const kelpo::Bytes other(corpus().rbegin(), corpus().rend());
    kelpo::Bytes saved;
    for (auto _ : state) {
        saved = t;
        t = other;
        t = saved;
        benchmark::DoNotOptimize(t.data());
    }
}

kelpo::Bytes hanzi_row(std::size_t bytes) {
    std::mt19937 rng(5);
    kelpo::Bytes row;
    row.reserve(bytes);
    while (row.size() < bytes) {
        row += static_cast<char>(0xB0 + rng() % 0x27);
        row += static_cast<char>(0xA1 + rng() % 0x5E);
    }
    return row;
}

// char_start in the middle of one 20 MB row of hanzi (every byte a lead byte): arg 0 on a
// fresh document each time (the first use fills the checkpoints), arg 1 warm.
void BM_document_char_start_mid_row(benchmark::State& state) {
    const bool warm = state.range(0);
    const kelpo::Bytes row = hanzi_row(20 * kMb);
    kelpo::Document d;
    d.load(kelpo::Bytes(row));
    std::mt19937_64 rng(6);
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            d.load(kelpo::Bytes(row));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(d.char_start(10 * kMb + 1 + rng() % 1000));
    }
}

// The plain way: walk the characters from the row's start.
void BM_string_char_start_mid_row(benchmark::State& state) {
    const kelpo::Bytes row = hanzi_row(20 * kMb);
    for (auto _ : state) benchmark::DoNotOptimize(kelpo::is_gbk_char_boundary(row, 10 * kMb + 1));
}

}  // namespace

BENCHMARK(BM_document_load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_string_find_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_document_insert_1m)->Iterations(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_string_insert)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_document_row_of)->Arg(0)->Arg(1)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_document_row_start)->Arg(0)->Arg(1)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_string_row_table_row_of)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_string_scan_row_of)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_document_text)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_string_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_document_whole_replace_undo_redo)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_document_delete_all_undo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_string_whole_replace_undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_document_char_start_mid_row)->Arg(0)->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_document_char_start_mid_row)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_string_char_start_mid_row)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
