#pragma once
// What assistive technology learns of a SourceMemoView: its text, caret and selection, in
// positions of the text as DisplayCodec::to_unicode gives it.

#include <QAccessibleWidget>

namespace kelpo {

class SourceMemoView;

class SourceMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SourceMemoAccessible(SourceMemoView* view);

    // The factory QAccessible asks for a SourceMemoView's interface.
    static QAccessibleInterface* create(const QString& key, QObject* object);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    SourceMemoView& view() const;
    // Text positions of a byte offset and back: O(offset).
    int position_of(std::size_t offset) const;
    std::size_t offset_of(int position) const;
};

}  // namespace kelpo
