// The status bar's caret count on a 20 MB line, beside the plain count of the whole line that
// a count per key without marks would cost, in the same run: a key typed at the line's end
// and counted, a step back counted, and the first count of the whole line.
#include <benchmark/benchmark.h>

#include "document/caret_position.h"
#include "document/document.h"
#include "text/gbk/gbk.h"

namespace {

// 20 MB in one line: two hanzi to each ASCII letter.
const kelpo::Bytes& long_line() {
    static const kelpo::Bytes line = [] {
        kelpo::Bytes t;
        t.reserve(20u << 20);
        while (t.size() < (20u << 20)) t += "\xD6\xD0\xCE\xC4x";
        return t;
    }();
    return line;
}

void BM_caret_key_at_the_end(benchmark::State& state) {
    kelpo::Document d;
    d.load(kelpo::Bytes(long_line()));
    kelpo::CaretPosition caret;
    d.subscribe([&](const kelpo::Change& c) { caret.changed(c.start); });
    benchmark::DoNotOptimize(caret.at(d, d.size()));
    for (auto _ : state) {
        d.replace({d.size(), d.size()}, "\xCE\xC4");
        benchmark::DoNotOptimize(caret.at(d, d.size()));
    }
}

void BM_caret_step_back(benchmark::State& state) {
    kelpo::Document d;
    d.load(kelpo::Bytes(long_line()));
    kelpo::CaretPosition caret;
    benchmark::DoNotOptimize(caret.at(d, d.size()));
    std::size_t at = d.size();
    for (auto _ : state) {
        at = at > 1 << 20 ? d.prev_char(at) : d.size();
        benchmark::DoNotOptimize(caret.at(d, at));
    }
}

void BM_caret_first_count(benchmark::State& state) {
    kelpo::Document d;
    d.load(kelpo::Bytes(long_line()));
    for (auto _ : state) {
        kelpo::CaretPosition caret;
        benchmark::DoNotOptimize(caret.at(d, d.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * long_line().size()));
}

// The peer: the characters of the whole line in a plain string, what a count from the
// line's start on every key would cost.
void BM_string_count_whole_line(benchmark::State& state) {
    const kelpo::Bytes& t = long_line();
    for (auto _ : state) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < t.size(); i += kelpo::gb18030_char_length(t, i)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

}  // namespace

BENCHMARK(BM_caret_key_at_the_end)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_caret_step_back)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_caret_first_count)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_string_count_whole_line)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
