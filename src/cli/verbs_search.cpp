#include <string>

#include "cli/terminal_text.h"
#include "cli/verbs.h"
#include "search/search_state.h"
#include "text/files/text_file.h"

namespace kelpo::cli {

namespace {

FindOptions search_options(const Options& options) {
    FindOptions o = options.count("--up") ? 0 : frDown;
    if (options.count("--match-case")) o |= frMatchCase;
    if (options.count("--whole-word")) o |= frWholeWord;
    return o;
}

// The bytes of --NAME TEXT (UTF-8, taken as GBK) or of --NAME-file FILE (raw, a final newline
// included). A zero byte never enters the text, so a file holding one is refused.
Bytes text_option(const Options& options, const std::string& name) {
    const std::string text_opt = "--" + name, file_opt = "--" + name + "-file";
    const auto text = options.find(text_opt), file = options.find(file_opt);
    if (text != options.end() && file != options.end())
        throw usage_error("options " + text_opt + " and " + file_opt + " exclude each other",
                          "选项 " + text_opt + " 和 " + file_opt + " 不能同时使用");
    if (text != options.end()) return gbk_from_terminal(text->second, text_opt);
    if (file == options.end())
        throw usage_error("option " + text_opt + " TEXT or " + file_opt + " FILE is required",
                          "需要选项 " + text_opt + " TEXT 或 " + file_opt + " FILE");
    // Read only up to a zero byte or the capacity, so /dev/zero is refused at once.
    Bytes bytes;
    try {
        bytes = read_text_bytes(file->second, kMemoCapacity);
    } catch (const std::exception& e) {
        throw CliError(2, file_opt + ": " + error_text(e));
    }
    // The reader hands on a file after a UTF-16 mark with its zero bytes; a pattern takes none.
    if (const auto zero = bytes.find('\0'); zero != Bytes::npos)
        throw CliError(2, file_opt + ": Cannot open file \"" + file->second +
                              "\". It holds a zero byte at offset " + std::to_string(zero) +
                              ", so it is not a text file.");
    return bytes;
}

// The find dialog cuts its text to 255 bytes; a longer pattern here would silently search
// for its first part, so it is refused instead.
Bytes pattern_option(const Options& options) {
    Bytes pattern = text_option(options, "pattern");
    if (pattern.size() > kMaxDialogText)
        throw usage_error("the pattern is " + std::to_string(pattern.size()) + " bytes in GBK; at most " +
                              std::to_string(kMaxDialogText) + " are searched for",
                          "查找内容的 GBK 形式有 " + std::to_string(pattern.size()) + " 字节；最多只查找 " +
                              std::to_string(kMaxDialogText) + " 字节");
    return pattern;
}

}  // namespace

Bytes search_pattern(const Options& options) { return pattern_option(options); }
Bytes search_text(const Options& options, const std::string& name) { return text_option(options, name); }

// Find Next pressed again and again in a new find dialog: each step searches on from the
// match the one before selected.
int run_find(BytesView text, const Options& options, Output& out, std::ostream&) {
    const Bytes pattern = pattern_option(options);
    const BoundaryIndex boundaries(text);  // keeps every step short in a long line of hanzi
    const DialogTexts dialog{pattern, {}, search_options(options)};
    SearchState state;
    ByteRange selection;
    bool found = false;
    for (;;) {
        const FindStep step = do_find(state, dialog, {text, selection, &boundaries});
        if (!step.select) break;
        selection = *step.select;
        out.write(std::to_string(selection.start) + "\n");
        found = true;
    }
    return found ? 0 : 1;
}

// Replace All in a new replace dialog, as the window runs it (no confirmation question); the
// text goes out around the one edit without being rebuilt.
int run_replace(BytesView text, const Options& options, Output& out, std::ostream& diag) {
    const Bytes pattern = pattern_option(options);
    const Bytes replacement = text_option(options, "with");
    const DialogTexts dialog{pattern, replacement,
                             static_cast<FindOptions>(search_options(options) | frReplaceAll)};
    SearchState state;
    ReplaceCall call(state, false);
    const ReplaceOutcome r = call.replace_rest(dialog, {text, {}});
    if (r.edit) {
        out.write(text.substr(0, r.edit->start));
        out.write(r.edit->bytes);
        out.write(text.substr(r.edit->start + r.edit->length));
    } else {
        out.write(text);
    }
    diag << r.count << "\n";
    return 0;
}

}  // namespace kelpo::cli
