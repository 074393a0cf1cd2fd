#include "web/engine.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "reshape/mirror.h"
#include "reshape/row_passes.h"
#include "scramble/column_passes.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "scramble/password_text.h"
#include "app/command_words.h"
#include "app/messages.h"
#include "scramble/scramble_commands.h"
#include "search/replaced_text.h"
#include "search/search.h"
#include "search/stream_find.h"
#include "search/search_state.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/capacity.h"
#include "text/encodings/encoding.h"
#include "text/bytes/line_breaks.h"
#include "text/bytes/row_writer.h"
#include "web/display_codec.h"

namespace kelpo::web {

namespace {

// A refusal before any result: status 2, the message shown, nothing written.
struct Refusal {
    std::string message;
};

RunResult refused(std::string message) {
    RunResult r;
    r.status = 2;
    r.messages.push_back(std::move(message));
    return r;
}

bool has(const Options& o, std::string_view name) { return o.find(name) != o.end(); }

std::optional<BytesView> value(const Options& o, std::string_view name) {
    const auto it = o.find(name);
    if (it == o.end()) return std::nullopt;
    return BytesView(it->second);
}

// The encoding option name: auto (input) or same (output) is detect.
EncodingChoice encoding_choice(const Options& o, std::string_view name, std::string_view detect) {
    static const std::pair<std::string_view, EncodingChoice> names[] = {{"gbk", EncodingChoice::gbk},
                                                                        {"utf-8", EncodingChoice::utf8},
                                                                        {"utf-16", EncodingChoice::utf16},
                                                                        {"big5", EncodingChoice::big5}};
    const auto v = value(o, name);
    if (!v || *v == detect) return EncodingChoice::detect;
    for (const auto& [text, choice] : names)
        if (*v == text) return choice;
    throw Refusal{"不认识的编码：" + std::string(*v)};
}

ScrambleMode mode_of(const Options& o) {
    const auto by = value(o, "by");
    if (by == "columns") return ScrambleMode::columns;
    if (by == "rows") return ScrambleMode::rows;
    throw Refusal{"请选择列序或行序。"};
}

// The password dialog's rules: digits only, at most nine, 1 or more.
std::int32_t password_of(const Options& o) {
    const auto text = value(o, "password");
    if (!text || text->empty()) throw Refusal{"请输入密码！"};
    for (const char c : *text)
        if (c < '0' || c > '9') throw Refusal{"只能输入数字作为密码！"};
    const auto p = parse_password(*text);
    if (!p) throw Refusal{"密码须为 1 到 999999999 之间的数字。"};
    return *p;
}

FindOptions find_options(const Options& o) {
    FindOptions f = has(o, "up") ? 0 : frDown;
    if (has(o, "match-case")) f |= frMatchCase;
    if (has(o, "whole-word")) f |= frWholeWord;
    return f;
}

BytesView pattern_of(const Options& o) {
    const auto p = value(o, "pattern");
    if (!p) throw Refusal{"请输入要查找的文字。"};
    if (p->size() > kMaxDialogText)
        throw Refusal{"查找的文字最多 255 字节（GBK），现有 " + std::to_string(p->size()) + " 字节。"};
    return *p;
}

// Rows written by f, or the rows as they are when f returns false (it then wrote nothing).
template <class F>
Bytes rows_of(const ByteLines& text, F f) {
    RowWriter out(text.text_size() + text.text_size() / 8 + 16);
    if (!f(out)) text.write_to(out);
    return std::move(out.text());
}

struct Outcome {
    Bytes text;
    bool report = false;  // offsets, not the text: never converted
    int status = 0;
};

Outcome run_turn(ByteLines& text, bool to_horizontal, RunResult& r) {
    // No editor width here, as for kelpo-text: the transpose never turns word wrap off.
    ByteLines pop_memo;
    const ReshapeResult fx = turn_the_txt(text, pop_memo, to_horizontal, EditorView{});
    if (fx.refused) throw Refusal{std::string(words::kTooManyLines)};
    if (fx.word_wrap_off) r.messages.emplace_back(words::kLongLines);
    r.glyph = words::toggle_glyph(fx.mark);
    return {rows_of(text, [](RowOutput&) { return false; })};
}

Outcome run_scramble(ByteLines& text, const Options& o) {
    const ScrambleMode mode = mode_of(o);
    const std::int32_t password = password_of(o);
    const bool marker = !has(o, "no-marker");
    if (mode == ScrambleMode::columns) check_capacity(column_scrambled_size(text, marker), kMemoCapacity);
    return {rows_of(text, [&](RowOutput& rows) {
        return scramble_rows(mode, text, password, marker, 0, rows).replaced;
    })};
}

// Without marker or no-marker the check box is preset as the dialog presets it.
Outcome run_unscramble(ByteLines& text, const Options& o, RunResult& r) {
    const ScrambleMode mode = mode_of(o);
    const std::int32_t password = password_of(o);
    if (has(o, "marker") && has(o, "no-marker")) throw Refusal{"标记符选项只能选一个。"};
    const bool marker = has(o, "marker") || (!has(o, "no-marker") && marker_preset(text));
    ScrambleResult s;
    Bytes out = rows_of(text, [&](RowOutput& rows) {
        s = unscramble_rows(mode, text, password, marker, rows);
        return s.replaced;
    });
    if (!s.unmarked_rows.empty()) r.messages.push_back(words::unmarked_rows(s.unmarked_rows));
    r.rows.assign(s.unmarked_rows.begin(), s.unmarked_rows.end());
    return {std::move(out), false, s.unmarked_rows.empty() ? 0 : 1};
}

// Find Next again and again in a new find dialog, each step on from the match before.
Outcome run_find(BytesView text, const Options& o, RunResult& r) {
    const BytesView pattern = pattern_of(o);
    const BoundaryIndex boundaries(text);
    const DialogTexts dialog{pattern, {}, find_options(o)};
    SearchState state;
    ByteRange selection;
    Outcome out{{}, true, 1};
    for (;;) {
        const FindStep step = do_find(state, dialog, {text, selection, &boundaries});
        if (!step.select) {
            if (out.status && step.message) r.messages.push_back(message_text(step.message->text));
            break;
        }
        selection = *step.select;
        out.text += std::to_string(selection.start) + "\n";
        out.status = 0;
    }
    return out;
}

// Replace All in a new replace dialog, without the confirmation question.
Outcome run_replace(BytesView text, const Options& o, RunResult& r) {
    const BytesView pattern = pattern_of(o);
    const BytesView with = value(o, "with").value_or(BytesView());
    const DialogTexts dialog{pattern, with, static_cast<FindOptions>(find_options(o) | frReplaceAll)};
    SearchState state;
    ReplaceCall call(state, false);
    const ReplaceOutcome rep = call.replace_rest(dialog, {text, {}});
    r.messages.push_back("替换了 " + std::to_string(rep.count) + " 处。");
    return {rep.edit ? apply_edit(text, *rep.edit) : Bytes(text)};
}

Outcome run_on_rows(std::string_view verb, ByteLines& text, const Options& o, RunResult& r) {
    const auto rows = [&](auto f) { return Outcome{rows_of(text, f)}; };
    if (verb == "normalize") return rows([](RowOutput&) { return false; });
    if (verb == "h2v") return run_turn(text, false, r);
    if (verb == "v2h") return run_turn(text, true, r);
    if (verb == "mirror") return rows([&](RowOutput& out) { return mirror_rows(text, kMemoCapacity, out); });
    if (verb == "add-lines")
        return rows([&](RowOutput& out) {
            add_empty_lines_rows(text, kMemoCapacity, out);
            return true;
        });
    if (verb == "add-columns")
        return rows([&](RowOutput& out) { return add_empty_columns_rows(text, kMemoCapacity, out); });
    if (verb == "remove-lines")
        return rows([&](RowOutput& out) {
            remove_empty_lines_rows(text, out);
            return true;
        });
    if (verb == "remove-spaces") return rows([&](RowOutput& out) { return remove_spaces_rows(text, out); });
    if (verb == "scramble") return run_scramble(text, o);
    if (verb == "unscramble") return run_unscramble(text, o, r);
    throw Refusal{"没有这个命令：" + std::string(verb)};
}

}  // namespace

const std::vector<std::string_view>& verbs() {
    static const std::vector<std::string_view> all = {
        "h2v",           "v2h",      "mirror",     "add-lines", "add-columns", "remove-lines",
        "remove-spaces", "scramble", "unscramble", "find",      "replace",     "normalize"};
    return all;
}

namespace {

// The options are checked before the text is read: in the WebAssembly build a refusal
// unwinds without destructors, and here it has nothing to lose yet.
void check_options(std::string_view verb, const Options& o) {
    if (std::find(verbs().begin(), verbs().end(), verb) == verbs().end())
        throw Refusal{"没有这个命令：" + std::string(verb)};
    if (verb == "scramble" || verb == "unscramble") {
        mode_of(o);
        password_of(o);
    }
    if (verb == "unscramble" && has(o, "marker") && has(o, "no-marker"))
        throw Refusal{"标记符选项只能选一个。"};
    if (verb == "find" || verb == "replace") pattern_of(o);
}

RunResult run_throwing(std::string_view verb, const Options& options, Bytes input) {
    RunResult r;
    check_options(verb, options);
    const EncodingChoice in_choice = encoding_choice(options, "encoding", "auto");
    const EncodingChoice out_choice = encoding_choice(options, "output-encoding", "same");
    // As a file is read: a zero byte never enters the text, but UTF-16 is full of them.
    if (const auto zero = find_zero_byte(input); zero && !starts_with_utf16_mark(input))
        throw Refusal{"文本在第 " + std::to_string(*zero) + " 字节处有零字节，不能打开。"};
    DecodedText read = decode_text(std::move(input), in_choice, "文本");
    r.encoding = encoding_name(read.encoding);
    Outcome out;
    if (verb == "find" || verb == "replace") {
        const Bytes text = normalize_line_breaks(std::move(read.text));
        check_capacity(text.size(), kMemoCapacity);
        out = verb == "find" ? run_find(text, options, r) : run_replace(text, options, r);
    } else {
        ByteLines lines = ByteLines::from_raw_text(std::move(read.text));
        check_capacity(lines.text_size(), kMemoCapacity);
        out = run_on_rows(verb, lines, options, r);
    }
    r.status = out.status;
    const TextEncoding written = chosen_encoding(read.encoding, out_choice);
    // GBK is the document's bytes themselves: no copy of a result that may be large.
    r.bytes =
        out.report || written == TextEncoding::gbk ? std::move(out.text) : encode_text(out.text, written);
    return r;
}

// The rows of a normalised text in memory, cut at CR LF, as a file's rows are read.
class TextRows {
public:
    explicit TextRows(BytesView text) : m_text(text) {}
    bool next(BytesView& row, bool& broken) {
        if (m_done) return false;
        for (std::size_t from = m_at;;) {
            const std::size_t i = find_either(m_text, from, '\n', '\n');
            if (i == m_text.size()) break;
            if (i > m_at && m_text[i - 1] == '\r') {
                row = m_text.substr(m_at, i - 1 - m_at);
                broken = true;
                m_at = i + 1;
                return true;
            }
            from = i + 1;  // an LF kept in its row
        }
        row = m_text.substr(m_at);
        broken = false;
        m_done = true;
        return true;
    }
    bool again() {
        m_at = 0;
        m_done = false;
        return true;
    }

private:
    BytesView m_text;
    std::size_t m_at = 0;
    bool m_done = false;
};

// A row pass's result, refused once it passes the editor's capacity. It starts with room for
// the size expected and then grows by parts, not by doubling: memory a module has taken is
// never given back, so a copy to twice the size would stay taken.
class TextOut {
public:
    explicit TextOut(std::size_t expected) : m_expected(expected) {}
    // A better guess, before the first write.
    void expect(std::size_t n) {
        if (m_parts.empty()) m_expected = n;
    }
    // Rows come a few bytes at a time: they are gathered here and appended in large pieces,
    // since each append of the string is a call of its own in the WebAssembly build.
    void write(BytesView bytes) {
        if (bytes.size() > sizeof m_gather - m_gathered) {
            flush();
            if (bytes.size() > sizeof m_gather) return append(bytes);
        }
        std::memcpy(m_gather + m_gathered, bytes.data(), bytes.size());
        m_gathered += bytes.size();
    }
    Bytes take() {
        flush();
        if (m_parts.size() <= 1) return m_parts.empty() ? Bytes() : std::move(m_parts.front());
        Bytes all;
        all.reserve(m_size);
        for (Bytes& part : m_parts) {
            all += part;
            Bytes().swap(part);
        }
        return all;
    }

private:
    void flush() {
        append(BytesView(m_gather, m_gathered));
        m_gathered = 0;
    }
    void append(BytesView bytes) {
        if ((m_size += bytes.size()) > kMemoCapacity) throw CapacityError();
        if (m_parts.empty()) {
            m_parts.emplace_back().reserve(m_expected);
            m_part = std::max<std::size_t>(m_expected / 4, 1 << 16);
        }
        Bytes* last = &m_parts.back();
        if (last->capacity() - last->size() < bytes.size()) {
            last = &m_parts.emplace_back();
            last->reserve(std::max(m_part, bytes.size()));
        }
        last->append(bytes);
    }

    std::vector<Bytes> m_parts;
    std::size_t m_expected;
    std::size_t m_part = 0;
    std::size_t m_size = 0;
    char m_gather[1 << 14];
    std::size_t m_gathered = 0;
};

// The verbs that work a row at a time run as kelpo-text streams them: on the text where it
// lies, without a copy or a line table. Nothing for the others.
std::optional<Outcome> run_row_pass(std::string_view verb, BytesView text, const Options& o, RunResult& r) {
    TextRows rows(text);
    const std::size_t n = text.size();
    // The room a result starts with: its size where that is known, else a close guess. A
    // guess too large is memory the module keeps, one too small a copy of the result.
    if (verb == "normalize") return Outcome{Bytes(text)};
    if (verb == "remove-spaces" || verb == "remove-lines" || verb == "mirror") {
        // Removing spaces takes away every space and tab, and nothing else.
        const auto blanks =
            verb == "remove-spaces"
                ? std::count_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; })
                : 0;
        TextOut out(verb == "mirror" ? n + n / 2 + 16 : n - static_cast<std::size_t>(blanks));
        if (verb == "remove-spaces") row_passes::remove_spaces(rows, out);
        if (verb == "remove-lines") row_passes::remove_lines(rows, out);
        if (verb == "mirror") row_passes::mirror(rows, out);
        return Outcome{out.take()};
    }
    if (verb == "add-lines") {
        TextOut out(n + 2 * crlf_count(text) + 16);
        row_passes::add_lines(rows, out);
        return Outcome{out.take()};
    }
    if (verb == "add-columns") {
        TextOut out(2 * n + 16);
        row_passes::add_columns(rows, out);
        return Outcome{out.take()};
    }
    if (verb == "replace" && !has(o, "up")) {
        const BytesView pattern = pattern_of(o);
        const BytesView with = value(o, "with").value_or(BytesView());
        FindOptions f = 0;
        if (has(o, "match-case")) f |= frMatchCase;
        if (has(o, "whole-word")) f |= frWholeWord;
        StreamFinder finder(pattern, f, true, with);
        TextOut out(with.size() <= pattern.size() ? n : n + n / 8 + 16);
        ReplacedText<TextOut> replaced(out, finder, with, pattern.size());
        finder.feed(text, replaced);
        finder.finish(replaced);
        r.messages.push_back("替换了 " + std::to_string(replaced.count()) + " 处。");
        return Outcome{out.take()};
    }
    if ((verb != "scramble" && verb != "unscramble") || mode_of(o) != ScrambleMode::columns)
        return std::nullopt;
    const std::int32_t password = password_of(o);
    // Scrambling adds a marker of two bytes to each row; unscrambling takes it away.
    TextOut out(verb == "scramble" ? n + 2 * crlf_count(text) + 16 : n);
    if (verb == "scramble") {
        row_passes::scramble_columns(rows, password, !has(o, "no-marker"), out);
        return Outcome{out.take()};
    }
    const std::optional<bool> marker =
        has(o, "marker") || has(o, "no-marker") ? std::optional<bool>(has(o, "marker")) : std::nullopt;
    std::vector<RowIndex> unmarked;
    row_passes::unscramble_columns(rows, password, marker, out,
                                   [&](std::int64_t row) { unmarked.push_back(row); });
    if (!unmarked.empty()) r.messages.push_back(words::unmarked_rows(unmarked));
    r.rows.assign(unmarked.begin(), unmarked.end());
    return Outcome{out.take(), false, unmarked.empty() ? 0 : 1};
}

}  // namespace

bool marker_preset_of(BytesView text) {
    TextRows rows(text);
    return row_passes::marker_preset(rows);
}

namespace {

RunResult run_on_text(std::string_view verb, const Options& options, BytesView text) {
    RunResult r;
    check_options(verb, options);
    r.encoding = encoding_name(TextEncoding::gbk);
    check_capacity(text.size(), kMemoCapacity);
    Outcome out;
    if (auto passed = run_row_pass(verb, text, options, r)) {
        out = std::move(*passed);
    } else if (verb == "find" || verb == "replace") {
        out = verb == "find" ? run_find(text, options, r) : run_replace(text, options, r);
    } else {
        ByteLines lines = ByteLines::from_raw_text(Bytes(text));
        out = run_on_rows(verb, lines, options, r);
    }
    r.status = out.status;
    r.bytes = std::move(out.text);
    return r;
}

}  // namespace

// The one place that catches. In the WebAssembly build catching is allowed here alone (it
// slows every call that may unwind), so the frames between a throw and here are left
// without running their destructors: their memory is lost, which only a refusal costs.
extern "C" int kelpo_web_guard(void (*work)(void*), void* data, std::string* message) {
    try {
        work(data);
        return 0;
    } catch (const Refusal& e) {
        *message = e.message;
    } catch (const std::exception& e) {
        *message = chinese_error_text(e);
    }
    return 1;
}

namespace {

// f() inside the guard: its result, or what it threw as a refusal with status 2.
template <class F>
RunResult guarded(F f) {
    struct Call {
        F& f;
        RunResult result;
    } call{f, {}};
    std::string message;
    const auto work = [](void* p) {
        auto& c = *static_cast<Call*>(p);
        c.result = c.f();
    };
    if (kelpo_web_guard(work, &call, &message)) return refused(std::move(message));
    return std::move(call.result);
}

}  // namespace

RunResult run_on_document(std::string_view verb, const Options& options, BytesView text) {
    return guarded([&] { return run_on_text(verb, options, text); });
}

bool will_run(std::string_view verb, const Options& options, std::size_t row_count) {
    if ((verb == "h2v" || verb == "v2h") && row_count > static_cast<std::size_t>(kTurnMaxLines)) return false;
    return guarded([&] {
               check_options(verb, options);
               return RunResult{};
           }).status != 2;
}

RunResult read_document(Bytes raw, const Options& options) {
    return guarded([&] {
        RunResult r;
        const EncodingChoice choice = encoding_choice(options, "encoding", "auto");
        if (const auto zero = find_zero_byte(raw); zero && !starts_with_utf16_mark(raw))
            throw Refusal{"文本在第 " + std::to_string(*zero) + " 字节处有零字节，不能打开。"};
        DecodedText read = decode_text(std::move(raw), choice, "文本");
        r.encoding = encoding_name(read.encoding);
        r.bytes = normalize_line_breaks(std::move(read.text));
        check_capacity(r.bytes.size(), kMemoCapacity);
        return r;
    });
}

RunResult export_text(BytesView text, std::string_view encoding) {
    return guarded([&] {
        RunResult r;
        const Options o{{"output-encoding", Bytes(encoding)}};
        const TextEncoding written =
            chosen_encoding(TextEncoding::gbk, encoding_choice(o, "output-encoding", "same"));
        r.encoding = encoding_name(written);
        r.bytes = written == TextEncoding::gbk ? Bytes(text) : encode_text(text, written);
        return r;
    });
}

RunResult run(std::string_view verb, const Options& options, Bytes input) {
    return guarded([&] { return run_throwing(verb, options, std::move(input)); });
}

}  // namespace kelpo::web
