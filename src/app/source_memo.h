#pragma once

#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

#include "editor/dropped_file.h"

namespace kelpo {

// The editor widget. Tab inserts a tab; keys that the window's menu owns never reach the
// widget's own key handling, so the menu's commands decide what Ctrl+Z, Del and the rest do;
// pasted text comes in as plain text with every kind of line break made one. A byte that is
// no character (an escape of the codec: a lone lead byte, 0x80, an LF kept in its row, ...)
// is drawn as a small framed box holding its hex value, never as some font's glyph.
class SourceMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SourceMemo(QWidget* parent = nullptr);

    void set_menu_keys(QList<QKeySequence> keys) { m_menu_keys = std::move(keys); }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* e) override;
    // A dragged file is left to the window.
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    bool is_menu_key(const QKeyEvent* e) const;
    // The boxes of the escapes on the rows that region covers (source_memo_boxes.cpp).
    void paint_byte_boxes(const QRect& region);

    QList<QKeySequence> m_menu_keys;
};

}  // namespace kelpo
