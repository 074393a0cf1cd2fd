/*
 * Forwards each step straight to a QPlainTextEdit, with GbkCodec decoding incoming bytes and
 * turning byte offsets into widget positions.
 */
#include "widget_editor.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/gbk_codec.h"

namespace kelpo {

void WidgetEditor::load_text(BytesView bytes) { m_widget.setPlainText(GbkCodec::instance().decode(bytes)); }

void WidgetEditor::set_word_wrap(bool on) {
    m_widget.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void WidgetEditor::set_caret(std::size_t offset) {
    // The raw text has one UTF-16 unit per document position, so an index into it is a valid
    // cursor position.
    const QString raw = m_widget.document()->toRawText();
    QTextCursor c(m_widget.document());
    c.setPosition(static_cast<int>(GbkCodec::instance().position_of_offset(raw, offset)));
    m_widget.setTextCursor(c);
}

void WidgetEditor::ensure_caret_visible() { m_widget.ensureCursorVisible(); }
void WidgetEditor::select_all() { m_widget.selectAll(); }

void WidgetEditor::replace_selection(BytesView bytes) {
    // textCursor returns a copy, so the widget's own caret is set from it afterwards.
    QTextCursor c = m_widget.textCursor();
    c.insertText(GbkCodec::instance().decode(bytes));
    m_widget.setTextCursor(c);
}

void WidgetEditor::undo() { m_widget.undo(); }

}  // namespace kelpo
