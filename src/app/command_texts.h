#pragma once
// What the window shows for the whole-text commands: the quick panels' glyphs, the reshape
// messages, the password dialog's texts and the unscramble's list of unmarked rows. The
// libraries say what happened; the words and glyphs are chosen here.

#include <QString>
#include <vector>

#include "reshape/reshape_result.h"
#include "text/line_list.h"

namespace kelpo {

// The glyph a toggle button shows for a mark ("→", "↓", "◎", "○", "◆", "◇"); empty for none.
QString toggle_glyph(ReshapeMark mark);
// The glyphs of the two buttons that never toggle: mirror and restore.
inline const QString kMirrorGlyph = QStringLiteral("Ф");
inline const QString kRestoreGlyph = QStringLiteral("回");

// The box after a transpose refused for too many rows, and after one that turned word wrap off.
inline const QString kTooManyLinesMessage = QStringLiteral("文章超过256行.不能执行!");
inline const QString kLongLinesMessage = QStringLiteral("由于超长，暂时取消了自动换行。");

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
