/*
 * Scrambles or restores text by columns or by rows under a numeric password. Both commands read
 * their options before writing, so a missing or malformed one ends the run with no output. The
 * rows then go through write_rows, which sends the text unchanged when the library reports nothing
 * replaced.
 */
#include "cli/verbs.h"
#include "scramble/password_text.h"
#include "scramble/scramble_commands.h"

namespace kelpo::cli {

namespace {

ScrambleMode mode_option(const Options& options) {
    const auto by = options.find("--by");
    if (by == options.end())
        throw usage_error("option --by columns|rows is required", "需要选项 --by columns|rows");
    if (by->second == "columns") return ScrambleMode::columns;
    if (by->second == "rows") return ScrambleMode::rows;
    throw usage_error("option --by takes columns or rows, not '" + by->second + "'",
                      "选项 --by 只能是 columns 或 rows，不能是“" + by->second + "”");
}

std::int32_t password_option(const Options& options) {
    const auto it = options.find("--password");
    if (it == options.end()) throw usage_error("option --password N is required", "需要选项 --password N");
    const auto p = parse_password(it->second);
    if (!p)
        throw usage_error("option --password takes digits only, 1 to 999999999, not '" + it->second + "'",
                          "选项 --password 只能是 1 到 999999999 的数字，不能是“" + it->second + "”");
    return *p;
}

}  // namespace

int run_scramble(ByteLines& text, const Options& options, Output& out, std::ostream&) {
    const ScrambleMode mode = mode_option(options);
    const std::int32_t password = password_option(options);
    const bool marker = !options.count("--no-marker");
    // Markers lengthen the rows, so the final size is checked before the first byte goes out; a
    // refusal halfway would leave a partial result.
    if (mode == ScrambleMode::columns) check_capacity(column_scrambled_size(text, marker), kMemoCapacity);
    // No editor here, so no width: word wrap does not apply.
    return write_rows(text, out, [&](RowOutput& rows) {
        return scramble_rows(mode, text, password, marker, 0, rows).replaced;
    });
}

// Without --marker or --no-marker, the marker option is preset as the dialog presets it.
int run_unscramble(ByteLines& text, const Options& options, Output& out, std::ostream& diag) {
    const ScrambleMode mode = mode_option(options);
    const std::int32_t password = password_option(options);
    const bool on = options.count("--marker"), off = options.count("--no-marker");
    if (on && off)
        throw usage_error("options --marker and --no-marker exclude each other",
                          "选项 --marker 和 --no-marker 不能同时使用");
    // A given option decides alone. marker_preset looks at the text only when neither is present.
    const bool marker = on || (!off && marker_preset(text));
    // Declared outside the callback because write_rows returns just a status, and the unmarked
    // rows are needed afterwards.
    ScrambleResult r;
    write_rows(text, out, [&](RowOutput& rows) {
        r = unscramble_rows(mode, text, password, marker, rows);
        return r.replaced;
    });
    // By now the text is written and flushed, so exit status 1 means a full result with warnings.
    for (const RowIndex row : r.unmarked_rows) diag << row << "\n";
    return r.unmarked_rows.empty() ? 0 : 1;
}

}  // namespace kelpo::cli
