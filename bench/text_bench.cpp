// The text library on a large GBK text: line-break normalisation, the line list, and the
// file round trip (load with normalisation, atomic save).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "text/bytes/line_routines.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/line_breaks.h"
#include "text/files/text_file.h"

namespace {

kelpo::Bytes corpus(std::size_t bytes, bool lf_only) {
    std::mt19937 rng(1);
    kelpo::Bytes t;
    // A line is at most 60 characters and a CR LF, 122 bytes, and the last one starts below the
    // limit, so 128 spare bytes prevent a reallocation.
    t.reserve(bytes + 128);
    while (t.size() < bytes) {
        const int chars = 10 + static_cast<int>(rng() % 51);
        for (int i = 0; i < chars; ++i) {
            // Lead bytes run from B0 to D6 and trail bytes from A1 to FE. Neither can be CR or LF,
            // so the only breaks are those added after each line.
            t += static_cast<char>(0xB0 + rng() % 0x27);
            t += static_cast<char>(0xA1 + rng() % 0x5E);
        }
        t += lf_only ? "\n" : "\r\n";
    }
    return t;
}

void set_bytes(benchmark::State& state, std::size_t n) {
    // To be called after the timing loop, when the iteration count is final; n is the bytes of one
    // pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_normalize_lf(benchmark::State& state) {
    // With LF alone, each line needs its break rewritten.
    const auto text = corpus(static_cast<std::size_t>(state.range(0)) << 20, true);
    for (auto _ : state) benchmark::DoNotOptimize(kelpo::normalize_line_breaks(text));
    set_bytes(state, text.size());
}

void BM_normalize_already_normal(benchmark::State& state) {
    // The same kind of text with CR LF already in place: the cost of a pass that has nothing to
    // convert.
    const auto text = corpus(static_cast<std::size_t>(state.range(0)) << 20, false);
    for (auto _ : state) benchmark::DoNotOptimize(kelpo::normalize_line_breaks(text));
    set_bytes(state, text.size());
}

void BM_byte_lines_split_and_join(benchmark::State& state) {
    const auto text = corpus(static_cast<std::size_t>(state.range(0)) << 20, false);
    for (auto _ : state) {
        // The split in the constructor and the join in text() are timed together.
        kelpo::ByteLines lines(text);
        benchmark::DoNotOptimize(lines.text());
    }
    set_bytes(state, text.size());
}

void BM_byte_lines_copy_by_add(benchmark::State& state) {
    const kelpo::ByteLines from(corpus(static_cast<std::size_t>(state.range(0)) << 20, false));
    for (auto _ : state) {
        kelpo::ByteLines to;
        // The target starts empty in each pass and gets one row at a time, so the cost of its
        // growth is measured too. The source is split once, before the loop.
        for (kelpo::RowIndex i = 0; i < from.count(); ++i) to.add(from.row(i));
        benchmark::DoNotOptimize(to.rows());
    }
    set_bytes(state, from.text_size());
}

void BM_sourcememo_max_wide(benchmark::State& state) {
    const auto text = corpus(static_cast<std::size_t>(state.range(0)) << 20, false);
    for (auto _ : state) {
        state.PauseTiming();
        // Splitting the text is left out of the time, so only the width scan counts.
        kelpo::ByteLines lines(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(kelpo::sourcememo_max_wide(lines));
    }
    set_bytes(state, text.size());
}

void BM_load_and_atomic_save(benchmark::State& state) {
    const auto text = corpus(static_cast<std::size_t>(state.range(0)) << 20, true);
    const std::string in = "/tmp/kelpo-bench-in.txt", out = "/tmp/kelpo-bench-out.txt";
    // The input file is written once, before the clock starts, with LF breaks, so each load has to
    // normalise it.
    kelpo::save_file_atomic(in, text);
    for (auto _ : state) {
        const auto loaded = kelpo::load_text_file(in);
        // Each pass replaces the output of the one before. What is saved is the normalised text,
        // while the rate counts only the bytes of the LF text.
        kelpo::save_file_atomic(out, loaded);
    }
    set_bytes(state, text.size());
    std::remove(in.c_str());
    std::remove(out.c_str());
}

}  // namespace

// Arg is in MB and shifted by 20 bits in the benchmarks: 100 is 104,857,600 bytes.
BENCHMARK(BM_normalize_lf)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_normalize_already_normal)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_byte_lines_split_and_join)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_byte_lines_copy_by_add)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sourcememo_max_wide)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_and_atomic_save)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
