#pragma once
// What the window shows for the whole-text commands: the quick panels' glyphs, the reshape
// messages, the password dialog's texts and the unscramble's list of unmarked rows. The
// libraries say what happened; the words and glyphs are chosen here.

#include <QString>
#include <vector>

#include "app/command_words.h"
#include "reshape/reshape_result.h"
#include "text/bytes/line_list.h"

namespace kelpo {

// The glyph a toggle button shows for a mark; empty for none (command_words.h has them).
QString toggle_glyph(ReshapeMark mark);
// The glyphs of the two buttons that never toggle: mirror and restore.
inline const QString kMirrorGlyph = QString::fromUtf8(words::kMirrorGlyph.data(), words::kMirrorGlyph.size());
inline const QString kRestoreGlyph =
    QString::fromUtf8(words::kRestoreGlyph.data(), words::kRestoreGlyph.size());

// The box after a transpose refused for too many rows, and after one that turned word wrap off.
inline const QString kTooManyLinesMessage =
    QString::fromUtf8(words::kTooManyLines.data(), words::kTooManyLines.size());
inline const QString kLongLinesMessage =
    QString::fromUtf8(words::kLongLines.data(), words::kLongLines.size());

// The password dialog as a scramble or an unscramble shows it.
struct PasswordTexts {
    QString caption;
    QString prompt;
    QString marker;
};
const PasswordTexts& password_texts(bool unscramble);

// "还原出错行：", then each 1-based row number after nine spaces, a line each.
QString unmarked_rows_message(const std::vector<RowIndex>& rows);

}  // namespace kelpo
