#pragma once
// What the status bar says beyond its glyphs: the names a screen reader gives its items, and
// the caret's place, kept up to date once per turn of the event loop.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <string>

#include "app/quick_buttons.h"
#include "document/caret_position.h"

namespace kelpo {

class SourceMemoView;
class StatusPanels;

inline constexpr int kQuickPanelCount = 5;

// The screen reader's name of a status item: a quick button is named by the command a
// click on it runs with the marks the toggles show now; then "路径" and "编码".
QString status_item_name(int item, const ToggleMarks& marks);

// "行 L，列 C" for a position.
QString caret_text(LineColumn at);

// Shows the caret's line and column in the bar, and its byte offset to a screen reader. The
// count runs when the event loop is about to wait and the text or the caret moved since the
// last one, so a burst of keys costs one count, and a count from the row's last mark.
class CaretPanel : public QObject {
    Q_OBJECT
public:
    CaretPanel(SourceMemoView& view, StatusPanels& bar, QObject* parent = nullptr);
    ~CaretPanel() override;
    // Counts and shows now when anything moved.
    void refresh();

private:
    // The window may delete the view first: it is then left alone.
    QPointer<SourceMemoView> m_view;
    QPointer<StatusPanels> m_bar;
    CaretPosition m_counter;
    int m_listener = -1;
    std::uint64_t m_revision = ~std::uint64_t{0};
    std::size_t m_caret = 0;
};

}  // namespace kelpo
