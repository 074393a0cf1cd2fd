// Pick orders and column/row scrambling at the sizes the commands must handle: a 4 MB row
// (2 Mi cells) and a million rows.

#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "scramble/line_scramble.h"
#include "scramble/pick_order.h"
#include "scramble/scramble_commands.h"
#include "text/bytes/byte_lines.h"

namespace {

using namespace kelpo;

// Scrambling and unscrambling must use the same value, or the unscramble benchmarks would work on
// a text that does not belong to their password.
constexpr std::int32_t kPassword = 987654321;

Bytes random_row(std::mt19937& rng, std::size_t n) {
    // The range leaves out CR, LF and the other control bytes below 0x20, so a random row never
    // breaks into two. Bytes are drawn one by one, with no care for double-byte pairs.
    std::uniform_int_distribution<int> byte(0x20, 0xFE);
    Bytes row(n, ' ');
    for (auto& c : row) c = static_cast<char>(byte(rng));
    return row;
}

// rows rows of width bytes each, ending with CR LF.
const ByteLines& text_of_rows(std::size_t rows, std::size_t width) {
    // The key is the pair of row count and width, so the runs on a million rows of 80 bytes share
    // one text.
    static std::map<std::pair<std::size_t, std::size_t>, ByteLines> cache;
    auto& lines = cache[{rows, width}];
    if (lines.count() == 0) {
        std::mt19937 rng(1);
        std::vector<Bytes> all;
        all.reserve(rows + 1);
        for (std::size_t i = 0; i < rows; ++i) all.push_back(random_row(rng, width));
        // The empty row after the last break is what makes the last real row end with CR LF too,
        // hence rows + 1 in the reserve.
        all.emplace_back();
        lines = ByteLines::from_rows(all);
    }
    return lines;
}

void BM_ColumnPickOrder(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(column_pick_order(n, kPassword));
    // Hands N to the curve fit asked for by Complexity below; without it there is nothing to fit
    // the times against.
    state.SetComplexityN(state.range(0));
}
// The times of all four sizes are fitted to N log N, and the report gives the factor and the error
// of the fit. 1 << 21 is the cell count of a 4 MB row at two bytes a cell.
BENCHMARK(BM_ColumnPickOrder)
    ->Arg(1 << 17)
    ->Arg(1 << 20)
    ->Arg(1 << 21)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_RowPickOrder(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(row_pick_order(n, kPassword));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RowPickOrder)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_BreakLine4MB(benchmark::State& state) {
    std::mt19937 rng(2);
    const Bytes row = random_row(rng, 4 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(break_line(row, kPassword, true));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(row.size()));
}
BENCHMARK(BM_BreakLine4MB)->Unit(benchmark::kMillisecond);

void BM_UnbreakLine4MB(benchmark::State& state) {
    std::mt19937 rng(2);
    // Scrambling the row is setup and not timed. The password and flag must match those of the
    // unbreak_line call in the loop.
    const Bytes scrambled = break_line(random_row(rng, 4 << 20), kPassword, true);
    for (auto _ : state) benchmark::DoNotOptimize(unbreak_line(scrambled, kPassword, true));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(scrambled.size()));
}
BENCHMARK(BM_UnbreakLine4MB)->Unit(benchmark::kMillisecond);

// The whole command on args: rows, width of a row, columns (1) or rows (0), unscramble.
void BM_WholeText(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const auto width = static_cast<std::size_t>(state.range(1));
    const ScrambleMode mode = state.range(2) ? ScrambleMode::columns : ScrambleMode::rows;
    const bool unscramble = state.range(3) != 0;
    // A copy, because the scrambling below works on the list in place and the cached text is
    // shared with the other runs.
    ByteLines original = text_of_rows(rows, width);
    if (unscramble) {
        ByteLines txt, pop;
        // The unscramble runs need scrambled input, made here once with the same mode, password
        // and flag. The txt and pop lists of this step are dropped.
        scramble_text(mode, original, txt, pop, kPassword, true, 688);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a fresh copy, made with the clock stopped; otherwise the second
        // pass would work on the output of the first.
        ByteLines editor = original, txt, pop;
        state.ResumeTiming();
        if (unscramble) benchmark::DoNotOptimize(unscramble_text(mode, editor, txt, pop, kPassword, true));
        else benchmark::DoNotOptimize(scramble_text(mode, editor, txt, pop, kPassword, true, 688));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(original.text_size()));
}
// Args follow the order of ArgNames. The first four runs take 1,000,000 rows of 80 bytes,
// 82,000,000 bytes with their breaks; the last two take a single 4 MB row, by columns only.
BENCHMARK(BM_WholeText)
    ->ArgNames({"rows", "width", "columns", "unscramble"})
    ->Args({1'000'000, 80, 1, 0})
    ->Args({1'000'000, 80, 1, 1})
    ->Args({1'000'000, 80, 0, 0})
    ->Args({1'000'000, 80, 0, 1})
    ->Args({1, 4 << 20, 1, 0})
    ->Args({1, 4 << 20, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
