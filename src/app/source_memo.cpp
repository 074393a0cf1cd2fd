#include "app/source_memo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>

#include "app/gbk_codec.h"
#include "app/incoming_text.h"

namespace kelpo {

std::optional<QString> dropped_file(const QMimeData* data) {
    if (!data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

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
    if (has_foreign_characters(e->text())) {
        textCursor().insertText(incoming_text(e->text()));
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void SourceMemo::inputMethodEvent(QInputMethodEvent* e) {
    if (!has_foreign_characters(e->commitString())) return QPlainTextEdit::inputMethodEvent(e);
    QInputMethodEvent cleaned(e->preeditString(), e->attributes());
    cleaned.setCommitString(incoming_text(e->commitString()), e->replacementStart(),
                            e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cleaned);
}

// Plain text for other programs, the bytes themselves for Kelpo.
QMimeData* SourceMemo::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor selection = textCursor();
    data->setText(selection.selection().toPlainText());
    const Bytes bytes = GbkCodec::instance().encode(selection.selectedText());
    data->setData(kGbkBytesMime, QByteArray::fromStdString(bytes));
    return data;
}

void SourceMemo::insertFromMimeData(const QMimeData* source) {
    if (source->hasFormat(kGbkBytesMime)) {
        QByteArray bytes = source->data(kGbkBytesMime);
        bytes.removeIf([](char c) { return c == 0; });
        textCursor().insertText(GbkCodec::instance().decode(bytes.toStdString()));
    } else if (source->hasText()) {
        textCursor().insertText(incoming_text(source->text()));
    } else {
        return;
    }
    ensureCursorVisible();
}

bool SourceMemo::canInsertFromMimeData(const QMimeData* source) const {
    return !dropped_file(source) && (source->hasFormat(kGbkBytesMime) || source->hasText());
}

}  // namespace kelpo
