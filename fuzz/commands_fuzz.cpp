// The whole-text commands on arbitrary text: special processing, both scramble modes and
// restore. Every command's result fits the capacity it knows before building, restore brings
// the rows back, and the scrambles undo with the same password.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "scramble/scramble_commands.h"
#include "text/bytes/line_routines.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/line_breaks.h"

using namespace kelpo;

namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Stops at the first broken property, naming its line.
#define check(ok)                                                              \
    do {                                                                       \
        if (!(ok)) {                                                           \
            std::fprintf(stderr, "commands_fuzz.cpp:%d: %s\n", __LINE__, #ok); \
            std::abort();                                                      \
        }                                                                      \
    } while (0)

using Special = std::function<void(LineList&, LineList&, std::size_t)>;

const Special kSpecial[] = {
    [](LineList& e, LineList& t, std::size_t c) {
        ByteLines p;
        h2v_txt(e, t, p, EditorView{688, true}, c);
    },
    [](LineList& e, LineList& t, std::size_t c) {
        ByteLines p;
        v2h_txt(e, t, p, EditorView{688, true}, c);
    },
    [](LineList& e, LineList& t, std::size_t c) { mirror_txt_within(e, t, c); },
    [](LineList& e, LineList& t, std::size_t c) { add_empty_lines_within(e, t, c); },
    [](LineList& e, LineList& t, std::size_t c) { add_empty_columns_within(e, t, c); },
    [](LineList& e, LineList& t, std::size_t) { remove_empty_lines(e, t); },
    [](LineList& e, LineList& t, std::size_t) { remove_spaces(e, t); },
};

bool same_rows(const LineList& a, const LineList& b) {
    if (a.count() != b.count()) return false;
    for (RowIndex i = 0; i < a.count(); ++i)
        if (a.get(i) != b.get(i)) return false;
    return true;
}

void special(const Special& command, const Bytes& text) {
    ByteLines editor(text), txt_memo, pop_memo;
    command(editor, txt_memo, kUnlimited);
    const Bytes result = editor.text();
    check(result.find('\0') == Bytes::npos);
    check(same_rows(txt_memo, ByteLines(text)));

    // The size is known first: exactly that much is enough, one byte less is refused untouched.
    if (result.size() > text.size()) {
        ByteLines exact(text), t;
        command(exact, t, result.size());
        check(exact.text() == result);
        ByteLines over(text), t2;
        bool refused = false;
        try {
            command(over, t2, result.size() - 1);
        } catch (const CapacityError&) {
            refused = true;
        }
        check(refused && over.text() == text);
    }

    // Restore swaps the rows back, and a second restore swaps them again.
    restore_backup(editor, txt_memo, pop_memo);
    check(same_rows(editor, ByteLines(text)));
    check(pop_memo.count() == 0);
    restore_backup(editor, txt_memo, pop_memo);
    check(same_rows(editor, ByteLines(result)));
}

// On text as a load leaves it: a row then holds no CR, so no reordering of its cells and no
// marker can make a CR LF inside it. (A row holding a lone CR can split in two that way.)
void scramble(ScrambleMode mode, const Bytes& raw, std::int32_t password, bool marker) {
    const Bytes text = normalize_line_breaks(raw);
    const ByteLines original(text);
    ByteLines editor(text), txt_memo, pop_memo;
    const ScrambleResult done = scramble_text(mode, editor, txt_memo, pop_memo, password, marker, 688);
    if (!done.replaced) {
        check(mode == ScrambleMode::rows && original.count() == 0);
        return;
    }
    check(editor.text().find('\0') == Bytes::npos);
    check(editor.count() == original.count());
    const ScrambleResult undone = unscramble_text(mode, editor, txt_memo, pop_memo, password, marker);
    check(undone.replaced);
    if (mode == ScrambleMode::rows) {
        check(same_rows(editor, original));
        return;
    }
    // Columns come back aligned to whole cells. With markers no row is listed (a dropped zero
    // marker counts as one); without, every row is listed but those whose length is a
    // multiple of 256, which read as marked with the zero marker dropped.
    check(editor.count() == original.count());
    std::size_t next = 0;
    for (RowIndex i = 0; i < original.count(); ++i) {
        const Bytes aligned = pad_wide(original.get(i));
        check(editor.get(i) == aligned);
        const bool listed = next < undone.unmarked_rows.size() && undone.unmarked_rows[next] == i + 1;
        next += listed;
        check(listed == (!marker && aligned.size() % 256 != 0));
    }
    check(next == undone.unmarked_rows.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const unsigned choice = data[0];
    std::uint32_t raw;
    std::memcpy(&raw, data + 1, 4);
    const Bytes text(cut_at_zero(BytesView(reinterpret_cast<const char*>(data + 5), size - 5)));
    const auto password = static_cast<std::int32_t>(1 + raw % 999999999);
    const unsigned n = std::size(kSpecial);
    if (choice % (n + 3) < n) {
        special(kSpecial[choice % (n + 3)], text);
    } else {
        const unsigned which = choice % (n + 3) - n;  // 0, 1: columns with or without markers
        scramble(which == 2 ? ScrambleMode::rows : ScrambleMode::columns, text, password, which == 0);
    }
    return 0;
}
