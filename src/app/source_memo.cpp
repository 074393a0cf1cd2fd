#include "app/source_memo.h"

#include <QKeyEvent>
#include <QMimeData>

namespace kelpo {

SourceMemo::SourceMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
}

bool SourceMemo::is_menu_key(const QKeyEvent* e) const {
    const QKeySequence pressed(e->keyCombination());
    for (const auto& k : m_menu_keys)
        if (k.matches(pressed) == QKeySequence::ExactMatch) return true;
    return false;
}

bool SourceMemo::event(QEvent* e) {
    // Left unaccepted, the override lets the window's shortcut run instead of the widget.
    if (e->type() == QEvent::ShortcutOverride && is_menu_key(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return QPlainTextEdit::event(e);
}

void SourceMemo::keyPressEvent(QKeyEvent* e) {
    // A key with Alt held is a menu key and types nothing, mnemonic or not. AltGr holds no
    // Alt, so the characters it gives still come in.
    if ((e->modifiers() & Qt::AltModifier) && !e->text().isEmpty()) {
        e->ignore();
        return;
    }
    // Shift+Enter would insert a soft line separator; the document knows only CR LF.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & Qt::ShiftModifier)) {
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void SourceMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text.replace(QChar(0x2028), QChar(u'\n'));
    text.replace(QChar(0x2029), QChar(u'\n'));
    textCursor().insertText(text);
    ensureCursorVisible();
}

bool SourceMemo::canInsertFromMimeData(const QMimeData* source) const {
    return !dropped_file(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

}  // namespace kelpo
