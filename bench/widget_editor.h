#pragma once
// The steps view_compare times, over a plain QPlainTextEdit whose text is Unicode (byte
// offsets convert to widget positions through GbkCodec): the widget the editor once stood
// on, kept so its figures can be measured beside the view's in one run.

#include <cstddef>

#include "text/bytes/bytes.h"

class QPlainTextEdit;

namespace kelpo {

class WidgetEditor {
public:
    explicit WidgetEditor(QPlainTextEdit& widget) : m_widget(widget) {}

    void load_text(BytesView bytes);
    void set_word_wrap(bool on);
    void set_caret(std::size_t offset);
    void ensure_caret_visible();
    void select_all();
    void replace_selection(BytesView bytes);
    void undo();

private:
    QPlainTextEdit& m_widget;
};

}  // namespace kelpo
