#include "special/work_buffers.h"

#include <utility>

namespace kelpo {

namespace {

// The same text as clearing `to` and adding every row of `from`: each row then ends in
// CR LF. Built in one piece, since a row never holds CR LF or a zero byte.
void copy_rows(const LineList& from, LineList& to) {
    Bytes text;
    const RowIndex n = from.count();
    for (RowIndex i = 0; i < n; ++i) {
        from.append_row(i, text);
        text += kCrLf;
    }
    to.take_text(std::move(text));
}

}  // namespace

void backup_txt(const LineList& editor, LineList& txt_memo) { copy_rows(editor, txt_memo); }

void source_memo_copyback(LineList& editor, const LineList& pop_memo) {
    copy_rows(pop_memo, editor);
}

void restore_special(LineList& editor, LineList& txt_memo, LineList& pop_memo) {
    copy_rows(txt_memo, pop_memo);
    backup_txt(editor, txt_memo);
    copy_rows(pop_memo, editor);
    pop_memo.clear();
}

}  // namespace kelpo
