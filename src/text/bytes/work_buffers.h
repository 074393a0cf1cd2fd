#pragma once
// The two work buffers of the whole-text commands: txt_memo, the text as it was before the
// last such command (what restore brings back), and pop_memo, where a command builds its
// result before it replaces the editor's rows.

#include "text/bytes/line_list.h"

namespace kelpo {

// Copies keep the kind of every row's break, so a restore of display rows joins a wrapped
// line again instead of breaking it at its wrap points.

// txt_memo becomes a copy of the editor's rows.
void backup_txt(const LineList& editor, LineList& txt_memo);

// The editor's rows become a copy of pop_memo's; pop_memo keeps them.
void source_memo_copyback(LineList& editor, const LineList& pop_memo);

// Restore: the editor and txt_memo swap their rows (through pop_memo, left empty), so a
// second restore undoes the first.
void restore_backup(LineList& editor, LineList& txt_memo, LineList& pop_memo);

}  // namespace kelpo
