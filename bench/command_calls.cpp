// The library call under each kelpo-text text command, on FILE read as kelpo-text reads it,
// without the process, the read or the write: the command's rows collected in a RowWriter
// (as the window collects them). Each command takes FILE's rows; one written +VERB takes the
// previous command's result instead (an unscramble after its scramble).
// Usage: command_calls FILE VERB...   VERB: remove-spaces add-columns remove-lines add-lines
//   mirror h2v v2h scramble-columns unscramble-columns scramble-rows unscramble-rows
// Prints a line per command: VERB, milliseconds, result bytes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "scramble/scramble_commands.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/capacity.h"
#include "text/bytes/row_writer.h"
#include "text/files/text_file.h"

namespace {

using kelpo::ByteLines;
using kelpo::RowOutput;

constexpr std::int32_t kPassword = 271828;  // as gui_commands and commands_compare.sh
constexpr std::size_t kCap = kelpo::kMemoCapacity;

// Writes the result's rows to out; false when the text stays as it is.
using Call = std::function<bool(ByteLines&, RowOutput&)>;

// A turn works on the list itself; its rows are then the result.
bool turn(ByteLines& text, RowOutput& out, bool to_horizontal) {
    ByteLines pop_memo;
    if (kelpo::turn_the_txt(text, pop_memo, to_horizontal, kelpo::EditorView{}).refused) return false;
    text.write_to(out);
    return true;
}

const std::map<std::string, Call>& calls() {
    using kelpo::ScrambleMode;
    static const std::map<std::string, Call> table = {
        {"remove-spaces", [](ByteLines& t, RowOutput& o) { return kelpo::remove_spaces_rows(t, o); }},
        {"add-columns", [](ByteLines& t, RowOutput& o) { return kelpo::add_empty_columns_rows(t, kCap, o); }},
        {"remove-lines",
         [](ByteLines& t, RowOutput& o) { return kelpo::remove_empty_lines_rows(t, o), true; }},
        {"add-lines",
         [](ByteLines& t, RowOutput& o) { return kelpo::add_empty_lines_rows(t, kCap, o), true; }},
        {"mirror", [](ByteLines& t, RowOutput& o) { return kelpo::mirror_rows(t, kCap, o); }},
        {"h2v", [](ByteLines& t, RowOutput& o) { return turn(t, o, false); }},
        {"v2h", [](ByteLines& t, RowOutput& o) { return turn(t, o, true); }},
        {"scramble-columns",
         [](ByteLines& t, RowOutput& o) {
             kelpo::check_capacity(kelpo::column_scrambled_size(t, true), kCap);
             return kelpo::scramble_rows(ScrambleMode::columns, t, kPassword, true, 0, o).replaced;
         }},
        {"unscramble-columns",
         [](ByteLines& t, RowOutput& o) {
             return kelpo::unscramble_rows(ScrambleMode::columns, t, kPassword, kelpo::marker_preset(t), o)
                 .replaced;
         }},
        {"scramble-rows",
         [](ByteLines& t, RowOutput& o) {
             return kelpo::scramble_rows(ScrambleMode::rows, t, kPassword, true, 0, o).replaced;
         }},
        {"unscramble-rows",
         [](ByteLines& t, RowOutput& o) {
             return kelpo::unscramble_rows(ScrambleMode::rows, t, kPassword, kelpo::marker_preset(t), o)
                 .replaced;
         }},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: command_calls FILE VERB...\n");
        return 2;
    }
    const kelpo::Bytes file = kelpo::read_text_bytes(argv[1], kCap);
    ByteLines previous;
    for (int i = 2; i < argc; ++i) {
        const bool chained = argv[i][0] == '+';
        const std::string verb = argv[i] + (chained ? 1 : 0);
        const auto call = calls().find(verb);
        if (call == calls().end()) {
            std::fprintf(stderr, "command_calls: no command %s\n", verb.c_str());
            return 2;
        }
        ByteLines text = chained ? std::move(previous) : ByteLines::from_raw_text(kelpo::Bytes(file));
        kelpo::RowWriter out(text.text_size());
        const auto start = std::chrono::steady_clock::now();
        const bool changed = call->second(text, out);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        previous = changed ? ByteLines::from_text(std::move(out.text())) : std::move(text);
        std::printf("%-22s %9.1f ms  (%zu bytes)\n", verb.c_str(), ms, previous.text_size());
    }
    return 0;
}
