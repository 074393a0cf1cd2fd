#include "special/work_buffers.h"

namespace kelpo {

namespace {

void copy_rows(const LineList& from, LineList& to) {
    to.clear();
    const RowIndex n = from.count();
    for (RowIndex i = 0; i < n; ++i) to.add(from.get(i));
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
