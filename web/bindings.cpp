// The functions the page's worker calls. One call at a time: each result stays until the next
// call of its kind, and the worker copies it out first.

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "web/display_codec.h"
#include "web/engine.h"
#include "web/page_document.h"
#include "app/command_words.h"

namespace {

// A large block is given a size of a few classes, each a quarter larger than the one before:
// a block freed can then take the next text of about its size. The module's memory never
// shrinks, so a block that finds no room it fits leaves it taken for good.
std::size_t size_class(std::size_t n) {
    if (n < (std::size_t{1} << 20)) return n;
    std::size_t c = std::size_t{1} << 20;
    while (c < n) c += c / 4;
    return c;
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = std::malloc(size_class(n ? n : 1))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

kelpo::web::RunResult g_run;
kelpo::Bytes g_input;  // the next run's input, written by the worker in place
std::string g_report;  // g_run without its bytes, as JSON
std::u16string g_display;
kelpo::Bytes g_bytes;
kelpo::web::PageDocument g_doc;
kelpo::Bytes g_export;

void append_json_string(std::string_view s, std::string& out) {
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string report_json(const kelpo::web::RunResult& r) {
    std::string out = "{\"status\":" + std::to_string(r.status) + ",\"messages\":[";
    for (std::size_t i = 0; i < r.messages.size(); ++i) {
        if (i) out += ',';
        append_json_string(r.messages[i], out);
    }
    out += "],\"encoding\":";
    append_json_string(r.encoding, out);
    out += ",\"glyph\":";
    append_json_string(r.glyph, out);
    out += ",\"rows\":[";
    for (std::size_t i = 0; i < r.rows.size(); ++i) out += (i ? "," : "") + std::to_string(r.rows[i]);
    return out + "]}";
}

// Options as name NUL value NUL pairs, size bytes in all.
kelpo::web::Options options_of(const char* options, std::size_t size) {
    kelpo::web::Options o;
    for (std::size_t i = 0; i < size;) {
        const std::string name(options + i);
        i += name.size() + 1;
        const std::string value(i < size ? options + i : "");
        i += value.size() + 1;
        o[name] = value;
    }
    return o;
}

// A document call's report: g_run's, and the document's size, rows and glyph after it.
void report_document() {
    g_run.bytes = {};
    g_run.glyph = g_doc.glyph();
    g_report = report_json(g_run);
    g_report.pop_back();
    g_report += ",\"size\":" + std::to_string(g_doc.text().size()) +
                ",\"rowCount\":" + std::to_string(g_doc.row_count()) +
                ",\"steps\":" + std::to_string(g_doc.undo_steps()) + "}";
}

}  // namespace

extern "C" {

void* kelpo_alloc(std::size_t n) { return std::malloc(n ? n : 1); }
void kelpo_free(void* p) { std::free(p); }

// Room for the next run's input of n bytes, which the run then takes without a copy.
char* kelpo_input(std::size_t n) {
    g_input.assign(n, '\0');
    return g_input.data();
}

// Runs verb on the input kelpo_input made room for; options are name NUL value NUL pairs,
// options_size bytes in all. Returns the status; the bytes and the report are kept until the
// next run.
int kelpo_run(const char* verb, const char* options, std::size_t options_size) {
    const kelpo::web::Options o = options_of(options, options_size);
    g_run = {};
    g_run = kelpo::web::run(verb, o, std::move(g_input));
    g_input = {};
    g_report = report_json(g_run);
    return g_run.status;
}
const char* kelpo_run_bytes() { return g_run.bytes.data(); }
std::size_t kelpo_run_size() { return g_run.bytes.size(); }
const char* kelpo_run_report() { return g_report.c_str(); }
// Frees the result's bytes once the worker has copied them.
void kelpo_run_done() { g_run = {}; }

// The scramble menu's items with their password dialog's texts, as JSON (UTF-8).
const char* kelpo_scramble_texts() {
    static const std::string json = [] {
        std::string out = "[";
        // Tags 1-4, as the window's menu keeps them in its actions' data.
        static constexpr std::string_view kMenu[] = {"列序加密", "行序加密", "列序解密", "行序解密"};
        for (int tag = 1; tag <= 4; ++tag) {
            const kelpo::words::PasswordWords& w = kelpo::words::password_words(tag > 2);
            if (out.size() > 1) out += ',';
            out += "{\"tag\":" + std::to_string(tag) + ",\"menu\":";
            append_json_string(kMenu[tag - 1], out);
            out += ",\"caption\":";
            append_json_string(w.caption, out);
            out += ",\"prompt\":";
            append_json_string(w.prompt, out);
            out += ",\"checkBox\":";
            append_json_string(w.marker, out);
            out += "}";
        }
        return out + "]";
    }();
    return json.c_str();
}

// The UTF-16 units kelpo_doc_display made, kept until kelpo_convert_done.
const char16_t* kelpo_display_data() { return g_display.data(); }

// The document bytes for n UTF-16 units of text, kept until the next call.
std::size_t kelpo_from_display(const char16_t* text, std::size_t n) {
    g_bytes = kelpo::web::from_display(std::u16string_view(text, n));
    return g_bytes.size();
}
const char* kelpo_bytes_data() { return g_bytes.data(); }

// Frees what the last conversions kept.
void kelpo_convert_done() {
    g_display = {};
    g_bytes = {};
}

// The page's document. Each call leaves its report (kelpo_run_report): status, messages,
// size, rowCount, glyph; a find's offsets are kelpo_run_bytes.

// Opens the n bytes kelpo_input made room for, read as options say (encoding).
int kelpo_doc_open(const char* options, std::size_t options_size) {
    g_run = g_doc.open(std::move(g_input), options_of(options, options_size));
    g_input = {};
    report_document();
    return g_run.status;
}

int kelpo_doc_run(const char* verb, const char* options, std::size_t options_size) {
    g_run = g_doc.run(verb, options_of(options, options_size));
    kelpo::Bytes offsets = std::move(g_run.bytes);
    report_document();
    g_run.bytes = std::move(offsets);
    return g_run.status;
}

// Bytes [from, to) become the document bytes of n UTF-16 units of text.
void kelpo_doc_edit(std::size_t from, std::size_t to, const char16_t* text, std::size_t n) {
    g_doc.edit(from, to, kelpo::web::from_display(std::u16string_view(text, n)));
    g_run = {};
    report_document();
}

int kelpo_doc_undo() {
    const bool done = g_doc.undo();
    g_run = {};
    report_document();
    return done;
}

int kelpo_doc_restore() {
    const bool done = g_doc.restore();
    g_run = {};
    report_document();
    return done;
}

const char* kelpo_doc_data() { return g_doc.text().data(); }
std::size_t kelpo_doc_size() { return g_doc.text().size(); }

// The document in encoding ("gbk" is its bytes themselves; "utf-8"); its bytes are
// kelpo_run_bytes, until the next call.
int kelpo_doc_export(const char* encoding) {
    g_run = kelpo::web::export_text(g_doc.text(), encoding);
    g_report = report_json(g_run);
    return g_run.status;
}

// Rows [first, last) as the text area shows them, joined by "\n"; kelpo_display_data.
std::size_t kelpo_doc_display(std::size_t first, std::size_t last) {
    last = std::min(last, g_doc.row_count());
    first = std::min(first, last);
    if (first == last) {
        g_display.clear();
        return 0;
    }
    const std::size_t from = g_doc.row_start(first), to = g_doc.row_end(last - 1);
    g_display = kelpo::web::to_display(g_doc.text().substr(from, to - from));
    return g_display.size();
}

std::size_t kelpo_doc_row_of(std::size_t offset) { return g_doc.row_of(offset); }
std::size_t kelpo_doc_row_start(std::size_t row) { return g_doc.row_start(row); }
std::size_t kelpo_doc_row_end(std::size_t row) { return g_doc.row_end(row); }

// How many UTF-16 units the bytes [from, to) of the document are shown as.
std::size_t kelpo_doc_units(std::size_t from, std::size_t to) {
    const kelpo::BytesView t = g_doc.text();
    to = std::min(to, t.size());
    from = std::min(from, to);
    return kelpo::web::to_display(t.substr(from, to - from)).size();
}

int kelpo_doc_marker_preset() { return kelpo::web::marker_preset_of(g_doc.text()); }
}
