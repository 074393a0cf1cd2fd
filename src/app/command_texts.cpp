/*
 * Turns the UTF-8 words of command_words.h into QStrings, so the Qt windows take their wording
 * from there and keep none here.
 */
#include "app/command_texts.h"

#include "app/command_words.h"

namespace kelpo {

namespace {

QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

PasswordTexts texts_of(const words::PasswordWords& w) {
    return {utf8(w.caption), utf8(w.prompt), utf8(w.marker)};
}

}  // namespace

QString toggle_glyph(ReshapeMark mark) { return utf8(words::toggle_glyph(mark)); }

// Both sets are built on the first call, whichever is asked for, and last until exit, so the
// returned reference stays valid.
const PasswordTexts& password_texts(bool unscramble) {
    static const PasswordTexts scramble = texts_of(words::password_words(false));
    static const PasswordTexts unscramble_texts = texts_of(words::password_words(true));
    return unscramble ? unscramble_texts : scramble;
}

QString unmarked_rows_message(const std::vector<RowIndex>& rows) { return utf8(words::unmarked_rows(rows)); }

}  // namespace kelpo
