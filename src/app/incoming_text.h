#pragma once
// Text that comes into the editor from outside it: another program's clipboard or drop, typed
// keys, an input method. The document's own bytes never pass here.

#include <QString>
#include <QStringView>

namespace kelpo {

// The clipboard format in which the editor hands its own GBK bytes to itself, so that a copy
// and paste inside Kelpo keeps every byte.
inline const QString kGbkBytesMime = QStringLiteral("application/x-kelpo-gbk");

// text as the editor takes it: CR LF, a lone CR, U+2028 and U+2029 become '\n'; U+0000 is
// dropped (a zero byte is no text); a character of the escape range U+F700-U+F7FF, which
// stands for no GBK character, becomes '?'.
QString incoming_text(QStringView text);

// Whether text holds a zero or an escape-range character, the two that typed text must lose.
bool has_foreign_characters(QStringView text);

}  // namespace kelpo
