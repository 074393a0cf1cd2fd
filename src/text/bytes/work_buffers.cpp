#include "text/bytes/work_buffers.h"

#include <utility>

#include "text/bytes/byte_lines.h"
#include "text/bytes/row_writer.h"

namespace kelpo {

namespace {

// The same rows as clearing `to` and adding every row of `from`, so each row ends in a
// break, and each keeps the kind of break it had: a soft break stays soft.
void copy_rows(const LineList& from, LineList& to) {
    const auto* from_lines = dynamic_cast<const ByteLines*>(&from);
    if (auto* to_lines = dynamic_cast<ByteLines*>(&to); from_lines && to_lines)
        return to_lines->copy_rows_of(*from_lines);
    RowWriter out(from.text_size());
    const RowIndex n = from.count();
    for (RowIndex i = 0; i < n; ++i) out.add_row_of(from, i);
    std::move(out).into(to);
}

}  // namespace

void backup_txt(const LineList& editor, LineList& txt_memo) { copy_rows(editor, txt_memo); }

void source_memo_copyback(LineList& editor, const LineList& pop_memo) { copy_rows(pop_memo, editor); }

void restore_backup(LineList& editor, LineList& txt_memo, LineList& pop_memo) {
    copy_rows(txt_memo, pop_memo);
    backup_txt(editor, txt_memo);
    copy_rows(pop_memo, editor);
    pop_memo.clear();
}

}  // namespace kelpo
