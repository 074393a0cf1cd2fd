// kelpo-text writes its results as it makes them; the bytes must be those the window's
// commands give on the same rows, whatever breaks the input had and however long its rows.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "cli_run.h"
#include "scramble/scramble_commands.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/line_breaks.h"

namespace kelpo {
namespace {

// Rows of GBK pairs, ASCII, blanks and tabs, broken by CR LF, lone CR, lone LF and the kept
// LF before CR LF; blank rows among them.
Bytes random_input(std::mt19937& rng, std::size_t rows, std::size_t width) {
    static const char* const kPieces[] = {"\xD6\xD0", "\xA3\xA8", "\xA1\xB6", "ab", "a",
                                          " ",        "\t",       "\xA1\xA1", "(",  "\xD6"};
    static const char* const kBreaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r\n"};
    Bytes t;
    for (std::size_t r = 0; r < rows; ++r) {
        if (rng() % 8 == 0) {
            t += rng() % 2 ? " \t " : "";
        } else {
            const std::size_t w = rng() % width;
            while (t.size() % (width + 7) < w && t.size() % (width + 7) + 2 < width + 7)
                t += kPieces[rng() % std::size(kPieces)];
            t += kPieces[rng() % std::size(kPieces)];
        }
        if (r + 1 < rows || rng() % 2) t += kBreaks[rng() % std::size(kBreaks)];
    }
    return t;
}

using Command = std::function<void(ByteLines&)>;

struct VerbCase {
    std::vector<std::string> args;
    Command command;
    bool turn;    // takes at most 256 rows
    bool aligns;  // pads every row to the widest: past the capacity beside one long row
};

std::vector<VerbCase> verb_cases() {
    const auto reshape = [](ReshapeResult (*f)(LineList&, LineList&)) {
        return [f](ByteLines& e) {
            ByteLines t;
            f(e, t);
        };
    };
    const auto scramble = [](ScrambleMode mode, bool marker) {
        return [=](ByteLines& e) {
            ByteLines t, p;
            scramble_text(mode, e, t, p, 271828, marker, 0);
        };
    };
    const auto unscramble = [](ScrambleMode mode, bool marker) {
        return [=](ByteLines& e) {
            ByteLines t, p;
            unscramble_text(mode, e, t, p, 271828, marker);
        };
    };
    return {
        {{"normalize"}, [](ByteLines&) {}, false, false},
        {{"remove-spaces"}, reshape(remove_spaces), false, false},
        {{"remove-lines"}, reshape(remove_empty_lines), false, false},
        {{"add-lines"}, reshape(add_empty_lines), false, false},
        {{"add-columns"}, reshape(add_empty_columns), false, false},
        {{"mirror"}, reshape(mirror_txt), false, true},
        {{"scramble", "--by", "rows", "--password", "271828"},
         scramble(ScrambleMode::rows, true),
         false,
         false},
        {{"scramble", "--by", "columns", "--password", "271828"},
         scramble(ScrambleMode::columns, true),
         false,
         false},
        {{"scramble", "--by", "columns", "--password", "271828", "--no-marker"},
         scramble(ScrambleMode::columns, false),
         false,
         false},
        {{"unscramble", "--by", "rows", "--password", "271828"},
         unscramble(ScrambleMode::rows, false),
         false,
         false},
        {{"unscramble", "--by", "columns", "--password", "271828", "--no-marker"},
         unscramble(ScrambleMode::columns, false),
         false,
         false},
        {{"h2v"},
         [](ByteLines& e) {
             ByteLines t, p;
             h2v_txt(e, t, p, EditorView{});
         },
         true,
         true},
        {{"v2h"},
         [](ByteLines& e) {
             ByteLines t, p;
             v2h_txt(e, t, p, EditorView{});
         },
         true,
         true},
    };
}

class StreamCliTest : public CliTest {
protected:
    void expect_same_as_the_window(const Bytes& raw, bool many_rows = false, bool long_row = false) {
        std::ofstream(path("in.txt"), std::ios::binary) << raw;
        for (const auto& c : verb_cases()) {
            if ((c.turn && many_rows) || (c.aligns && long_row)) continue;
            SCOPED_TRACE(c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : ""));
            ByteLines editor(normalize_line_breaks(raw));
            c.command(editor);
            std::vector<std::string> args = c.args;
            args.push_back(path("in.txt"));
            const CliRun r = run(args);
            // Rows of a text never scrambled carry no marker: listed, status 1.
            EXPECT_TRUE(r.status == 0 || (c.args[0] == "unscramble" && r.status == 1)) << r.err;
            EXPECT_TRUE(r.out == editor.text()) << r.out.size() << " bytes, not " << editor.text().size();
        }
    }
};

TEST_F(StreamCliTest, EveryVerbWritesWhatTheWindowsCommandMakes) {
    std::mt19937 rng(11);
    for (int i = 0; i < 6; ++i) expect_same_as_the_window(random_input(rng, 1 + rng() % 40, 60), false);
    expect_same_as_the_window("", false);
    expect_same_as_the_window("\r\n\r\n", false);
    expect_same_as_the_window("a \r\n\t\r\n", false);
}

// Past the output's 1 MiB pieces: many rows, and one row of 3 MiB among short ones.
TEST_F(StreamCliTest, LargeTextsComeOutWhole) {
    std::mt19937 rng(12);
    expect_same_as_the_window(random_input(rng, 60000, 80), true);
    Bytes one_long =
        random_input(rng, 100, 60) + "\r\n" + Bytes(3 << 20, 'x') + "\xD6\xD0\n" + random_input(rng, 100, 60);
    expect_same_as_the_window(one_long, false, true);
}

// -o FILE receives the very bytes standard output does, for a text that needs normalising
// and one that does not.
TEST_F(StreamCliTest, OutputFileAndStandardOutputAgree) {
    std::mt19937 rng(13);
    const Bytes mixed = random_input(rng, 30000, 80);
    for (const Bytes& raw : {mixed, normalize_line_breaks(mixed)}) {
        std::ofstream(path("in.txt"), std::ios::binary) << raw;
        for (const char* verb : {"normalize", "add-columns", "remove-spaces"}) {
            SCOPED_TRACE(verb);
            const CliRun shown = run({verb, path("in.txt")});
            const CliRun saved = run({verb, "-o", path("out.txt"), path("in.txt")});
            EXPECT_EQ(saved.status, 0) << saved.err;
            EXPECT_EQ(saved.out, "");
            EXPECT_TRUE(read_file_bytes(path("out.txt")) == shown.out);
        }
    }
}

}  // namespace
}  // namespace kelpo
