// The special-processing commands on texts of 1, 10 and 100 MB, as kelpo-text runs them.
// Rows are Chinese prose with punctuation, spaces and some blank rows; the transpose gets
// 256 rows whose width grows with the size.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <random>

#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "text/bytes/byte_lines.h"

namespace {

using kelpo::ByteLines;
using kelpo::Bytes;
using kelpo::LineList;

// Whole pieces of one or two bytes are added until the row has reached width, so no double-byte
// character is ever cut and a row may end one byte over. A width of 0 gives an empty row.
Bytes prose_row(std::mt19937& rng, std::size_t width) {
    static const char* const kPieces[] = {
        "\xD6\xD0", "\xCE\xC4", "\xD7\xD6", "\xC4\xE3", "\xBA\xC3", "\xCA\xE9", "\xA3\xAC", "\xA1\xA3",
        "\xA1\xB0", "\xA1\xB1", "\xA3\xA8", "\xA3\xA9", " ",        "ab",       "\t",       "(",
    };
    Bytes row;
    while (row.size() < width) row += kPieces[rng() % std::size(kPieces)];
    return row;
}

// A text of about `size` bytes in rows of 20-100 bytes, one in eight of them blank.
const Bytes& prose(std::size_t size) {
    // Texts stay in the map for the whole run, so benchmarks of the same size share one text. Map
    // nodes do not move, so a reference handed out earlier stays valid when another size is added.
    static std::map<std::size_t, Bytes> cache;
    Bytes& text = cache[size];
    if (!text.empty()) return text;
    std::mt19937 rng(42);
    // The last row starts below size and adds at most 102 bytes (99 asked for, one over, CR LF),
    // so 128 spare bytes are enough to avoid a reallocation.
    text.reserve(size + 128);
    while (text.size() < size) {
        text += rng() % 8 == 0 ? Bytes("  \t") : prose_row(rng, 20 + rng() % 80);
        text += "\r\n";
    }
    return text;
}

// 256 rows of size / 256 bytes each.
const Bytes& grid(std::size_t size) {
    static std::map<std::size_t, Bytes> cache;
    Bytes& text = cache[size];
    if (!text.empty()) return text;
    std::mt19937 rng(7);
    // The 2 taken off is the CR LF: 1 MB gives 4096 - 2 = 4094 bytes of prose, so each row is 4096
    // or 4097 bytes with its break. The subtraction is unsigned, so size must be at least 512.
    for (int i = 0; i < 256; ++i) text += prose_row(rng, size / 256 - 2) + "\r\n";
    return text;
}

using Command = std::function<void(LineList&, LineList&, LineList&)>;

void run(benchmark::State& state, const Bytes& text, const Command& command) {
    // The lists live outside the loop so that the rows of one pass are freed by the paused
    // set_text and clear calls of the next.
    ByteLines editor, txt, pop;
    for (auto _ : state) {
        state.PauseTiming();  // setting up and freeing the last run's rows is not the command
        editor.set_text(text);
        txt.clear();
        pop.clear();
        state.ResumeTiming();
        command(editor, txt, pop);
        benchmark::DoNotOptimize(editor.rows());
    }
    // The rate is based on the input text, whatever size the command's result has.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

constexpr std::size_t kMB = 1 << 20;

void BM_h2v(benchmark::State& state) {
    // The text is built while the arguments of run are evaluated, before its timing loop starts.
    run(state, grid(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList& p) { kelpo::h2v_txt(e, t, p, {}); });
}
void BM_v2h(benchmark::State& state) {
    run(state, grid(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList& p) { kelpo::v2h_txt(e, t, p, {}); });
}
void BM_mirror(benchmark::State& state) {
    run(state, prose(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList&) { kelpo::mirror_txt(e, t); });
}
void BM_add_lines(benchmark::State& state) {
    run(state, prose(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList&) { kelpo::add_empty_lines(e, t); });
}
void BM_add_columns(benchmark::State& state) {
    run(state, prose(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList&) { kelpo::add_empty_columns(e, t); });
}
void BM_remove_lines(benchmark::State& state) {
    run(state, prose(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList&) { kelpo::remove_empty_lines(e, t); });
}
void BM_remove_spaces(benchmark::State& state) {
    run(state, prose(state.range(0) * kMB),
        [](LineList& e, LineList& t, LineList&) { kelpo::remove_spaces(e, t); });
}

// Each Arg is a size in MB, read back through state.range(0). UseRealTime takes rates and
// iteration counts from wall-clock time, so work done on other threads would still be counted.
#define KELPO_SIZES ->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_h2v) KELPO_SIZES;
BENCHMARK(BM_v2h) KELPO_SIZES;
BENCHMARK(BM_mirror) KELPO_SIZES;
BENCHMARK(BM_add_lines) KELPO_SIZES;
BENCHMARK(BM_add_columns) KELPO_SIZES;
BENCHMARK(BM_remove_lines) KELPO_SIZES;
BENCHMARK(BM_remove_spaces) KELPO_SIZES;

}  // namespace

BENCHMARK_MAIN();
