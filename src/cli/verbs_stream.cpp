// The verbs that work row by row, run as the input is read: constant memory whatever its size.
// Each writes the bytes its whole-text form writes (verbs_*.cpp), row after row.

#include <cstring>
#include <optional>
#include <string>

#include "cli/stream_verbs.h"
#include "reshape/row_passes.h"
#include "scramble/column_passes.h"
#include "scramble/password_text.h"
#include "search/replaced_text.h"
#include "search/stream_find.h"
#include "text/bytes/capacity.h"
#include "text/bytes/line_breaks.h"

namespace kelpo::cli {

namespace {

// The result's bytes, refused as soon as they pass the editor's capacity.
class ResultOut {
public:
    explicit ResultOut(Output& out) : m_out(out) {}
    void write(BytesView bytes) {
        m_size += bytes.size();
        if (m_size > kMemoCapacity) throw CapacityError();
        m_out.write(bytes);
    }

private:
    Output& m_out;
    std::size_t m_size = 0;
};

// The input's rows for the row passes; a second reading where there can be none is refused.
class InputRows {
public:
    explicit InputRows(StreamInput& in) : m_in(in) {}
    bool next(BytesView& row, bool& broken) { return m_in.reader().next(row, broken); }
    bool again() {
        if (!m_in.again()) throw CliError(2, "the input cannot be read a second time");
        return true;
    }

private:
    StreamInput& m_in;
};

// A row pass from the input to the output.
template <class Pass>
int pass_rows(StreamInput& in, Output& out, Pass pass) {
    InputRows rows(in);
    ResultOut result(out);
    pass(rows, result);
    return 0;
}

int stream_normalize(StreamInput& in, const Options&, Output& out, std::ostream&) {
    ResultOut result(out);
    for (BytesView piece; in.reader().next_piece(piece);) result.write(piece);
    return 0;
}

int stream_remove_spaces(StreamInput& in, const Options&, Output& out, std::ostream&) {
    return pass_rows(in, out, [](auto& rows, auto& result) { row_passes::remove_spaces(rows, result); });
}

int stream_add_columns(StreamInput& in, const Options&, Output& out, std::ostream&) {
    return pass_rows(in, out, [](auto& rows, auto& result) { row_passes::add_columns(rows, result); });
}

int stream_remove_lines(StreamInput& in, const Options&, Output& out, std::ostream&) {
    return pass_rows(in, out, [](auto& rows, auto& result) { row_passes::remove_lines(rows, result); });
}

int stream_add_lines(StreamInput& in, const Options&, Output& out, std::ostream&) {
    return pass_rows(in, out, [](auto& rows, auto& result) { row_passes::add_lines(rows, result); });
}

int stream_mirror(StreamInput& in, const Options&, Output& out, std::ostream&) {
    return pass_rows(in, out, [](auto& rows, auto& result) { row_passes::mirror(rows, result); });
}

std::int32_t password_of(const Options& options) {
    const auto it = options.find("--password");
    if (it == options.end()) throw usage_error("option --password N is required");
    const auto p = parse_password(it->second);
    if (!p)
        throw usage_error("option --password takes digits only, 1 to 999999999, not '" + it->second + "'");
    return *p;
}

int stream_scramble(StreamInput& in, const Options& options, Output& out, std::ostream&) {
    const std::int32_t password = password_of(options);
    const bool marker = !options.count("--no-marker");
    return pass_rows(in, out, [&](auto& rows, auto& result) {
        row_passes::scramble_columns(rows, password, marker, result);
    });
}

// Without --marker or --no-marker the option is preset as the dialog presets it, from a
// first pass that counts the marked rows.
int stream_unscramble(StreamInput& in, const Options& options, Output& out, std::ostream& diag) {
    const std::int32_t password = password_of(options);
    const bool on = options.count("--marker"), off = options.count("--no-marker");
    if (on && off) throw usage_error("options --marker and --no-marker exclude each other");
    const std::optional<bool> marker = on || off ? std::optional<bool>(on) : std::nullopt;
    bool unmarked = false;
    pass_rows(in, out, [&](auto& rows, auto& result) {
        row_passes::unscramble_columns(rows, password, marker, result, [&](std::int64_t number) {
            diag << number << "\n";
            unmarked = true;
        });
    });
    return unmarked ? 1 : 0;
}

// The text's bytes in pieces to a finder.
template <class Sink>
void search_pieces(StreamInput& in, StreamFinder& finder, Sink& sink) {
    for (BytesView piece; in.reader().next_piece(piece);) finder.feed(piece, sink);
    finder.finish(sink);
}

// Each offset as its decimal digits and LF, gathered into large writes. Offsets grow, so the
// digits of the last one are counted on by the difference: a carry or two, not a division
// for every digit.
class OffsetLines final : public MatchSink {
public:
    explicit OffsetLines(Output& out) : m_out(out) { set_digits(0); }
    void match(std::size_t offset) override {
        if (m_used + kEnd + 1 > sizeof m_lines) flush();
        // The last offset's digits, then the difference added to both copies: the bytes read
        // were written a match ago, so no store waits to be read back.
        char* out = m_lines + m_used;
        std::memcpy(out, m_digits + kEnd - m_length, kEnd);
        std::size_t carry = offset - m_last, i = m_length;
        m_last = offset;
        while (carry > 0 && i > 0) {
            --i;
            const std::size_t d = static_cast<std::size_t>(out[i] - '0') + carry;
            out[i] = static_cast<char>('0' + d % 10);
            m_digits[kEnd - m_length + i] = out[i];
            carry = d / 10;
        }
        if (carry > 0) {  // one digit more
            set_digits(offset);
            std::memcpy(out, m_digits + kEnd - m_length, kEnd);
        }
        m_used += m_length;
        m_lines[m_used++] = '\n';
        ++m_count;
    }
    void settled(std::size_t) override {}
    void flush() {
        m_out.write(BytesView(m_lines, m_used));
        m_used = 0;
    }
    std::size_t count() const { return m_count; }

private:
    static constexpr std::size_t kEnd = 24;
    void set_digits(std::size_t value) {
        m_length = 0;
        do {
            m_digits[kEnd - ++m_length] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
    }
    Output& m_out;
    char m_lines[1 << 16];
    std::size_t m_used = 0;
    char m_digits[2 * kEnd] = {};  // the last offset in [kEnd - m_length, kEnd); room to copy
    std::size_t m_length = 1;
    std::size_t m_last = 0;
    std::size_t m_count = 0;
};

FindOptions case_and_word(const Options& options) {
    FindOptions o = 0;
    if (options.count("--match-case")) o |= frMatchCase;
    if (options.count("--whole-word")) o |= frWholeWord;
    return o;
}

int stream_find(StreamInput& in, const Options& options, Output& out, std::ostream&) {
    const Bytes pattern = search_pattern(options);
    StreamFinder finder(pattern, case_and_word(options));
    OffsetLines lines(out);
    search_pieces(in, finder, lines);
    lines.flush();
    return lines.count() ? 0 : 1;
}

int stream_replace(StreamInput& in, const Options& options, Output& out, std::ostream& diag) {
    const Bytes pattern = search_pattern(options);
    const Bytes replacement = search_text(options, "with");
    StreamFinder finder(pattern, case_and_word(options), true, replacement);
    ResultOut result(out);
    ReplacedText text(result, finder, replacement, pattern.size());
    search_pieces(in, finder, text);
    diag << text.count() << "\n";
    return 0;
}

}  // namespace

StreamRun stream_run(const std::string& verb, const Options& options) {
    const bool columns = options.count("--by") && options.at("--by") == "columns";
    const bool down = !options.count("--up");
    if (verb == "normalize") return stream_normalize;
    if (verb == "remove-spaces") return stream_remove_spaces;
    if (verb == "remove-lines") return stream_remove_lines;
    if (verb == "add-lines") return stream_add_lines;
    if (verb == "add-columns") return stream_add_columns;
    if (verb == "mirror") return stream_mirror;
    if (verb == "scramble" && columns) return stream_scramble;
    if (verb == "unscramble" && columns) return stream_unscramble;
    if (verb == "find" && down) return stream_find;
    if (verb == "replace" && down) return stream_replace;
    return nullptr;
}

bool stream_reads_twice(const std::string& verb, const Options& options) {
    return verb == "mirror" ||
           (verb == "unscramble" && !options.count("--marker") && !options.count("--no-marker"));
}

}  // namespace kelpo::cli
