// kelpo-text reads its input in chunks; KELPO_TEXT_CHUNK makes them a few bytes long, so every
// row, CR LF pair, kept LF, double-byte and UTF-8 character is cut at every place. Whatever the
// size, each verb must write what the whole-text path writes, and refuse what it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "cli_run.h"
#include "random_text.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "scramble/scramble_commands.h"
#include "search/search_state.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/line_breaks.h"
#include "text/encodings/encoding.h"
#include "text/files/file_descriptor.h"

namespace kelpo {
namespace {

// The chunk size of the children started while it lives.
class ChunkSize {
public:
    explicit ChunkSize(std::size_t bytes) { ::setenv("KELPO_TEXT_CHUNK", std::to_string(bytes).c_str(), 1); }
    ~ChunkSize() { ::unsetenv("KELPO_TEXT_CHUNK"); }
};

constexpr std::size_t kChunks[] = {1, 2, 3, 7};

// Rows of GBK pairs, ASCII, blanks, a four-byte form and every kind of break, blank rows too.
Bytes random_gbk(std::mt19937& rng, std::size_t rows) {
    static const char* const kPieces[] = {
        "\xD6\xD0", "\xA3\xA8", "\xA1\xB6",        "ab", "a", " ", "\t", "\xA1\xA1",
        "(",        "\xD6",     "\x81\x30\x81\x30"};
    static const char* const kBreaks[] = {"\r\n", "\r\n", "\n", "\r", "\n\r\n", "\r\r\n"};
    Bytes t;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t w = rng() % 12;
        for (std::size_t i = 0; i < w; ++i) t += kPieces[rng() % std::size(kPieces)];
        if (r + 1 < rows || rng() % 2) t += kBreaks[rng() % std::size(kBreaks)];
    }
    return t;
}

using Command = std::function<void(ByteLines&)>;

struct Verb {
    std::vector<std::string> args;
    Command command;
};

const std::vector<Verb>& streamed_verbs() {
    const auto special = [](ReshapeResult (*f)(LineList&, LineList&)) {
        return [f](ByteLines& e) {
            ByteLines t;
            f(e, t);
        };
    };
    const auto columns = [](bool unscramble, bool marker) {
        return [=](ByteLines& e) {
            ByteLines t, p;
            if (unscramble) unscramble_text(ScrambleMode::columns, e, t, p, 4242, marker);
            else scramble_text(ScrambleMode::columns, e, t, p, 4242, marker, 0);
        };
    };
    // The first four read the text in each of the ways a streamed verb reads it: pieces, rows,
    // rows twice, rows with the column orders.
    static const std::vector<Verb> verbs = {
        {{"normalize"}, [](ByteLines&) {}},
        {{"mirror"}, special(mirror_txt)},
        {{"add-columns"}, special(add_empty_columns)},
        {{"scramble", "--by", "columns", "--password", "4242"}, columns(false, true)},
        {{"remove-spaces"}, special(remove_spaces)},
        {{"remove-lines"}, special(remove_empty_lines)},
        {{"add-lines"}, special(add_empty_lines)},
        {{"scramble", "--by", "columns", "--password", "4242", "--no-marker"}, columns(false, false)},
        {{"unscramble", "--by", "columns", "--password", "4242", "--no-marker"}, columns(true, false)},
        {{"unscramble", "--by", "columns", "--password", "4242", "--marker"}, columns(true, true)},
    };
    return verbs;
}

class StreamChunksTest : public CliTest {
protected:
    // Runs kelpo-text with standard input a pipe that a writer child fills with bytes.
    CliRun run_piped(const std::vector<std::string>& args, const Bytes& bytes) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::close(fds[0]);
            file_detail::write_all(fds[1], bytes);
            ::_exit(0);
        }
        ::close(fds[1]);
        const std::string fifo_in = "/dev/fd/" + std::to_string(fds[0]);
        CliRun r = run_reading(args, fifo_in);
        ::close(fds[0]);
        ::waitpid(writer, nullptr, 0);
        return r;
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // The verb on raw as the whole-text path runs it: decoded, run on the rows, encoded.
    static Bytes whole_text_result(const Verb& v, const Bytes& raw) {
        DecodedText read = decode_text(raw, EncodingChoice::detect, "in");
        ByteLines lines(normalize_line_breaks(std::move(read.text)));
        v.command(lines);
        return encode_text(lines.text(), read.encoding);
    }
    // verbs: the first ones of streamed_verbs(), or every one.
    void expect_every_verb_as_whole(const Bytes& raw,
                                    std::vector<std::size_t> chunks = {std::begin(kChunks),
                                                                       std::end(kChunks)},
                                    std::size_t verbs = 0) {
        const std::string in = write("in.txt", raw);
        for (std::size_t k = 0; k < (verbs ? verbs : streamed_verbs().size()); ++k) {
            const Verb& v = streamed_verbs()[k];
            const Bytes want = whole_text_result(v, raw);
            for (const std::size_t chunk : chunks) {
                SCOPED_TRACE(v.args[0] + " " + (v.args.size() > 2 ? v.args.back() : "") + ", chunk " +
                             std::to_string(chunk));
                const ChunkSize size(chunk);
                std::vector<std::string> args = v.args;
                args.push_back(in);
                const CliRun r = run(args);
                EXPECT_TRUE(r.status == 0 || (v.args[0] == "unscramble" && r.status == 1)) << r.err;
                EXPECT_TRUE(r.out == want)
                    << ::testing::PrintToString(raw) << " gave " << ::testing::PrintToString(r.out);
            }
        }
    }
};

TEST_F(StreamChunksTest, EveryStreamedVerbWritesWhatTheWholeTextGivesAtEveryChunkSize) {
    std::mt19937 rng(31);
    for (int i = 0; i < 3; ++i) expect_every_verb_as_whole(random_gbk(rng, 3 + rng() % 12));
    expect_every_verb_as_whole("");
    expect_every_verb_as_whole("\r\n");
    expect_every_verb_as_whole(" \n\t\r");
}

// UTF-8 decoded a chunk at a time: three- and four-byte characters, a U+FEFF inside the text
// (a character there, not a mark) and a text starting with the mark. Chunks of one byte cut
// every character at every place.
TEST_F(StreamChunksTest, Utf8InputStreamsAsItReadsWhole) {
    const Bytes poem = "\xE5\xA2\xA8\xE8\x88\x9F \xF0\x9F\x98\x80\r\nab\xEF\xBB\xBF\xE4\xB8\xAD\n"
                       "\xE2\x80\x9C(\xE5\xA2\xA8)\xE2\x80\x9D\r\n";
    for (const Bytes& raw : {poem, Bytes(kUtf8Bom) + poem}) {
        SCOPED_TRACE(::testing::PrintToString(raw));
        expect_every_verb_as_whole(raw, {1, 3}, 4);
    }
}

// A pipe cannot be read twice, nor its UTF-8 judged ahead: those runs read it whole, the rest
// stream after the bytes their encoding was decided on.
TEST_F(StreamChunksTest, StandardInputFromAPipeGivesWhatAFileGives) {
    std::mt19937 rng(8);
    const Bytes gbk = random_gbk(rng, 40);
    const Bytes utf8 = "\xE5\xA2\xA8\xE8\x88\x9F \xF0\x9F\x98\x80\r\nab\n\xE4\xB8\xAD  \r\n";
    const ChunkSize size(3);
    for (const Bytes& raw : {gbk, utf8, Bytes("only ascii\nrows\r\n")}) {
        const std::string in = write("in.txt", raw);
        for (const std::vector<std::string>& verb : {std::vector<std::string>{"normalize"},
                                                     {"mirror"},
                                                     {"unscramble", "--by", "columns", "--password", "7"},
                                                     {"find", "--pattern", "a"},
                                                     {"add-lines", "--output-encoding", "utf-8"}}) {
            SCOPED_TRACE(verb[0] + " on " + ::testing::PrintToString(raw));
            std::vector<std::string> args = verb;
            args.push_back(in);
            const CliRun file = run(args);
            const CliRun piped = run_piped(verb, raw);
            EXPECT_EQ(piped.status, file.status) << piped.err;
            EXPECT_TRUE(piped.out == file.out) << ::testing::PrintToString(piped.out);
            EXPECT_EQ(piped.err, file.err);
        }
    }
}

// find and replace: the offsets and the text of the window's steps, for a few random texts at
// every chunk size (the finder itself is checked far more closely in the search tests).
TEST_F(StreamChunksTest, FindAndReplaceGiveTheWindowsStepsAtEveryChunkSize) {
    testing::RandomText random(99);
    for (int i = 0; i < 12; ++i) {
        const Bytes raw = random.text(30) + "\n" + random.text(30);
        const Bytes text = load_text_bytes(raw, "random");
        const Bytes pattern = random.pattern(text);
        const Bytes with = random.text(3);
        const FindOptions options =
            static_cast<FindOptions>(frDown | (i % 2 ? frMatchCase : 0) | (i % 3 ? 0 : frWholeWord));
        std::string offsets;
        {
            SearchState state;
            const DialogTexts dialog{pattern, with, options};
            ByteRange selection;
            for (FindStep step; (step = do_find(state, dialog, {text, selection})).select;) {
                selection = *step.select;
                offsets += std::to_string(selection.start) + "\n";
            }
        }
        SearchState state;
        ReplaceCall call(state, false);
        const ReplaceOutcome r = call.replace_rest(
            {pattern, with, static_cast<FindOptions>(options | frReplaceAll)}, {text, {0, 0}});
        const Bytes replaced = r.edit ? apply_edit(text, *r.edit) : text;

        std::vector<std::string> flags;
        if (options & frMatchCase) flags.push_back("--match-case");
        if (options & frWholeWord) flags.push_back("--whole-word");
        std::vector<std::string> find{"find", "--pattern-file", write("p", pattern), write("in.txt", raw)};
        std::vector<std::string> replace{"replace",     "--pattern-file", path("p"),
                                         "--with-file", write("w", with), path("in.txt")};
        find.insert(find.end(), flags.begin(), flags.end());
        replace.insert(replace.end(), flags.begin(), flags.end());
        for (const std::size_t chunk : kChunks) {
            SCOPED_TRACE(::testing::PrintToString(raw) + " / " + ::testing::PrintToString(pattern) +
                         ", chunk " + std::to_string(chunk));
            const ChunkSize size(chunk);
            EXPECT_EQ(run(find).out, offsets);
            const CliRun rr = run(replace);
            EXPECT_TRUE(rr.out == replaced) << ::testing::PrintToString(rr.out);
            EXPECT_EQ(rr.err, std::to_string(r.count) + "\n");
        }
        if (HasFailure()) return;
    }
}

// A file with two names is written in place: read and written at once, its later rows would
// be read after the result had overwritten them. Such a run reads the whole text first.
TEST_F(StreamChunksTest, AFileWrittenInPlaceOverItselfComesOutWhole) {
    std::mt19937 rng(3);
    const Bytes raw = random_gbk(rng, 300000);  // megabytes: read after the first output
    const Verb& add_columns = streamed_verbs()[2];
    ASSERT_EQ(add_columns.args[0], "add-columns");
    const Bytes want = whole_text_result(add_columns, raw);
    const std::string in = write("in.txt", raw);
    ASSERT_EQ(::link(in.c_str(), path("other-name.txt").c_str()), 0);
    const CliRun r = run({"add-columns", "-o", in, in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file_bytes(path("other-name.txt")) == want);
    // Standard input from the file the output names.
    write("in.txt", raw);
    const CliRun piped = run_reading({"add-columns", "-o", path("other-name.txt")}, in);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(read_file_bytes(in) == want);
    // Standard output appending to the file read: the text comes once, then its result.
    write("in.txt", raw);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(in.c_str(), O_WRONLY | O_APPEND), 1);
        ::execl(KELPO_TEXT_BINARY, KELPO_TEXT_BINARY, "add-columns", in.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(read_file_bytes(in) == raw + want);
}

// A zero byte far into the input ends the run when it is met: status 2, the offset named as the
// whole read names it, and -o FILE keeps its old bytes (the new ones went to a temporary).
TEST_F(StreamChunksTest, ARefusalMetLateLeavesTheOutputFileAsItWas) {
    const Bytes raw = Bytes(5000, 'a') + "\r\n" + Bytes(3000, 'b') + Bytes(1, '\0') + "c\r\n";
    const std::string in = write("in.txt", raw);
    const ChunkSize size(7);
    for (const std::vector<std::string>& verb : {std::vector<std::string>{"normalize"},
                                                 {"mirror"},
                                                 {"add-columns"},
                                                 {"find", "--pattern", "b"},
                                                 {"replace", "--pattern", "b", "--with", "x"},
                                                 {"normalize", "--output-encoding", "utf-8"}}) {
        SCOPED_TRACE(verb[0]);
        write("out.txt", "old bytes");
        std::vector<std::string> args = verb;
        args.insert(args.end(), {"-o", path("out.txt"), in});
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("zero byte at offset 8002"), std::string::npos) << r.err;
        EXPECT_EQ(read_file_bytes(path("out.txt")), "old bytes");
    }
}

// The one text UTF-8 cannot hold (U+F780-U+F7FF beside a byte that is no character) is found
// mid-way while converting; the file keeps its old bytes.
TEST_F(StreamChunksTest, TextUtf8CannotHoldLeavesTheOutputFileAsItWas) {
    // A lone lead byte, and the four-byte GB18030 form of U+F7D6: read from U+F7D6 U+F7D0,
    // which as bytes would be a character, so both are characters.
    Bytes raw = Bytes(4000, 'a') + "\xD6\r\n";
    Bytes forms;
    ASSERT_NO_THROW(forms = decode_text("\xEF\x9F\x96\xEF\x9F\x90", EncodingChoice::utf8, "").text);
    ASSERT_EQ(forms.size(), 8u);
    raw += Bytes(4000, 'b') + forms.substr(0, 4) + "\r\n";
    const std::string in = write("in.txt", raw);
    write("out.txt", "old bytes");
    const ChunkSize size(64);
    const CliRun r =
        run({"normalize", "--encoding", "gbk", "--output-encoding", "utf-8", "-o", path("out.txt"), in});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("U+F780-U+F7FF"), std::string::npos) << r.err;
    EXPECT_EQ(read_file_bytes(path("out.txt")), "old bytes");
}

// Without a byte beside it that is written as an escape, such a character is written as itself,
// as the whole-text path writes it: the chunked converter's refusal sends the run there.
TEST_F(StreamChunksTest, AnEscapeCharacterAloneIsWrittenAsTheWholeTextWritesIt) {
    Bytes forms;
    ASSERT_NO_THROW(forms = decode_text("\xEF\x9F\x96\xEF\x9F\x90", EncodingChoice::utf8, "").text);
    const Bytes raw = Bytes(3000, 'a') + "\r\n" + forms + "\xD6\xD0\r\n";
    const Bytes want = encode_text(raw, TextEncoding::utf8);
    const std::string in = write("in.txt", raw);
    const ChunkSize size(64);
    for (const bool to_file : {true, false}) {
        std::vector<std::string> args{"normalize", "--encoding", "gbk", "--output-encoding", "utf-8", in};
        if (to_file) args.insert(args.end(), {"-o", path("out.txt")});
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE((to_file ? read_file_bytes(path("out.txt")) : r.out) == want);
    }
}

}  // namespace
}  // namespace kelpo
