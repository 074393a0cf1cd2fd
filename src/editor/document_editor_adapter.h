#pragma once
// The editor interface over the document of a SourceMemoView, which holds the bytes
// themselves: offsets need no conversion.

#include "editor/editor_adapter.h"

namespace kelpo {

class SourceMemoView;

class DocumentEditorAdapter final : public EditorAdapter {
public:
    explicit DocumentEditorAdapter(SourceMemoView& view) : m_view(view) {}
    ~DocumentEditorAdapter() override;

    using EditorAdapter::load_text;

    // Every edit that would leave more than the view's capacity (2 GiB) is refused with
    // CapacityError before anything changes; typing and pasting past it only beep.
    void set_change_handler(std::function<void()> handler) override;
    void set_menu_keys(QList<QKeySequence> keys) override;
    Bytes text() const override;
    // Display rows come from the view's own wrap.
    ByteLines rows() const override;
    RowIndex row_count() const override;
    std::size_t row_start(RowIndex i) const override;
    void load_text(BytesView bytes) override;
    void replace_text(BytesView bytes) override;
    ByteSelection selection() const override;
    void set_selection(ByteSelection s) override;
    void replace_selection(BytesView bytes) override;
    Bytes selected_text() const override;
    void replace_range(ByteSelection range, BytesView bytes, UndoStep step = UndoStep::New) override;
    bool can_undo() const override;
    void undo() override;
    // The clipboard holds the text and the exact bytes.
    void cut_to_clipboard() override;
    void copy_to_clipboard() override;
    void paste_from_clipboard() override;
    void select_all() override;
    bool word_wrap() const override;
    void set_word_wrap(bool on) override;
    void set_scroll_bars(ScrollBars bars) override;
    void set_font(const QFont& font) override;
    int width() const override;
    void ensure_caret_visible() override;
    void set_focus() override;
    QRect caret_rect() const override;
    QPoint point_of(std::size_t offset) const override;
    QPoint screen_point_of(std::size_t offset) const override;
    QRect screen_geometry() const override;
    int window_text_height() const override;
    QWidget& widget() const override;

protected:
    void take_text(Bytes&& bytes) override;

private:
    void forget_history();

    SourceMemoView& m_view;
    int m_listener = -1;
};

}  // namespace kelpo
