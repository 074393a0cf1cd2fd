// The page's document against a model of it: a list of whole texts for 撤销, the text for
// 恢复特别处理, and kelpo-text's verbs run on the bytes as a file; then the limits of 撤销 and
// the edits whose line breaks are read again.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "web/engine.h"
#include "web/page_document.h"

namespace kelpo::web {
namespace {

// Line breaks as a file is read, written out the long way.
Bytes read_breaks(BytesView s) {
    Bytes out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += s.substr(i + 1, 2) == "\r\n" ? "\n" : "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Bytes as a C string literal, for the messages.
std::string shown(BytesView s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (b < 0x20 || b >= 0x7F)
            out += "\\x" + std::string{"0123456789ABCDEF"[b >> 4]} + "0123456789ABCDEF"[b & 15];
        else out += c;
    }
    return out + "\"";
}

// The rows, split at CR LF the naive way, against the document's.
void expect_rows(const PageDocument& doc) {
    const BytesView text = doc.text();
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != BytesView::npos; start = at + 2)
        rows.emplace_back(start, at);
    rows.emplace_back(start, text.size());
    ASSERT_EQ(doc.row_count(), rows.size()) << shown(text);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto [from, to] = rows[r];
        ASSERT_EQ(doc.row_start(r), from) << "row " << r << " of " << shown(text);
        ASSERT_EQ(doc.row_end(r), to) << "row " << r << " of " << shown(text);
        // Its first byte, its last, and the CR LF after it belong to it.
        for (std::size_t at : {from, to == from ? from : to - 1, to, to + 1}) {
            if (at > text.size() || (at == text.size() && r + 1 < rows.size())) continue;
            ASSERT_EQ(doc.row_of(at), r) << "offset " << at << " of " << shown(text);
        }
    }
}

Options gbk(Options options) {
    options.emplace("encoding", "gbk");
    return options;
}

// Of the verbs below, those that keep the text before them for restore().
bool special(std::string_view verb) { return verb != "find" && verb != "replace"; }

struct Model {
    Bytes text;
    std::vector<Bytes> undo;  // oldest first
    std::optional<Bytes> backup;

    void push(Bytes before) {
        undo.push_back(std::move(before));
        while (undo.size() > PageDocument::kSteps) undo.erase(undo.begin());
    }
};

TEST(PageDocument, FollowsAModelThroughRandomEditsCommandsUndoRestoreAndOpen) {
    const struct {
        const char* verb;
        Options options;
    } commands[] = {
        {"mirror", {}},
        {"add-lines", {}},
        {"remove-spaces", {}},
        {"replace", {{"pattern", "a"}, {"with", "\xB0\xA1 "}}},
        {"scramble", {{"by", "columns"}, {"password", "2718"}}},
        {"scramble", {{"by", "rows"}, {"password", "31"}}},
        {"unscramble", {{"by", "columns"}, {"password", "2718"}}},
        {"scramble", {{"by", "rows"}, {"password", "0"}}},  // refused
        {"find", {{"pattern", "a"}}},
        {"find", {{"pattern", " a"}, {"up", ""}}},
    };
    static constexpr const char* kPieces[] = {"a", "a", " ", "\r", "\n", "\r\n", "\xB0\xA1", "\x81"};
    std::mt19937 rng(2718);
    const auto pieces = [&](std::size_t most) {
        Bytes b;
        for (std::size_t n = rng() % (most + 1); n > 0; --n) b += kPieces[rng() % std::size(kPieces)];
        return b;
    };

    PageDocument doc;
    Model model;
    std::deque<std::string> recent;
    int undos = 0;  // a run of undos, to go back far and to empty 撤销 now and then
    for (int step = 0; step < 4000; ++step) {
        const unsigned pick = undos > 0 ? (--undos, 80) : rng() % 100;
        std::string what;
        if (pick < 45) {
            const std::size_t size = model.text.size();
            // Long texts lose more than they gain, to keep them small.
            std::size_t from = rng() % (size + 2), to = from + rng() % (size > 48 ? 32 : 4);
            if (rng() % 4 == 0) std::swap(from, to);  // the wrong way round: an insertion at to
            const Bytes with = pieces(3);
            what = "edit " + std::to_string(from) + " " + std::to_string(to) + " " + shown(with);
            doc.edit(from, to, with);
            to = std::min(to, size);
            from = std::min(from, to);
            // An edit that leaves the bytes as they were once read again is no step.
            Bytes after = read_breaks(model.text.substr(0, from) + with + model.text.substr(to));
            if (after != model.text) {
                model.push(model.text);
                model.text = std::move(after);
            }
        } else if (pick < 70) {
            const auto& c = commands[rng() % std::size(commands)];
            what = c.verb;
            // A command's result may hold an LF a file's reading would make a break (a scrambled
            // row's marker 10 moved off the row's end): the document runs on its bytes as they are.
            const RunResult want = read_breaks(model.text) == model.text
                                       ? run(c.verb, gbk(c.options), model.text)
                                       : run_on_document(c.verb, c.options, model.text);
            const RunResult got = doc.run(c.verb, c.options);
            ASSERT_EQ(got.status, want.status) << what << " on " << shown(model.text);
            if (c.verb == std::string_view("find")) {
                EXPECT_EQ(got.bytes, want.bytes) << what << " on " << shown(model.text);
            } else if (want.status != 2) {
                if (want.bytes != model.text) model.push(model.text);
                if (special(c.verb)) model.backup = model.text;
                model.text = want.bytes;
            }
        } else if (pick < 88) {
            what = "undo";
            if (undos == 0 && rng() % 10 == 0) undos = static_cast<int>(rng() % 60);
            ASSERT_EQ(doc.undo(), !model.undo.empty());
            if (!model.undo.empty()) {
                model.text = std::move(model.undo.back());
                model.undo.pop_back();
            }
        } else if (pick < 95) {
            what = "restore";
            ASSERT_EQ(doc.restore(), model.backup.has_value());
            if (model.backup) {
                model.push(model.text);
                std::swap(model.text, *model.backup);
            }
        } else {
            const Bytes raw = pieces(8);
            const char* encoding = rng() % 3 == 0 ? "utf-8" : rng() % 2 ? "auto" : "gbk";
            what = std::string("open ") + encoding + " " + shown(raw);
            const RunResult want =
                run("normalize", {{"encoding", encoding}, {"output-encoding", "gbk"}}, raw);
            ASSERT_EQ(doc.open(raw, {{"encoding", encoding}}).status, want.status) << what;
            if (want.status != 2) {
                // Opening into a new document is no step: there is nothing to go back to. One
                // emptied by edits is.
                if (!model.text.empty() || !model.undo.empty()) model.push(model.text);
                model.text = want.bytes;
                model.backup.reset();
            }
        }
        // The steps before, to follow a failure back to its cause.
        recent.push_back("step " + std::to_string(step) + ": " + what);
        if (recent.size() > 12) recent.pop_front();
        std::string trace;
        for (const auto& r : recent) trace += "\n  " + r;
        SCOPED_TRACE(trace);
        ASSERT_EQ(Bytes(doc.text()), model.text);
        ASSERT_EQ(doc.undo_steps(), model.undo.size());
        ASSERT_NO_FATAL_FAILURE(expect_rows(doc));
    }
}

// Rows of 64 bytes that mirror differently, to size texts against the room of 撤销.
Bytes rows_of(std::size_t size) {
    const Bytes row = Bytes(31, 'a') + Bytes(31, 'b') + "\r\n";
    Bytes text;
    while (text.size() < size) text += row;
    return text;
}

TEST(PageDocument, UndoKeepsTheStepsThatFitAndTheLastOneAlways) {
    using Act = std::function<void(PageDocument&)>;
    const auto seq = [](std::vector<Act> acts) {
        return [acts](PageDocument& d) {
            for (const auto& a : acts) a(d);
        };
    };
    const auto edits = [](std::size_t n) {
        return [n](PageDocument& d) {
            for (std::size_t i = 0; i < n; ++i) d.edit(0, 0, "x");
        };
    };
    const auto command = [](const char* verb, Options options = {}) {
        return [verb, options](PageDocument& d) { d.run(verb, options); };
    };
    const Act nothing = [](PageDocument&) {};
    const Act mirror = command("mirror");
    const Act restore = [](PageDocument& d) { d.restore(); };
    const Act refused = command("scramble", {{"by", "rows"}, {"password", "0"}});
    const Act too_many_rows = command("h2v");  // refused past 256 rows
    const Act refused_file = [](PageDocument& d) { d.open("\xB0\xA1", {{"encoding", "utf-8"}}); };
    // mirror turns the pairs of a row round: "abcd" becomes "cdab".
    const Bytes half = rows_of(PageDocument::kStepBytes / 2 + 1);
    constexpr std::size_t most = PageDocument::kSteps;
    const struct {
        const char* what;
        Bytes text;
        Act first;
        Act then;
        std::size_t steps;  // after then
        bool restores;      // a special command's text is still there for restore()
    } cases[] = {
        {"two commands on a text over half the room", half, mirror, mirror, 1, true},
        {"an edit after them still fits", half, seq({mirror, mirror}), edits(1), 2, true},
        {"edits past the count", "abcd", edits(most + 10), edits(1), most, false},
        {"a command past the count", "abcd", edits(most + 10), mirror, most, true},
        {"restore past the count", "abcd", seq({mirror, edits(most)}), restore, most, true},
        {"a step larger than the room", rows_of(PageDocument::kStepBytes + 1), nothing,
         [](PageDocument& d) { d.open("abcd", {}); }, 1, false},
        // find, a refused command and a refused file change neither the text nor 撤销.
        {"find with the steps full", "abcd", seq({mirror, edits(most)}), command("find", {{"pattern", "a"}}),
         most, true},
        {"a refused command", "abcd", seq({mirror, edits(3)}), refused, 4, true},
        {"a refused command with the steps full", "abcd", seq({mirror, edits(most)}), refused, most, true},
        {"a refused command on a large text", half, mirror, too_many_rows, 1, true},
        {"a refused file with the steps full", "abcd", seq({mirror, edits(most)}), refused_file, most, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageDocument doc;
        ASSERT_EQ(doc.open(c.text, {{"encoding", "gbk"}}).status, 0);
        ASSERT_EQ(doc.undo_steps(), 0u);
        c.first(doc);
        const Bytes before(doc.text());
        const std::size_t steps = doc.undo_steps();
        c.then(doc);
        EXPECT_EQ(doc.undo_steps(), c.steps);
        if (Bytes(doc.text()) == before) {
            EXPECT_EQ(doc.undo_steps(), steps);
        } else if (c.steps > 0) {
            ASSERT_TRUE(doc.undo());
            EXPECT_TRUE(Bytes(doc.text()) == before) << "the last step brings back the text before it";
        }
        while (doc.undo_steps() > 0) ASSERT_TRUE(doc.undo());
        EXPECT_FALSE(doc.undo());
        EXPECT_EQ(doc.restore(), c.restores);
    }
}

// Opening into a document emptied by edits is a step: 撤销 goes back through whole texts.
TEST(PageDocument, AFileOpenedIntoAnEmptiedDocumentLeavesTheStepsBeforeWhole) {
    PageDocument doc;
    const Bytes first = "ab\r\ncd";
    ASSERT_EQ(doc.open(first, {{"encoding", "gbk"}}).status, 0);
    doc.edit(0, first.size(), "");
    ASSERT_EQ(doc.text(), "");
    ASSERT_EQ(doc.open("ef", {{"encoding", "gbk"}}).status, 0);
    ASSERT_EQ(doc.text(), "ef");
    ASSERT_EQ(doc.undo_steps(), 2u);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), "");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), first);
}

TEST(PageDocument, EditsReadTheirLineBreaksAsAFileAndUndoBringsTheBytesBack) {
    const struct {
        const char* what;
        Bytes before;
        std::size_t from, to;
        Bytes with;
        Bytes after;
    } cases[] = {
        {"a typed LF is a break", "ab", 1, 1, "\n", "a\r\nb"},
        {"a typed CR is a break", "ab", 1, 1, "\r", "a\r\nb"},
        {"breaks typed at the end", "ab", 2, 2, "\n\r", "ab\r\n\r\n"},
        {"an LF typed right before a CR LF stays", "a\r\nb", 1, 1, "\n", "a\n\r\nb"},
        {"an LF typed right after a CR LF is a break", "a\r\nb", 3, 3, "\n", "a\r\n\r\nb"},
        {"a CR typed before a kept LF makes it a break", "a\n\r\nb", 1, 1, "\r", "a\r\n\r\nb"},
        {"a kept LF no longer before a CR LF is a break", "a\n\r\nb", 2, 3, "", "a\r\n\r\nb"},
        {"a CR typed between CR and LF", "a\r\nb", 1, 2, "\r\r", "a\r\n\r\nb"},
        {"a deletion across a row boundary joins the rows", "ab\r\ncd\r\nef", 1, 9, "", "af"},
        {"a replacement across a row boundary", "ab\r\ncd", 1, 5, "x\ny", "ax\r\nyd"},
        {"a pair typed after a lone lead byte", "\x81\r\na", 1, 3, "\xB0\xA1",
         "\x81\xB0\xA1"
         "a"},
        {"the end clipped to the text", "ab\r\n", 1, 99, "", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageDocument doc;
        ASSERT_EQ(doc.open(c.before, {{"encoding", "gbk"}}).status, 0);
        ASSERT_EQ(Bytes(doc.text()), c.before);
        doc.edit(c.from, c.to, c.with);
        EXPECT_EQ(Bytes(doc.text()), c.after);
        ASSERT_NO_FATAL_FAILURE(expect_rows(doc));
        EXPECT_EQ(doc.undo_steps(), 1u);
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(Bytes(doc.text()), c.before);
        ASSERT_NO_FATAL_FAILURE(expect_rows(doc));
    }
}

TEST(PageDocument, HalfACrLfTakenAwayIsNoStep) {
    PageDocument doc;
    ASSERT_EQ(doc.open("a\r\nb", {{"encoding", "gbk"}}).status, 0);
    doc.edit(1, 2, "");
    EXPECT_EQ(doc.text(), "a\r\nb");
    EXPECT_EQ(doc.undo_steps(), 0u);
}

}  // namespace
}  // namespace kelpo::web
