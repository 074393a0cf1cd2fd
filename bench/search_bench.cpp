// Find Next and Replace All over large GBK texts. `search_bench --dump-corpus=DIR` writes the
// texts as files (search_10mb.txt, search_100mb.txt) for bench/search_compare.sh.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "search/search.h"

namespace kelpo {
namespace {

// Planted in every corpus: kRare 100 times, kMany once every 100 bytes, kAscii 100 times in
// mixed case. Chinese text rarely holds either pair of characters by chance.
const Bytes kRare = "\xC4\xAB\xD6\xDB";  // 墨舟
// The characters of kRare in the other order, so planting one directly beside the other never
// forms an extra match of either.
const Bytes kMany = "\xD6\xDB\xC4\xAB";  // 舟墨
// The benchmark searches for "kelpo", so these are found only when letter case is ignored.
const Bytes kAscii = "kElPo";

// Lines of 30 to 50 characters, mostly GB2312 characters with a few ASCII words, CR LF.
Bytes make_corpus(std::size_t size) {
    // The seed depends only on the size, so a size gives the same text in every run, and the
    // dumped files equal the texts measured here.
    std::uint64_t s = 0x9E3779B97F4A7C15ull ^ size;
    // A xorshift generator: each call changes s, which is captured by reference. A state of 0
    // would yield 0 forever, so the seed must not be 0.
    const auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    Bytes out;
    out.reserve(size + 256);
    // Positions in bytes at which the next plant is due. For 10 MB kRare is due first at 104857
    // and kAscii at 52428, half a step apart, so the two do not compete for the same place.
    std::size_t next_many = 100, next_rare = size / 100, next_ascii = size / 200;
    while (out.size() < size) {
        const std::size_t chars = 30 + next() % 21;
        for (std::size_t i = 0; i < chars; ++i) {
            // One slot takes one item, and kMany goes first; anything else due waits for the next
            // slot. Plants go between whole characters, never inside one.
            if (out.size() >= next_many) {
                out += kMany;
                // Counts on from the planned position, not from the current size, so small delays
                // do not add up and the average distance stays 100 bytes.
                next_many += 100;
            } else if (out.size() >= next_rare) {
                out += kRare;
                next_rare += size / 100;
            } else if (out.size() >= next_ascii) {
                // The spaces make it a word of its own.
                out += " " + kAscii + " ";
                next_ascii += size / 100;
            } else if (next() % 20 == 0) {
                out += ' ';
                // Three to six letters, each in random case.
                for (std::size_t n = 3 + next() % 4; n > 0; --n)
                    out += static_cast<char>((next() % 2 ? 'a' : 'A') + next() % 26);
                out += ' ';
            } else {
                // Both bytes are above 0x7F, so ASCII letters come only from the words. Trail
                // values can also be lead values, so a pattern may turn up across two characters,
                // where it is no real match.
                out += static_cast<char>(0xB0 + next() % 0x48);  // lead B0-F7
                out += static_cast<char>(0xA1 + next() % 0x5E);  // trail A1-FE
            }
        }
        out += "\r\n";
    }
    return out;
}

const Bytes& corpus(std::size_t mb) {
    static std::map<std::size_t, Bytes> texts;
    auto it = texts.find(mb);
    // Built only on a miss. References to the texts stay valid as the map grows.
    if (it == texts.end()) it = texts.emplace(mb, make_corpus(mb << 20)).first;
    return it->second;
}

// Find Next from the start to the last match, each step from the end of the last match.
void find_through(benchmark::State& state, const Bytes& pattern, FindOptions options) {
    const Bytes& text = corpus(static_cast<std::size_t>(state.range(0)));
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // Going on from the end of a match leaves overlapping ones out. The pattern must not be
        // empty, since its length is the step forward.
        for (std::size_t at = pos_forward(text, pattern, 0, options); at != npos;
             at = pos_forward(text, pattern, at + pattern.size(), options))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void find_back_through(benchmark::State& state, const Bytes& pattern, FindOptions options) {
    const Bytes& text = corpus(static_cast<std::size_t>(state.range(0)));
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // The start of each match is the bound for the next search, so the walk moves toward the
        // start of the text until npos.
        for (std::size_t at = pos_backward(text, pattern, text.size(), options); at != npos;
             at = pos_backward(text, pattern, at, options))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Replace All from the start, and the whole new text built from its edit.
void replace_all(benchmark::State& state, const Bytes& pattern, const Bytes& replacement,
                 FindOptions options) {
    const Bytes& text = corpus(static_cast<std::size_t>(state.range(0)));
    std::size_t count = 0;
    for (auto _ : state) {
        // The direction also decides the starting point: the beginning of the text going down, its
        // end going up.
        const bool down = options & frDown;
        const ReplaceRunResult run =
            replace_run(text, pattern, replacement, down ? 0 : text.size(), options, npos);
        // Building the new text is part of the measured time, unlike in worst_case, which takes
        // only the count.
        const Bytes result = apply_edit(text, run.edit);
        count = run.count;
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["matches"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// None of the benchmarks in this group sets frMatchCase; those with options 0 search upwards.
void BM_FindNextFew(benchmark::State& s) { find_through(s, kRare, frDown); }
void BM_FindNextFewWholeWord(benchmark::State& s) { find_through(s, kRare, frDown | frWholeWord); }
void BM_FindNextFewAsciiNoCase(benchmark::State& s) { find_through(s, "kelpo", frDown); }
void BM_FindNextMany(benchmark::State& s) { find_through(s, kMany, frDown); }
void BM_FindUpFew(benchmark::State& s) { find_back_through(s, kRare, 0); }
void BM_FindUpMany(benchmark::State& s) { find_back_through(s, kMany, 0); }
void BM_ReplaceAllFew(benchmark::State& s) { replace_all(s, kRare, "X", frDown); }
void BM_ReplaceAllMany(benchmark::State& s) { replace_all(s, kMany, "X", frDown); }
void BM_ReplaceAllManyUp(benchmark::State& s) { replace_all(s, kMany, "X", 0); }
void BM_ReplaceAllManyNoCaseWholeWord(benchmark::State& s) {
    replace_all(s, kMany, "X", frDown | frWholeWord);
}

// Worst cases for the scanning, 10 MB each: every byte starts an occurrence that whole word
// rejects; a run of double-byte characters where every odd offset holds an occurrence that
// starts inside a character; a match every 3 bytes whose first letter never occurs in the
// pattern's case.
const Bytes& worst(int which) {
    // All three texts are built on the first call, whichever is asked for, and kept for the later
    // ones.
    static const Bytes letters(10 << 20, 'a');
    static const Bytes pairs = [] {
        Bytes s;
        for (int i = 0; i < (5 << 20); ++i) s += "\xD6\xD0";
        return s;
    }();
    // Three bytes a word, so it stops at 10,485,762 bytes, with 3,495,254 words.
    static const Bytes words = [] {
        Bytes s;
        while (s.size() < (10 << 20)) s += "ab ";
        return s;
    }();
    return which == 0 ? letters : which == 1 ? pairs : words;
}

void worst_case(benchmark::State& state, int which, const Bytes& pattern, FindOptions options) {
    const Bytes& text = worst(which);
    std::size_t count = 0;
    for (auto _ : state) {
        const bool down = options & frDown;
        count = replace_run(text, pattern, "X", down ? 0 : text.size(), options, npos).count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_WorstOverlapWholeWord(benchmark::State& s) {
    // The pattern fits at 10,485,506 offsets, each with a letter next to it. Comparing all 255
    // bytes at each would take some 2.7 billion steps, so this shows whether the search avoids
    // that.
    worst_case(s, 0, Bytes(255, 'a'), frDown | frMatchCase | frWholeWord);
}
void BM_WorstOverlapWholeWordNoCaseUp(benchmark::State& s) { worst_case(s, 0, Bytes(255, 'A'), frWholeWord); }
// The text is D6 D0 D6 D0 and so on, so D0 D6 is there at each odd offset, always from a trail
// byte to the next lead byte. None counts as a match.
void BM_WorstInsideCharacters(benchmark::State& s) { worst_case(s, 1, "\xD0\xD6", frDown); }
void BM_WorstInsideCharactersUp(benchmark::State& s) { worst_case(s, 1, "\xD0\xD6", 0); }
void BM_WorstNoCaseDense(benchmark::State& s) { worst_case(s, 2, "AB", frDown | frWholeWord); }
// These take no Arg, because worst fixes the size and worst_case never reads state.range.
BENCHMARK(BM_WorstOverlapWholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstOverlapWholeWordNoCaseUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstInsideCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstInsideCharactersUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstNoCaseDense)->Unit(benchmark::kMillisecond);

#define KELPO_SIZES ->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FindNextFew) KELPO_SIZES;
BENCHMARK(BM_FindNextFewWholeWord) KELPO_SIZES;
BENCHMARK(BM_FindNextFewAsciiNoCase) KELPO_SIZES;
BENCHMARK(BM_FindNextMany) KELPO_SIZES;
BENCHMARK(BM_FindUpFew) KELPO_SIZES;
BENCHMARK(BM_FindUpMany) KELPO_SIZES;
BENCHMARK(BM_ReplaceAllFew) KELPO_SIZES;
BENCHMARK(BM_ReplaceAllMany) KELPO_SIZES;
BENCHMARK(BM_ReplaceAllManyUp) KELPO_SIZES;
BENCHMARK(BM_ReplaceAllManyNoCaseWholeWord) KELPO_SIZES;

bool dump_corpus(const std::string& dir) {
    for (const std::size_t mb : {10, 100}) {
        // Binary mode keeps the CR LF pairs and the GBK bytes as they are.
        std::ofstream out(dir + "/search_" + std::to_string(mb) + "mb.txt", std::ios::binary);
        const Bytes& text = corpus(mb);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Also catches a file that could not be opened, as the stream stays failed through the
        // write.
        if (!out) return false;
    }
    return true;
}

}  // namespace
}  // namespace kelpo

int main(int argc, char** argv) {
    const char* const flag = "--dump-corpus=";
    // Handled before the benchmark library sees the arguments, which would report the flag as
    // unknown. It counts only as the sole argument; the 14 bytes of the flag are skipped, so
    // "--dump-corpus=/tmp" gives "/tmp".
    if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0)
        return kelpo::dump_corpus(argv[1] + std::strlen(flag)) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows, so whatever is left besides the program name is an
    // error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
